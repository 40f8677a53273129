/*
 * Turns super-bill item lines into records, keeping the whole line beside its pieces.
 */
#include "Objects/shared/records/SuperBillItemRecord.h"

#include "Objects/shared/records/RecordReply.h"

namespace modShared {

SuperBillItemRecord SuperBillItemRecord::fromLine(QStringView Line)
{
    const RecordPieces p(Line);
    SuperBillItemRecord r;
    // Line is only a view of text held elsewhere; toString makes a copy that the record owns.
    r.line = Line.toString();
    r.cptIen = p[1];
    r.cptCode = p[2];
    r.cptName = p[3];
    r.itemName = p[4];
    r.frequency = p[5];
    r.visitEntryIen = p[6];
    r.unitCharge = p[7];
    r.frequencyRank = p[8];
    r.itemIen = p[9];
    // Piece 10 has no field.
    r.description = p[11];
    return r;
}

QList<SuperBillItemRecord> SuperBillItemRecord::fromReply(const QString &Reply)
{
    return ReadReplyRecords<SuperBillItemRecord>(Reply);
}

} // namespace modShared
