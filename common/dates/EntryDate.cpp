/*
 * Reads typed month/day/year text into a date record and writes such a record as display text or a
 * FileMan number. Both public readers go through readForm, which splits the text, finds out which
 * parts are there and windows a short year. ReadEntryDate then adds the year range and calendar
 * checks, while EntryDateYear gives the year without them. A month or day of 0 marks a partial
 * date, and both writers rely on it.
 */
#include "common/dates/EntryDate.h"

#include "platform/ui/Clock.h"

#include <QDate>

namespace zv {

namespace {

// A whole number of ASCII digits; -1 when it is none.
int number(QStringView Text)
{
    // Nine digits at most keep the value at or below 999999999, so the sum below cannot overflow
    // an int.
    if (Text.isEmpty() || Text.size() > 9)
        return -1;
    int value = 0;
    for (const QChar c : Text) {
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// Piece N (1-based) of Text split at Separator; empty past the last.
QStringView piece(QStringView Text, QChar Separator, int N)
{
    qsizetype start = 0;
    for (int i = 1; i < N; ++i) {
        const qsizetype at = Text.indexOf(Separator, start);
        if (at < 0)
            return {};
        start = at + 1;
    }
    const qsizetype end = Text.indexOf(Separator, start);
    return Text.mid(start, end < 0 ? -1 : end - start);
}

} // namespace

int EntryDateWindowYear(int yy)
{
    const int year = 2000 + yy;
    // With the clock in 2025, 25 gives 2025 and 26 gives 1926.
    return year > zv::ui::clock().today().year() ? 1900 + yy : year;
}

namespace {

// The form of the text read, its year windowed; the day need not exist, nor the year be one a
// FileMan date holds.
std::optional<EntryDate> readForm(QStringView Text, bool Partial)
{
    // One slash anywhere makes the slash the separator: "5-1/2024" splits into "5-1" and "2024",
    // and number() refuses the first.
    const QChar separator = Text.contains(u'/') ? u'/' : u'-';
    QStringView month = piece(Text, separator, 1);
    QStringView day = piece(Text, separator, 2);
    QStringView year = piece(Text, separator, 3);
    enum { Full, MonthYear, YearAlone } form = Full;
    if (year.isEmpty() && Partial) {
        if (!day.isEmpty()) {
            year = day;
            day = {};
            form = MonthYear;
        } else {
            year = month;
            month = {};
            form = YearAlone;
        }
    }
    EntryDate date;
    date.year = number(year);
    date.month = form == YearAlone ? 1 : number(month);
    // The 1 only carries an absent part past the test below; it goes back to 0 afterwards.
    date.day = form == Full ? number(day) : 1;
    if (date.year < 1 || date.month < 1 || date.day < 1)
        return std::nullopt;
    // The length typed decides, not the value: "24" is windowed, but "0024" stays 24, which
    // ReadEntryDate refuses.
    if (year.size() <= 2)
        date.year = EntryDateWindowYear(date.year);
    if (form != Full)
        date.day = 0;
    if (form == YearAlone)
        date.month = 0;
    return date;
}

} // namespace

std::optional<EntryDate> ReadEntryDate(QStringView Text, bool Partial)
{
    const std::optional<EntryDate> date = readForm(Text, Partial);
    // QDate has no month or day 0, so a partial date is checked by its first day.
    if (!date || date->year < EntryDateFirstYear || date->year > EntryDateLastYear
        || !QDate(date->year, date->month ? date->month : 1, date->day ? date->day : 1).isValid())
        return std::nullopt;
    return date;
}

std::optional<int> EntryDateYear(QStringView Text, bool Partial)
{
    const std::optional<EntryDate> date = readForm(Text, Partial);
    return date ? std::optional<int>(date->year) : std::nullopt;
}

QString EntryDateText(const EntryDate &Date)
{
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    const QString year = QStringLiteral("%1").arg(Date.year, 4, 10, QLatin1Char('0'));
    if (Date.month == 0)
        return year;
    if (Date.day == 0)
        return two(Date.month) + u'/' + year;
    return two(Date.month) + u'/' + two(Date.day) + u'/' + year;
}

QString EntryDateToFMDate(const EntryDate &Date)
{
    return QString::number((Date.year - 1700) * 10000 + Date.month * 100 + Date.day);
}

} // namespace zv
