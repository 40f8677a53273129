#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace KepTavProceduresViewer {

// One service of the patient's past visits as "TAVVCPT GET" sends it for the historical
// list, laid out as that list's 15 columns.
struct HistoricalServiceRecord
{
    // The grid's columns, in order.
    enum Column {
        ColVisitDate, ColCptCode, ColDescription, ColFacility, ColQty, ColDiagnosis, ColPrim, ColModifier1,
        ColModifier2, ColNarrative, ColVCptIen, ColVisitIen, ColCptIen, ColVFileType, ColLocked, ColumnCount
    };

    // A short line gives empty pieces. The description is the narrative as sent, else the
    // procedure's name in proper case; a modifier shows its name, the text after "~".
    static HistoricalServiceRecord fromLine(const QString &Line);
    // The records of a reply: the lines before the last CR LF; none for an error reply.
    static QList<HistoricalServiceRecord> fromReply(const QString &Reply);

    QString key() const { return columns.value(ColVCptIen); }
    // An ICD procedure's code holds a full stop.
    bool isIcdProcedure() const { return columns.value(ColCptCode).contains(QLatin1Char('.')); }
    bool isLocked() const { return columns.value(ColLocked) == QLatin1String("1"); }

    QStringList columns; // always ColumnCount texts
};

} // namespace KepTavProceduresViewer
