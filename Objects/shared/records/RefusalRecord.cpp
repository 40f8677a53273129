/*
 * Copies the pieces of each refusal line into named text fields, with nothing converted or checked
 * on the way; a missing piece simply leaves its field empty.
 */
#include "Objects/shared/records/RefusalRecord.h"

#include "Objects/shared/records/RecordReply.h"

namespace modShared {

RefusalRecord RefusalRecord::fromLine(QStringView Line)
{
    const RecordPieces p(Line);
    RefusalRecord r;
    r.kind = p[1];
    r.refusalIen = p[2];
    // Piece 3 has no field, hence the step from 2 to 4.
    r.typeName = p[4];
    r.itemIen = p[5];
    r.itemName = p[6];
    r.providerIen = p[7];
    r.providerName = p[8];
    r.refusedDate = p[9];
    r.locked = p[10];
    r.reason = p[11];
    r.comment = p[12];
    return r;
}

QList<RefusalRecord> RefusalRecord::fromReply(const QString &Reply)
{
    return ReadReplyRecords<RefusalRecord>(Reply);
}

} // namespace modShared
