/*
 * Converts date-times between day counts from 30 December 1899 and the FileMan, HL7 and $HOROLOG
 * forms, and writes and recognises date texts and ages. split and decode take a day count apart
 * and encode builds one, keeping the rule that the time counts away from zero on negative days. A
 * failure comes back as NULLDATE, 0, an empty text or false, so the conversions can be chained
 * without checks between them. FileMan midnight travels as a tiny fraction on the following day,
 * and DateToFMDate and FMDateToDate must agree on it.
 */
#include "common/dates/DateFunctions.h"

#include "common/mstrings/MFunctions.h"
#include "common/mstrings/NumberText.h"
#include "platform/ui/Clock.h"

#include <QLocale>

namespace zv {

namespace {

constexpr qint64 kMsPerDay = 86400000;
// Offset of $HOROLOG day 0 (31 December 1840) from day 0 of TDateTime.
constexpr double kHorologOffset = 21548;

qint64 epochJulianDay()
{
    static const qint64 jd = QDate(1899, 12, 30).toJulianDay();
    return jd;
}

// Day 0 is 30 December 1899, so 1 January 1900 is 2 and earlier dates are negative.
qint64 dayNumber(QDate date)
{
    return date.toJulianDay() - epochJulianDay();
}

QDate dateOfDay(qint64 day)
{
    return QDate::fromJulianDay(epochJulianDay() + day);
}

bool dayInRange(qint64 day)
{
    static const qint64 lo = dayNumber(QDate(1, 1, 1));
    static const qint64 hi = dayNumber(QDate(9999, 12, 31));
    return day >= lo && day <= hi;
}

// Day number and time fraction of a value; false for NULLDATE and anything out of range.
bool split(TDateTime value, qint64 *day, double *fraction)
{
    const double v = value.value();
    if (!std::isfinite(v) || value == NULLDATE)
        return false;
    // Cuts toward zero: -1.25 gives day -1 and fraction 0.25, where rounding down would give day
    // -2.
    const double d = std::trunc(v);
    // The bound is tested on the double first, because converting one too large for qint64 is
    // undefined behaviour.
    if (d < -1e7 || d > 1e7 || !dayInRange(qint64(d)))
        return false;
    *day = qint64(d);
    *fraction = std::fabs(v - d);
    return true;
}

// The inverse of split, for a fraction from 0 to below 1. Day -1 with 0.25 must give -1.25; plain
// addition would give -0.75, which split reads as day 0.
TDateTime encode(qint64 day, double fraction)
{
    return TDateTime(day >= 0 ? double(day) + fraction : double(day) - fraction);
}

// Calendar date and millisecond of the day, the time rounded to the millisecond.
bool decode(TDateTime value, QDate *date, int *msOfDay, bool *hasTime)
{
    qint64 day = 0;
    double fraction = 0;
    if (!split(value, &day, &fraction))
        return false;
    qint64 ms = std::llround(fraction * kMsPerDay);
    // A time less than half a millisecond before midnight rounds up to a full day, which QTime
    // cannot hold, so it becomes 00:00 of the next day.
    if (ms >= kMsPerDay) {
        ++day;
        ms = 0;
    }
    *date = dateOfDay(day);
    *msOfDay = int(ms);
    // Taken from the unrounded fraction, so a value carrying just MidnightMarker has 0
    // milliseconds and still counts as having a time.
    if (hasTime)
        *hasTime = fraction != 0;
    return date->isValid();
}

// yyymmdd of a date; -1 outside the years FileMan can write.
qint64 fmDayOf(QDate date)
{
    if (!date.isValid() || date.year() < 1700 || date.year() > 2699)
        return -1;
    // 15 January 2024 gives 324 * 10000 + 1 * 100 + 15 = 3240115.
    return qint64(date.year() - 1700) * 10000 + date.month() * 100 + date.day();
}

// yyymmdd plus hhmmss / 10^6, built from integers so that one rounding gives the nearest
// double to the written form.
TFMDate fmDate(qint64 fmDay, qint64 hhmmss)
{
    // 3240115 and 143005 make 3240115143005, divided to 3240115.143005. The integer stays well
    // below 2^53, so the double holds it exactly before the division.
    return double(fmDay * 1000000 + hhmmss) / 1e6;
}

// A value of 0-9999 in Width digits (2 or 4), zero-padded.
void appendDigits(QString &out, int value, int width)
{
    for (int scale = width == 4 ? 1000 : 10; scale > 0; scale /= 10)
        out += QChar(u'0' + (value / scale) % 10);
}

// The short month name in the user's language. The names are read once per language: a
// list shows thousands of dates, and each lookup through the system's locale is slow.
QString shortMonthName(int month)
{
    thread_local QLocale cachedLocale = QLocale::c();
    thread_local QString names[12];
    thread_local bool filled = false;
    const QLocale locale;
    // The default locale can change while the program runs, so it is compared on each call. The
    // cache is per thread and needs no lock.
    if (!filled || locale != cachedLocale) {
        for (int m = 1; m <= 12; ++m)
            names[m - 1] = locale.monthName(m, QLocale::ShortFormat);
        cachedLocale = locale;
        filled = true;
    }
    return names[month - 1];
}

} // namespace

TDateTime TDateTime::fromQDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return NULLDATE;
    // Date and clock time are taken as they stand, without time-zone conversion: a UTC value keeps
    // its UTC hours.
    return fromDate(dateTime.date(), dateTime.time());
}

