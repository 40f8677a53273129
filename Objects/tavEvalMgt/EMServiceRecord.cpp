#include "Objects/tavEvalMgt/EMServiceRecord.h"

#include "Objects/shared/records/RecordReply.h"

namespace KepTavEM {

EMServiceRecord EMServiceRecord::fromLine(QStringView Line)
{
    const modShared::RecordPieces p(Line);
    EMServiceRecord r;
    r.code = p[4];
    r.narrative = p[6];
    r.vcptIen = p[11];
    r.quantity = p[14];
    return r;
}

QList<EMServiceRecord> EMServiceRecord::fromReply(const QString &Reply)
{
    return modShared::ReadReplyRecords<EMServiceRecord>(Reply);
}

} // namespace KepTavEM
