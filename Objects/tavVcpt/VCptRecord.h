#pragma once

#include <QString>
#include <QStringList>

namespace KepTavVCPT {

// One service of a visit as "TAVVCPT GET" sends it, laid out as the grid's 20 columns.
struct VCptRecord
{
    enum { ColumnCount = 20 };

    // A short line gives empty pieces; names are shown in proper case.
    static VCptRecord fromLine(const QString &Line);
    // The records of a reply: the lines before the last CR LF.
    static QList<VCptRecord> fromReply(const QString &Reply);

    QString key() const { return columns.value(11); } // the V CPT IEN
    bool isTransactionCode() const { return !columns.value(16).isEmpty(); }
    bool isIcdProcedure() const { return !isTransactionCode() && !columns.value(17).isEmpty(); }
    bool isLocked() const { return columns.value(19) == QLatin1String("1"); }

    QStringList columns; // always ColumnCount texts
};

} // namespace KepTavVCPT
