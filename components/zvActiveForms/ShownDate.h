#pragma once

#include <QString>
#include <QStringView>

#include <array>

class QLocale;

namespace zvActiveForms {

// The short month names of a language, read once for the many dates of a list (reading them
// through the locale for each date is most of the cost of keying a column).
class ShownMonths
{
public:
    ShownMonths(); // the user's language
    explicit ShownMonths(const QLocale &locale);

    // 1-12 for a month's short name, without case; 0 for none.
    int month(QStringView name) const;

private:
    std::array<QString, 12> m_names;
};

// The sort key of a date as the views show it ("dd-mmm-yyyy", "dd-mmm-yyyy hh:nn", the month
// in the language of Months): yyyymmddhhnn as a number, or -1 when the text is no such date.
qint64 ShownDateKey(QStringView text, const ShownMonths &Months);

} // namespace zvActiveForms
