#pragma once

#include <QString>
#include <QStringList>

namespace KepTavVCPT {

// One service of a visit as "TAVVCPT GET" sends it, laid out as the grid's 20 columns.
struct VCptRecord
{
    // The grid's columns, in order.
    enum Column {
        ColCode, ColNarrative, ColQty, ColDiagnosis, ColPrim, ColModifier1, ColModifier2, ColProvider, ColCptName,
        ColFacility, ColVisitDate, ColVCptIen, ColVisitIen, ColCptIen, ColMod1Ien, ColMod2Ien, ColTransCodeIen,
        ColIcd0Ien, ColVFileType, ColVisitLocked, ColumnCount
    };

    // A short line gives empty pieces; names are shown in proper case.
    static VCptRecord fromLine(const QString &Line);
    // The records of a reply: the lines before the last CR LF; none for an error reply.
    static QList<VCptRecord> fromReply(const QString &Reply);

    QString key() const { return columns.value(ColVCptIen); }
    bool isTransactionCode() const { return !columns.value(ColTransCodeIen).isEmpty(); }
    bool isIcdProcedure() const { return !isTransactionCode() && !columns.value(ColIcd0Ien).isEmpty(); }
    bool isLocked() const { return columns.value(ColVisitLocked) == QLatin1String("1"); }

    QStringList columns; // always ColumnCount texts
};

} // namespace KepTavVCPT
