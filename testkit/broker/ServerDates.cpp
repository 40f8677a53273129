/*
 * Reads a typed date in steps: the text is upper-cased and cut at the first "@", the part before
 * it becomes a QDate measured against the caller's clock, and the part after it a time of day.
 * Both meet in one formatter, which builds the FileMan number. The helpers report failure as an
 * empty optional or an invalid QDate, and parseServerDate turns either into "-1". They compare
 * with capital letters only, so the upper-casing has to come first. No state is kept between
 * calls.
 */
#include "testkit/broker/ServerDates.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace zv::testkit {
namespace {

const QString rejected = QStringLiteral("-1");

// Filled once by parseServerDate; seconds is true only together with time.
struct Flags
{
    bool past = false;
    bool time = false;
    bool seconds = false;
};

// QTime cannot hold hour 24, which FileMan needs for midnight, so the time has its own type.
struct TimeOfDay
{
    int hours = 0; // 0 to 24; 24 only as midnight at the end of the day
    int minutes = 0;
    int seconds = 0;
};

// Only ASCII letters change: the text goes back to an M server.
QString asciiUpper(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    }
    return out;
}

// Takes a prefix of three letters or more, in capitals: "JAN" and "JANU" both give 1. Three
// letters are enough to tell the twelve names apart ("JUN", "JUL"); 0 means no month.
int monthOfName(const QString &name)
{
    static const char *const months[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                         "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
    if (name.size() < 3)
        return 0;
    for (int i = 0; i < 12; ++i) {
        if (QLatin1String(months[i]).startsWith(name))
            return i + 1;
    }
    return 0;
}

// A year of two digits, or none, as the server assumes it.
std::optional<QDate> withYear(int year, int digits, int month, int day, const Flags &flags, QDate today)
{
    if (digits == 4)
        return QDate(year, month, day);
    // Two digits name the year within 80 years back and 20 ahead; without a year it is this
    // year's date, or the last one before it when the date is to be in the past.
    const int century = today.year() / 100 * 100;
    // In 2024 "50" starts as 2050, lies past 2044 and becomes 1950, while "44" stays 2044. In 2090
    // "05" starts as 2005, is not after 2010 and becomes 2105. The two bounds leave a span of 100
    // years, so two digits name one year.
    QDate date(digits == 2 ? century + year : today.year(), month, day);
    // Has to precede the comparisons and addYears: "2/29" typed in a common year ends here.
    if (!date.isValid())
        return QDate();
    if (digits == 2 && date.year() > today.year() + 20)
        date = date.addYears(-100);
    else if (digits == 2 && date.year() <= today.year() - 80)
        date = date.addYears(100);
    // Today itself is not moved. On 10 March 2024 "12/25" gives 25 December 2023 with the past
    // flag and 25 December 2024 without it.
    if (digits == 0 && flags.past && date > today)
        date = date.addYears(-1);
    return date.isValid() ? date : QDate();
}

// An empty optional means that no form fits or the month name is unknown; an invalid QDate means
// that a form fits but the calendar has no such day.
std::optional<QDate> readDate(const QString &text, const Flags &flags, QDate today)
{
    static const QRegularExpression relative(QStringLiteral("^(?:T|TODAY)(?:([+-])(\\d{1,5}))?$"));
    // The \2 asks for the same separator again, so "1/5/24" fits and "1/5-24" does not.
    static const QRegularExpression slashed(QStringLiteral("^(\\d{1,2})([/-])(\\d{1,2})(?:\\2(\\d{2}|\\d{4}))?$"));
    static const QRegularExpression packed(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2})$"));
    static const QRegularExpression named(QStringLiteral("^([A-Z]+)\\.? *(\\d{1,2})(?:(?:, *| +)(\\d{4}))?$"));
    // Day, month name, year: how the date box shows a date ("07-JAN-2024", "7 JAN 2024").
    static const QRegularExpression dayFirst(QStringLiteral("^(\\d{1,2})([- ])([A-Z]+)\\.?(?:\\2(\\d{2}|\\d{4}))?$"));

    QRegularExpressionMatch m = relative.match(text);
    if (m.hasMatch()) {
        // A bare "T" leaves this capture empty, which toInt reads as 0: today.
        const int days = m.captured(2).toInt();
        return m.captured(1) == QLatin1String("-") ? today.addDays(-days) : today.addDays(days);
    }
    m = slashed.match(text);
    // The length of the year capture (0, 2 or 4) goes along because toInt gives 0 both for a
    // missing year and for "00".
    if (m.hasMatch())
        return withYear(m.captured(4).toInt(), int(m.captured(4).size()), m.captured(1).toInt(), m.captured(3).toInt(),
                        flags, today);
    m = packed.match(text);
    if (m.hasMatch())
        return withYear(m.captured(3).toInt(), 2, m.captured(1).toInt(), m.captured(2).toInt(), flags, today);
    m = named.match(text);
    if (m.hasMatch()) {
        const int month = monthOfName(m.captured(1));
        if (month == 0)
            return std::nullopt;
        return withYear(m.captured(3).toInt(), int(m.captured(3).size()), month, m.captured(2).toInt(), flags, today);
    }
    m = dayFirst.match(text);
    if (m.hasMatch()) {
        const int month = monthOfName(m.captured(3));
        if (month == 0)
            return std::nullopt;
        return withYear(m.captured(4).toInt(), int(m.captured(4).size()), month, m.captured(1).toInt(), flags, today);
    }
    return std::nullopt;
}

