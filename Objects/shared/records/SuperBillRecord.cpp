/*
 * Reads the super-bills on offer as pairs of name and number.
 */
#include "Objects/shared/records/SuperBillRecord.h"

#include "Objects/shared/records/RecordReply.h"

namespace modShared {

SuperBillRecord SuperBillRecord::fromLine(QStringView Line)
{
    const RecordPieces p(Line);
    // The values follow the struct's declaration order, so reordering its members would swap them.
    return {p[1], p[2]};
}

QList<SuperBillRecord> SuperBillRecord::fromReply(const QString &Reply)
{
    return ReadReplyRecords<SuperBillRecord>(Reply);
}

} // namespace modShared