TDateTime TDateTime::fromDate(QDate date, QTime time)
{
    if (!date.isValid() || !dayInRange(dayNumber(date)))
        return NULLDATE;
    // An invalid time counts as 00:00, which gives fraction 0 and so a date without time.
    const int ms = time.isValid() ? time.msecsSinceStartOfDay() : 0;
    return encode(dayNumber(date), double(ms) / kMsPerDay);
}

QDateTime TDateTime::toQDateTime() const
{
    return toQDateTime(Qt::LocalTime);
}

QDateTime TDateTime::toQDateTime(Qt::TimeSpec spec) const
{
    QDate date;
    int ms = 0;
    if (!decode(*this, &date, &ms, nullptr))
        return {};
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(ms), spec);
}

TFMDate DateToFMDate(TDateTime value)
{
    qint64 day = 0;
    double fraction = 0;
    if (!split(value, &day, &fraction))
        return 0;
    const QDate date = dateOfDay(day);
    // A plain date must be caught first: the marker test below would also accept 0 and move the
    // date back a day.
    if (fraction == 0) {
        const qint64 fm = fmDayOf(date);
        return fm < 0 ? 0 : fmDate(fm, 0);
    }
    // The marker added to a day number of some size is not held exactly; half a marker of
    // slack keeps it recognised on every day FileMan can write.
    if (fraction <= MidnightMarker * 1.5) {
        const qint64 fm = fmDayOf(date.addDays(-1));
        return fm < 0 ? 0 : fmDate(fm, 240000);
    }
    const qint64 fm = fmDayOf(date);
    if (fm < 0)
        return 0;
    const qint64 ms = std::llround(fraction * kMsPerDay);
    // A time that rounds up to the end of the day is that day's midnight, .24.
    if (ms >= kMsPerDay)
        return fmDate(fm, 240000);
    // Milliseconds are dropped, not rounded. 14:30:05 is 52205 seconds, which gives 140000 + 3000
    // + 5 = 143005.
    const qint64 secs = ms / 1000;
    return fmDate(fm, (secs / 3600) * 10000 + (secs / 60 % 60) * 100 + secs % 60);
}

QString DateToFMDateStr(TDateTime value)
{
    return FMDateToFMDateStr(DateToFMDate(value));
}

