#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace KepTavHealthFactors {

// One health factor of the patient as "TAVVHF GET" sends it, laid out as the grid's 10 columns.
struct HealthFactorRecord
{
    // The grid's columns, in order.
    enum Column {
        ColVisitDate, ColHealthFactor, ColCategory, ColQty, ColSeverity, ColVisitIen, ColVhfIen, ColHfIen, ColComment,
        ColRefusalIen, ColumnCount
    };

    // A short line gives empty pieces; names and the severity are shown in proper case.
    static HealthFactorRecord fromLine(const QString &Line);
    // The records of a reply: the lines before the last CR LF; none for an error reply.
    static QList<HealthFactorRecord> fromReply(const QString &Reply);

    QString key() const { return columns.value(ColVhfIen); }
    // "1" in the last column: the entry may not be changed.
    bool isLocked() const { return columns.value(ColRefusalIen) == QLatin1String("1"); }

    QStringList columns; // always ColumnCount texts
};

} // namespace KepTavHealthFactors
