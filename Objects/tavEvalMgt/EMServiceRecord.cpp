/*
 * Picks the pieces the E&M control needs out of a stored service line. The piece numbers have
 * gaps, so each field is assigned by name rather than by position.
 */
#include "Objects/tavEvalMgt/EMServiceRecord.h"

#include "Objects/shared/records/RecordReply.h"

namespace KepTavEM {

EMServiceRecord EMServiceRecord::fromLine(QStringView Line)
{
    const modShared::RecordPieces p(Line);
    EMServiceRecord r;
    r.code = p[4];
    r.narrative = p[6];
    r.diagnosis = p[7];
    r.principal = p[8];
    r.modifier1 = p[9];
    r.modifier2 = p[10];
    r.vcptIen = p[11];
    r.quantity = p[14];
    return r;
}

QList<EMServiceRecord> EMServiceRecord::fromReply(const QString &Reply)
{
    return modShared::ReadReplyRecords<EMServiceRecord>(Reply);
}

} // namespace KepTavEM
