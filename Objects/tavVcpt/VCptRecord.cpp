/*
 * Turns the lines of a service reply into rows for the grid, moving each "^" piece to its column
 * and splitting the modifiers.
 */
#include "Objects/tavVcpt/VCptRecord.h"

#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/records/RecordReply.h"

namespace KepTavVCPT {

VCptRecord VCptRecord::fromLine(const QString &Line)
{
    const QStringList p = modShared::SplitMin(Line, QStringLiteral("^"), 18);
    const QString tilde = QStringLiteral("~");
    // Pieces count from 1, so piece(4) reads p[3]. Past the end value() gives an empty text, so a
    // line without piece 19 leaves its column empty.
    auto piece = [&p](int n) { return p.value(n - 1); };
    auto proper = [&piece](int n) { return modShared::ProperCase(piece(n)); };

    VCptRecord record;
    record.columns.resize(ColumnCount);
    QStringList &c = record.columns;
    c[ColCode] = piece(4);
    // Piece 5, also the CPT name, stands in when the service has no narrative of its own.
    c[ColNarrative] = piece(6).isEmpty() ? proper(5) : proper(6);
    c[ColQty] = piece(14);
    c[ColDiagnosis] = proper(7);
    c[ColPrim] = piece(8);
    // A modifier piece joins IEN and name: "12~LEFT SIDE" puts the name here and 12 in ColMod1Ien.
    c[ColModifier1] = modShared::ProperCase(modShared::GetPiece(piece(9), tilde, 2));
    c[ColModifier2] = modShared::ProperCase(modShared::GetPiece(piece(10), tilde, 2));
    c[ColProvider] = piece(15);
    c[ColCptName] = proper(5);
    c[ColFacility] = proper(3);
    c[ColVisitDate] = piece(1);
    c[ColVCptIen] = piece(11);
    c[ColVisitIen] = piece(12);
    c[ColCptIen] = piece(13);
    c[ColMod1Ien] = modShared::GetPiece(piece(9), tilde, 1);
    c[ColMod2Ien] = modShared::GetPiece(piece(10), tilde, 1);
    c[ColTransCodeIen] = piece(16);
    c[ColIcd0Ien] = piece(17);
    // The server sends the file type after the lock flag; the grid keeps them crossed.
    c[ColVFileType] = piece(19);
    c[ColVisitLocked] = piece(18);
    return record;
}

QList<VCptRecord> VCptRecord::fromReply(const QString &Reply)
{
    return modShared::ReadReplyRecords<VCptRecord>(Reply);
}

} // namespace KepTavVCPT
