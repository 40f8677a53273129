/*
 * Maps the pieces of a reply line, counted from 1, to named fields, while ReadReplyRecords makes
 * the records of a whole reply.
 */
#include "Objects/shared/records/AssociationRecord.h"

#include "Objects/shared/records/RecordReply.h"

namespace modShared {

AssociationRecord AssociationRecord::fromLine(QStringView Line)
{
    const RecordPieces p(Line);
    AssociationRecord r;
    r.recordIen = p[1];
    r.recordName = p[2];
    r.dataType = p[3];
    r.autoAdd = p[4];
    r.defaultAdd = p[5];
    r.noDuplicates = p[6];
    r.askCharge = p[7];
    r.associationIen = p[8];
    r.defaultQuantity = p[9];
    // Piece 10 is passed over, so the type number is piece 11.
    r.typeId = p[11];
    return r;
}

QList<AssociationRecord> AssociationRecord::fromReply(const QString &Reply)
{
    return ReadReplyRecords<AssociationRecord>(Reply);
}

} // namespace modShared