TDateTime FMDateToDate(TFMDate value)
{
    // Seven digits before the point: year 2699 is the last FileMan can hold.
    if (!std::isfinite(value) || value <= 0 || value >= 1e7)
        return NULLDATE;
    qint64 whole = qint64(std::floor(value));
    const double fraction = value - double(whole); // exact for these magnitudes

    // Midnight has to be recognised before the digits are read, since an hour of 24 is refused
    // further down.
    const bool midnight = std::fabs(fraction - 0.24) <= 1e-9;
    // The time digits are read from the fraction rounded as an integer. A double holds a
    // FileMan date to about 2E-10, so eight decimals are exact where ten would not be:
    // 3240115.143005 is held as ...1430049999, and truncation would read 14:30:04.
    qint64 digits = midnight ? 0 : std::llround(fraction * 1e8);
    // A fraction that rounds up to 1 is carried into the day digits: 3240114.999999999 counts as
    // 3240115 without time.
    if (digits >= 100000000LL) {
        ++whole;
        digits = 0;
    }
    const int year = 1700 + int(whole / 10000);
    const int month = int(whole / 100 % 100);
    const int day = int(whole % 100);
    // An imprecise date such as 3240100 names no single day, so it has no day count.
    if (month == 0 || day == 0)
        return NULLDATE;
    QDate date(year, month, day);
    if (!date.isValid())
        return NULLDATE;
    // 3240115.24 becomes 16 January plus the marker. DateToFMDate turns that back into 3240115.24,
    // while DefaultDateFormat shows 00:00 on the 16th.
    if (midnight)
        return encode(dayNumber(date.addDays(1)), MidnightMarker);

    // The digits are hhmmss and two more that absorb rounding. Zeros missing at the end do no
    // harm: .143 reads as 14300000, which is 14:30:00.
    const int hours = int(digits / 1000000);
    const int minutes = int(digits / 10000 % 100);
    // Seconds above 59 are held at 59, whereas hours or minutes out of range make the whole value
    // NULLDATE.
    const int seconds = std::min(int(digits / 100 % 100), 59);
    if (hours > 23 || minutes > 59)
        return NULLDATE;
    return encode(dayNumber(date), double(hours * 3600 + minutes * 60 + seconds) / 86400.0);
}

QString FMDateToFMDateStr(TFMDate value)
{
    // 0 is also what DateToFMDate returns on failure, so DateToFMDateStr gives an empty text for
    // it.
    if (value == 0 || !std::isfinite(value))
        return {};
    return numtext::formatGeneral(value, 15, false);
}

TDateTime FMDateStrToDate(QStringView text)
{
    double value = 0;
    if (!numtext::parseFloat(text.trimmed(), &value))
        return NULLDATE;
    return FMDateToDate(value);
}

// Returns the number as read, without checking that it is a real date, so imprecise dates are
// kept, unlike in FMDateStrToDate.
TFMDate FMDateStrToFMDate(QStringView text)
{
    double value = 0;
    if (!numtext::parseFloat(text.trimmed(), &value))
        return 0;
    return value;
}

QString FMDateToStr(TDateTime value, bool asFileMan)
{
    return asFileMan ? DateToFMDateStr(value) : DefaultDateFormat(value);
}

QString DefaultDateFormat(TDateTime value)
{
    QDate date;
    int ms = 0;
    bool hasTime = false;
    if (!decode(value, &date, &ms, &hasTime))
        return {};
    QString out;
    out.reserve(17);
    appendDigits(out, date.day(), 2);
    out += u'-';
    out += shortMonthName(date.month());
    out += u'-';
    appendDigits(out, date.year(), 4);
    if (hasTime) {
        // Seconds are cut off: 14:30:59 shows as 14:30.
        const int minutes = ms / 60000;
        out += u' ';
        appendDigits(out, minutes / 60, 2);
        out += u':';
        appendDigits(out, minutes % 60, 2);
    }
    return out;
}

QString DefaultDateFormat(TFMDate value)
{
    return DefaultDateFormat(FMDateToDate(value));
}

QString DefaultDateFormat(QStringView fmDateText)
{
    return DefaultDateFormat(FMDateStrToDate(fmDateText));
}

