/*
 * Lays the "^" pieces of a past service's line out in the list's column order, which differs from
 * the order on the line.
 */
#include "Objects/tavProceduresViewer/HistoricalServiceRecord.h"

#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/records/RecordReply.h"

namespace KepTavProceduresViewer {

HistoricalServiceRecord HistoricalServiceRecord::fromLine(const QString &Line)
{
    const modShared::RecordPieces p(Line);
    const auto modifierName = [](const QString &Pair) { return modShared::GetPiece(Pair, QStringLiteral("~"), 2); };
    HistoricalServiceRecord r;
    // Sized first, since assigning by index needs the entry to exist.
    r.columns = QStringList(ColumnCount);
    r.columns[ColVisitDate] = p[1];
    r.columns[ColCptCode] = p[4];
    // Piece 6 also fills ColNarrative. With piece 6 empty, the description shows piece 5 while
    // ColNarrative stays empty.
    r.columns[ColDescription] = p[6].isEmpty() ? modShared::ProperCase(p[5]) : p[6];
    r.columns[ColFacility] = modShared::ProperCase(p[3]);
    r.columns[ColQty] = p[14];
    r.columns[ColDiagnosis] = p[7];
    r.columns[ColPrim] = p[8];
    // "25~Distinct service" gives "Distinct service".
    r.columns[ColModifier1] = modifierName(p[9]);
    r.columns[ColModifier2] = modifierName(p[10]);
    r.columns[ColNarrative] = p[6];
    r.columns[ColVCptIen] = p[11];
    r.columns[ColVisitIen] = p[12];
    r.columns[ColCptIen] = p[13];
    r.columns[ColVFileType] = p[19];
    r.columns[ColLocked] = p[18];
    return r;
}

QList<HistoricalServiceRecord> HistoricalServiceRecord::fromReply(const QString &Reply)
{
    return modShared::ReadReplyRecords<HistoricalServiceRecord>(Reply);
}

} // namespace KepTavProceduresViewer
