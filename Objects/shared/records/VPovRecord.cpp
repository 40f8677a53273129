#include "Objects/shared/records/VPovRecord.h"

#include "Objects/shared/SharedText.h"
#include "Objects/shared/records/RecordReply.h"

#include <QStringList>

namespace modShared {

VPovRecord VPovRecord::fromLine(const QString &Line)
{
    const QStringList p = SplitMin(Line, QStringLiteral("^"), 19);
    VPovRecord r;
    r.vpovIen = p[0];
    r.icdCode = p[4];
    r.icdName = p[5];
    r.narrative = p[6];
    r.modifier = p[7];
    r.onsetDate = p[8];
    r.stage = p[9];
    r.visitKind = p[10];
    r.cause = p[11];
    r.injuryDate = p[12];
    r.injuryCause = p[13];
    r.injuryPlace = p[14];
    r.priority = p[15];
    r.icdIen = p[16];
    r.provider = p[17];
    r.visitIen = p[18];
    r.visitLocked = p[19];
    return r;
}

QList<VPovRecord> VPovRecord::fromReply(const QString &Reply)
{
    return ReadReplyRecords<VPovRecord>(Reply);
}

} // namespace modShared