QString FMFormatDate(QStringView fmDateText)
{
    return DefaultDateFormat(fmDateText);
}

QString FormatAge(TDateTime birthDate)
{
    qint64 day = 0;
    double fraction = 0;
    if (!split(birthDate, &day, &fraction))
        return {};
    const TDateTime now = TDateTime::fromQDateTime(ui::clock().now());
    // Raw values cannot be subtracted for births before 30 December 1899, where the time counts
    // backwards; linearDays turns -1.25 into -0.75.
    const double age = now.linearDays() - birthDate.linearDays();
    QString unit;
    double n = age / 365.25;
    if (age < 7) {
        unit = QStringLiteral(" day");
        n = age;
    } else if (age < 28) {
        unit = QStringLiteral(" week");
        n = age / 7;
    } else if (age < 365.25) {
        unit = QStringLiteral(" month");
        n = age / 30;
    }
    // Only completed units count: 10 days give "1 week", 45 days "1 month", 400 days "1", and a
    // child born today "0 days".
    const qint64 count = qint64(std::trunc(n));
    if (count != 1 && !unit.isEmpty())
        unit += u's';
    return QString::number(count) + unit;
}

QString FormatAge(TFMDate birthDate)
{
    return FormatAge(FMDateToDate(birthDate));
}

QString FormatAge(QStringView fmDateText)
{
    return FormatAge(FMDateStrToDate(fmDateText));
}

TDateTime HL7DateToDate(QStringView text)
{
    // A part that cannot be read counts as 0. That suits a time left out, while a year of 0 fails
    // the range check and a month or day of 0 fails in QDate.
    auto part = [&](qsizetype pos, qsizetype len) {
        qint64 v = 0;
        return numtext::parseInt(text.mid(pos, len), &v) ? v : 0;
    };
    const qint64 year = part(0, 4);
    const qint64 month = part(4, 2);
    const qint64 day = part(6, 2);
    const qint64 hours = part(8, 2);
    const qint64 minutes = part(10, 2);
    const qint64 seconds = part(12, 2);
    const qint64 ms = part(14, 2);
    if (year < 1 || year > 9999 || hours < 0 || hours > 23 || minutes < 0 || minutes > 59
        || seconds < 0 || seconds > 59 || ms < 0 || ms > 999)
        return NULLDATE;
    const QDate date{int(year), int(month), int(day)};
    if (!date.isValid())
        return NULLDATE;
    const qint64 total = ((hours * 60 + minutes) * 60 + seconds) * 1000 + ms;
    return encode(dayNumber(date), double(total) / kMsPerDay);
}

TDateTime HODateToDate(QStringView text)
{
    double days = 0;
    if (!numtext::parseFloat(PieceView(text, u',', 1).trimmed(), &days))
        return NULLDATE;
    // 66854 - 21548 = 45306, which is 15 January 2024; with 52205 seconds the time is 14:30:05.
    double value = days - kHorologOffset;
    if (!std::isfinite(value) || std::fabs(value) > 1e7 || !dayInRange(qint64(std::trunc(value))))
        return NULLDATE;
    const QStringView secondsText = PieceView(text, u',', 2);
    if (!secondsText.isEmpty()) {
        double seconds = 0;
        if (!numtext::parseFloat(secondsText.trimmed(), &seconds) || seconds < 0)
            return NULLDATE;
        const double t = seconds / 86400.0;
        // With seconds given, a fraction in the days part is dropped. encode sets the sign:
        // "21547,21600" gives day -1 and 0.25, so -1.25, 29 December 1899 06:00.
        return encode(qint64(std::trunc(value)), t - std::floor(t));
    }
    return TDateTime(value);
}

namespace {

bool hasDigit(QStringView text)
{
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9')
            return true;
    }
    return false;
}

