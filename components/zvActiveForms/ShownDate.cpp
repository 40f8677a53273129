/*
 * Turns a shown date into a number that sorts in time order, checking the text piece by piece and
 * giving up at the first piece that does not fit. ShownDateKey finds the dashes, reads the digits
 * with strict helpers and looks the month up in ShownMonths, which a caller can build once and
 * pass for many dates.
 */
#include "components/zvActiveForms/ShownDate.h"

#include <QDate>
#include <QLocale>

namespace zvActiveForms {

namespace {

// The value of exactly two ASCII digits; -1 otherwise.
int twoDigits(QStringView text)
{
    if (text.size() != 2)
        return -1;
    const char16_t a = text[0].unicode();
    const char16_t b = text[1].unicode();
    if (a < u'0' || a > u'9' || b < u'0' || b > u'9')
        return -1;
    return (a - u'0') * 10 + (b - u'0');
}

// The value of exactly four ASCII digits; -1 otherwise.
int fourDigits(QStringView text)
{
    if (text.size() != 4)
        return -1;
    const int high = twoDigits(text.first(2));
    const int low = twoDigits(text.sliced(2));
    return high < 0 || low < 0 ? -1 : high * 100 + low;
}

} // namespace

ShownMonths::ShownMonths()
    : ShownMonths(QLocale())
{
}

ShownMonths::ShownMonths(const QLocale &locale)
{
    for (int m = 1; m <= 12; ++m)
        m_names[size_t(m - 1)] = locale.monthName(m, QLocale::ShortFormat);
}

int ShownMonths::month(QStringView name) const
{
    for (int m = 0; m < 12; ++m) {
        if (name.compare(m_names[size_t(m)], Qt::CaseInsensitive) == 0)
            return m + 1;
    }
    return 0;
}

qint64 ShownDateKey(QStringView text, const ShownMonths &Months)
{
    const qsizetype dash1 = text.indexOf(QLatin1Char('-'));
    const qsizetype dash2 = dash1 < 0 ? -1 : text.indexOf(QLatin1Char('-'), dash1 + 1);
    // A month's name varies in length, so the second dash is searched for; four characters must
    // follow it for the year.
    if (dash1 != 2 || dash2 < 0 || text.size() < dash2 + 5)
        return -1;
    const int day = twoDigits(text.first(2));
    const int year = fourDigits(text.sliced(dash2 + 1, 4));
    if (day < 0 || year < 0)
        return -1;
    const int month = Months.month(text.sliced(3, dash2 - 3));
    // QDate turns down days the month lacks, such as 30 February.
    if (!month || !QDate(year, month, day).isValid())
        return -1;
    int hour = 0;
    int minute = 0;
    const QStringView rest = text.sliced(dash2 + 5);
    if (!rest.isEmpty()) {
        // A time is exactly a space and hh:nn, six characters.
        if (rest.size() != 6 || rest[0] != QLatin1Char(' ') || rest[3] != QLatin1Char(':'))
            return -1;
        hour = twoDigits(rest.sliced(1, 2));
        minute = twoDigits(rest.sliced(4, 2));
        if (hour < 0 || minute < 0)
            return -1;
    }
    // 05-Mar-2024 14:30 gives 202403051430; without a time it ends in 0000, the same key as
    // midnight. The sum is made in 64 bits because it exceeds an int.
    return ((qint64(year) * 100 + month) * 100 + day) * 10000 + hour * 100 + minute;
}

} // namespace zvActiveForms
