#pragma once

#include "common/zvCommonExport.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace zv {

// A locale's short date and time texts, as QLocale::toString(value, QLocale::ShortFormat)
// writes them, for many values: the locale's format is read once, and the text is put
// together from its fields instead of going through Qt's format reader each time (which costs
// more than the rest of a list's row). A format with a field not read here, or a locale whose
// texts come out otherwise than Qt's for a set of sample values (other digits, say), is left
// to QLocale.
class ZV_COMMON_EXPORT LocaleDateTimeText
{
public:
    explicit LocaleDateTimeText(const QLocale &locale = QLocale());

    QString text(const QDateTime &value) const;
    const QLocale &locale() const { return m_locale; }
    // False when every text is QLocale's own.
    bool isOwnFormat() const { return m_ownFormat; }

private:
    enum class Field : quint8 { Text, Day, DayName, Month, MonthName, Year, Hour, Hour12, Minute, Second, AmPm };
    struct Part
    {
        Field field;
        int width = 0;     // digits of a number (a year of 2 is its last two); 1: a long name
        QString text;      // Text, or AmPm's morning marker
        QString afternoon; // AmPm's afternoon marker
    };

    bool read(QStringView format);
    QString written(const QDateTime &value) const;

    QLocale m_locale;
    std::vector<Part> m_parts;
    QStringList m_dayNames[2];   // short and long, Monday first
    QStringList m_monthNames[2]; // short and long, January first
    bool m_ownFormat = false;
};

} // namespace zv
