#include "Objects/tavVcpt/VCptRecord.h"

#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/FormText.h"

namespace KepTavVCPT {

VCptRecord VCptRecord::fromLine(const QString &Line)
{
    const QStringList p = modShared::SplitMin(Line, QStringLiteral("^"), 18);
    const QString tilde = QStringLiteral("~");
    auto piece = [&p](int n) { return p.value(n - 1); };
    auto proper = [&piece](int n) { return modShared::ProperCase(piece(n)); };

    VCptRecord record;
    record.columns.resize(ColumnCount);
    QStringList &c = record.columns;
    c[0] = piece(4);
    c[1] = piece(6).isEmpty() ? proper(5) : proper(6);
    c[2] = piece(14);
    c[3] = proper(7);
    c[4] = piece(8);
    c[5] = modShared::ProperCase(modShared::GetPiece(piece(9), tilde, 2));
    c[6] = modShared::ProperCase(modShared::GetPiece(piece(10), tilde, 2));
    c[7] = piece(15);
    c[8] = proper(5);
    c[9] = proper(3);
    c[10] = piece(1);
    c[11] = piece(11);
    c[12] = piece(12);
    c[13] = piece(13);
    c[14] = modShared::GetPiece(piece(9), tilde, 1);
    c[15] = modShared::GetPiece(piece(10), tilde, 1);
    c[16] = piece(16);
    c[17] = piece(17);
    // The server sends the file type after the lock flag; the grid keeps them crossed.
    c[18] = piece(19);
    c[19] = piece(18);
    return record;
}

QList<VCptRecord> VCptRecord::fromReply(const QString &Reply)
{
    QList<VCptRecord> records;
    for (const QString &line : modShared::ReplyRecords(Reply))
        records << fromLine(line);
    return records;
}

} // namespace KepTavVCPT