// The first format that fits wins. The two fixed forms let 14:30 be read even where the locale
// writes AM and PM; an invalid QTime means none fitted.
QTime readTime(const QLocale &locale, const QString &text)
{
    for (const QString &format : {locale.timeFormat(QLocale::ShortFormat),
                                  locale.timeFormat(QLocale::LongFormat),
                                  QStringLiteral("H:mm"), QStringLiteral("H:mm:ss")}) {
        const QTime t = locale.toTime(text, format);
        if (t.isValid())
            return t;
    }
    return {};
}

// In the locale's short date format, alone or followed by a time.
bool readLocaleDate(const QLocale &locale, const QString &text, TDateTime &value)
{
    QStringList dateFormats{locale.dateFormat(QLocale::ShortFormat)};
    // Where the locale writes two-digit years, a second format with four digits is tried as well,
    // so a year typed in full is also accepted.
    if (!dateFormats.front().contains(QLatin1String("yyyy"))) {
        QString wide = dateFormats.front();
        wide.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        dateFormats.append(wide);
    }
    for (const QString &format : std::as_const(dateFormats)) {
        const QDate d = locale.toDate(text, format);
        if (d.isValid()) {
            value = TDateTime::fromDate(d);
            return value != NULLDATE;
        }
    }
    // The whole text was tried as a date first because a locale's date format can itself contain
    // blanks; only now is it cut at the first blank.
    const qsizetype blank = text.indexOf(u' ');
    if (blank < 0)
        return false;
    const QString datePart = text.left(blank);
    const QString timePart = text.mid(blank + 1).trimmed();
    for (const QString &format : std::as_const(dateFormats)) {
        const QDate d = locale.toDate(datePart, format);
        if (!d.isValid())
            continue;
        const QTime t = readTime(locale, timePart);
        if (!t.isValid())
            return false;
        value = TDateTime::fromDate(d, t);
        return value != NULLDATE;
    }
    return false;
}

// Reads the form DefaultDateFormat writes, such as 15-Jan-2024 14:30, with the month names of the
// same default locale in upper or lower case.
bool parseDayMonthYear(const QLocale &locale, QStringView text, TDateTime &value)
{
    const QStringView monthText = PieceView(text, u'-', 2);
    int month = 0;
    for (int m = 1; m <= 12 && month == 0; ++m) {
        if (monthText.compare(locale.monthName(m, QLocale::ShortFormat), Qt::CaseInsensitive) == 0)
            month = m;
    }
    if (month == 0)
        return false;
    const QStringView dateText = PieceView(text, u' ', 1);
    // Takes everything after the first blank, so a time with its own blank, such as 2:30 PM, stays
    // whole.
    const QStringView timeText = PieceView(text, u' ', 2, 99);
    qint64 day = 0;
    qint64 year = 0;
    if (!numtext::parseInt(PieceView(dateText, u'-', 1), &day))
        day = 0;
    if (!numtext::parseInt(PieceView(dateText, u'-', 3), &year))
        year = 0;
    // Checked before the narrowing to int; QDate then refuses days the month does not have, such
    // as 31 February.
    if (day < 1 || day > 31 || year < 1 || year > 9999)
        return false;
    const QDate date{int(year), month, int(day)};
    if (!date.isValid())
        return false;
    value = TDateTime::fromDate(date);
    if (!timeText.isEmpty()) {
        const QTime t = readTime(locale, timeText.toString());
        if (!t.isValid())
            return false;
        value = TDateTime::fromDate(date, t);
    }
    return value != NULLDATE;
}

} // namespace

// Use value only when the result is true: it may already hold the date alone when an unreadable
// time makes the call fail.
bool IsDate(QStringView text, TDateTime &value)
{
    double number = 0;
    // Plain numbers are refused before any format is tried, so a year or a FileMan date such as
    // 3240115 is not taken for a typed date.
    if (numtext::parseFloat(text.trimmed(), &number))
        return false;
    // Every form below holds a digit; this keeps column sorts of plain words cheap.
    if (!hasDigit(text))
        return false;
    const QLocale locale;
    if (readLocaleDate(locale, text.toString(), value))
        return true;
    return parseDayMonthYear(locale, text, value);
}

} // namespace zv