std::optional<TimeOfDay> readTime(const QString &text, const Flags &flags)
{
    if (text == QLatin1String("NOON"))
        return TimeOfDay{12, 0, 0};
    if (text == QLatin1String("MID") || text == QLatin1String("MIDNIGHT"))
        return TimeOfDay{24, 0, 0};
    static const QRegularExpression colons(QStringLiteral("^(\\d{1,2})(?::(\\d{2})(?::(\\d{2}))?)? *(AM|PM|A|P)?$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2})? *(AM|PM|A|P)?$"));
    // "3" and "3PM" fit the first pattern with the minutes at 0; "1430" has too many digits for it
    // and falls to the second.
    QRegularExpressionMatch m = colons.match(text);
    if (!m.hasMatch())
        m = digits.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    TimeOfDay clock{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
    // Typed seconds are refused without their flag, not dropped.
    if (!m.captured(3).isEmpty() && !flags.seconds)
        return std::nullopt;
    const QString half = m.captured(4);
    if (!half.isEmpty()) {
        if (clock.hours < 1 || clock.hours > 12)
            return std::nullopt;
        const bool pm = half.startsWith(QLatin1Char('P'));
        // The remainder turns 12 into 0 before the half day is added: 12AM gives 0, 12PM gives 12
        // and 3PM gives 15.
        clock.hours = clock.hours % 12 + (pm ? 12 : 0);
    }
    if (clock.minutes > 59 || clock.seconds > 59 || clock.hours > 24
        || (clock.hours == 24 && (clock.minutes || clock.seconds)))
        return std::nullopt;
    return clock;
}

QString fileManText(QDate date, const std::optional<TimeOfDay> &clock)
{
    // The year is written as its distance from 1700, which has to fit three digits: 0 to 999.
    if (!date.isValid() || date.year() < 1700 || date.year() > 2699)
        return rejected;
    std::optional<TimeOfDay> time = clock;
    // FileMan has no 00:00: the start of a day is midnight at the end of the day before.
    if (time && time->hours == 0 && time->minutes == 0 && time->seconds == 0) {
        // "JAN 5, 2024@12AM" therefore gives 3240104.24, while "@MID" on the same day arrives as
        // hour 24 and gives 3240105.24.
        date = date.addDays(-1);
        time->hours = 24;
    }
    // 5 January 2024: 324 * 10000 + 1 * 100 + 5 = 3240105.
    QString out = QString::number((date.year() - 1700) * 10000 + date.month() * 100 + date.day());
    if (time) {
        QString digits = QStringLiteral("%1%2%3")
                             .arg(time->hours, 2, 10, QLatin1Char('0'))
                             .arg(time->minutes, 2, 10, QLatin1Char('0'))
                             .arg(time->seconds, 2, 10, QLatin1Char('0'));
        // 14:30:00 shrinks from "143000" to "143". The padding keeps leading zeros, so 09:00
        // becomes ".09" and not ".9".
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        if (!digits.isEmpty())
            out += QLatin1Char('.') + digits;
    }
    return out;
}

} // namespace

QString parseServerDate(const QString &text, const QString &flags, const QDateTime &now)
{
    Flags f;
    const QString flagText = asciiUpper(flags);
    f.past = flagText.contains(QLatin1Char('P'));
    f.time = flagText.contains(QLatin1Char('T'));
    f.seconds = f.time && flagText.contains(QLatin1Char('S'));

    const QString input = asciiUpper(text.trimmed());
    if (input.isEmpty() || input.size() > 40)
        return rejected;
    // A second "@" stays in the time part, where no time pattern accepts it.
    const qsizetype at = input.indexOf(QLatin1Char('@'));
    const QString datePart = (at < 0 ? input : input.left(at)).trimmed();
    const QString timePart = at < 0 ? QString() : input.mid(at + 1).trimmed();

    // NOW brings its own time, so it needs the time flag and takes no "@" part.
    if (datePart == QLatin1String("NOW") || datePart == QLatin1String("N")) {
        if (at >= 0 || !f.time)
            return rejected;
        const QTime t = now.time();
        return fileManText(now.date(), TimeOfDay{t.hour(), t.minute(), f.seconds ? t.second() : 0});
    }
    const std::optional<QDate> date = readDate(datePart, f, now.date());
    if (!date || !date->isValid())
        return rejected;
    if (at < 0)
        return fileManText(*date, std::nullopt);
    if (!f.time)
        return rejected;
    const std::optional<TimeOfDay> clock = readTime(timePart, f);
    if (!clock)
        return rejected;
    return fileManText(*date, clock);
}

} // namespace zv::testkit
