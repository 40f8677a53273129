/*
 * Turns a server reply into grid rows, with fromLine moving each line's pieces from the server's
 * order into the grid's column order.
 */
#include "Objects/tavHealthFactors/HealthFactorRecord.h"

#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/records/RecordReply.h"

namespace KepTavHealthFactors {

HealthFactorRecord HealthFactorRecord::fromLine(const QString &Line)
{
    const modShared::RecordPieces p(Line);
    HealthFactorRecord r;
    // Sized before the assignments below, which index into the list and need every column to
    // exist.
    r.columns = QStringList(ColumnCount);
    r.columns[ColVisitDate] = p[3];
    r.columns[ColHealthFactor] = modShared::ProperCase(p[2]);
    // Pieces count from 1 and columns from 0: the category is piece 1 but column 2.
    r.columns[ColCategory] = modShared::ProperCase(p[1]);
    r.columns[ColQty] = p[5];
    r.columns[ColSeverity] = modShared::ProperCase(p[4]);
    r.columns[ColVisitIen] = p[6];
    r.columns[ColVhfIen] = p[7];
    r.columns[ColHfIen] = p[8];
    r.columns[ColComment] = p[9];
    r.columns[ColRefusalIen] = p[10];
    return r;
}

QList<HealthFactorRecord> HealthFactorRecord::fromReply(const QString &Reply)
{
    return modShared::ReadReplyRecords<HealthFactorRecord>(Reply);
}

} // namespace KepTavHealthFactors
