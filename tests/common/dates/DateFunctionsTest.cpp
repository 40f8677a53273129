/*
 * Checks how dates pass between TDateTime day numbers, FileMan numbers and texts, HL7 texts,
 * day-and-second texts, typed dates and display forms. Most tests walk a table of rows, and
 * refused input shows as NULLDATE, 0 or an empty text, depending on the function. Expected values
 * are built from calendar fields by dt, and withMarker turns a bare date into midnight as a time
 * of day. Where a result depends on the clock or the locale, the test sets that first and then
 * converts.
 */
#include "common/dates/DateFunctions.h"

#include "testkit/FakeClock.h"
#include "testkit/LocaleGuard.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cstdint>
#include <vector>
#include <cmath>
#include <limits>
#include <string>

using namespace zv;
using namespace Qt::StringLiterals;

namespace {

// Fields left out give midnight without the marker, which the conversions read as a date with no
// time.
TDateTime dt(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return TDateTime::fromDate(QDate(y, m, d), QTime(h, mi, s, ms));
}

// A day number without a fraction means a date only, so midnight as a time needs a tiny fraction
// of its own. With it, 1 January 2025 is written as 3241231.24 and shown with 00:00; without it,
// both would give the date alone.
TDateTime withMarker(TDateTime day)
{
    return TDateTime(day.value() + MidnightMarker);
}

// A comma-decimal locale for both Qt and the C library (when the system has one).
class CommaLocale
{
public:
    // A default-made QLocale copies the default locale in force, so it has to be taken before
    // setDefault below replaces it.
    CommaLocale() : m_saved(QLocale())
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const char *old = std::setlocale(LC_NUMERIC, nullptr);
        // The text setlocale returns may be overwritten by the next call to it, so the name is
        // copied before the loop changes the locale.
        m_savedC = old ? old : "C";
        // Systems spell the same locale differently; the first name accepted ends the loop. If
        // none is, setlocale leaves LC_NUMERIC as it was and only Qt's side uses the comma.
        for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
            if (std::setlocale(LC_NUMERIC, name))
                break;
        }
    }
    // Both settings hold for the whole process, so they are put back here; otherwise later tests
    // would run with a decimal comma.
    ~CommaLocale()
    {
        std::setlocale(LC_NUMERIC, m_savedC.c_str());
        QLocale::setDefault(m_saved);
    }

private:
    QLocale m_saved;
    std::string m_savedC;
};

// Near day 45306 neighbouring doubles lie about 7e-12 apart, so the tolerance of 1e-12 admits only
// the very same value there. It leaves some room only for day numbers closer to zero.
void expectSameDateTime(TDateTime actual, TDateTime expected)
{
    EXPECT_NEAR(actual.value(), expected.value(), 1e-12)
        << actual.toQDateTime().toString(Qt::ISODateWithMs).toStdString() << " vs "
        << expected.toQDateTime().toString(Qt::ISODateWithMs).toStdString();
}

} // namespace

// The whole part is the year less 1700, then month and day: 2024 gives 324, so 15 January is
// 3240115. The time follows as decimals, 14:30:05 as .143005, and trailing zeros vanish because
// the result is a number. In the year 1700 the leading zeros vanish too, which leaves 101 for 1
// January.
TEST(DateFunctions, DateToFMDateWritesDateAndTime)
{
    struct Row
    {
        const char *name;
        TDateTime value;
        TFMDate expected;
    };
    // Milliseconds are dropped, so 5.999 seconds stays at 05, yet 0.9999999999 of a day is under 9
    // microseconds short of midnight and goes up to .24. Years outside 1700 to 2699 give 0, with
    // one exception: midnight ending 31 December 2699 has the day number of 1 January 2700 and is
    // still written, as 9991231.24.
    const Row rows[] = {
        {"date only", dt(2024, 1, 15), 3240115},
        {"date and time", dt(2024, 1, 15, 14, 30, 5), 3240115.143005},
        {"minutes only", dt(2024, 1, 15, 14, 30), 3240115.143},
        {"fraction of a second dropped", dt(2024, 1, 15, 14, 30, 5, 999), 3240115.143005},
        {"midnight marker is .24 of the day before", TDateTime(dt(2024, 1, 16).value() + 1e-10), 3240115.24},
        {"marker across a year end", withMarker(dt(2025, 1, 1)), 3241231.24},
        {"end of day rounds to .24", TDateTime(dt(2024, 1, 15).value() + 0.9999999999), 3240115.24},
        {"no date", NULLDATE, 0},
        {"first FileMan year", dt(1700, 1, 1), 101},
        {"last FileMan day", dt(2699, 12, 31), 9991231},
        {"last FileMan day with a time", dt(2699, 12, 31, 23, 59, 59), 9991231.235959},
        {"midnight ending the last FileMan day", withMarker(dt(2700, 1, 1)), 9991231.24},
        {"before 1899", dt(1850, 6, 1, 12, 0, 0), 1500601.12},
        {"before FileMan years", dt(1650, 1, 1), 0},
        {"after FileMan years", dt(2700, 1, 1), 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A decimal such as .143005 has no exact double, so the comparison allows the few
        // last-place steps EXPECT_DOUBLE_EQ grants.
        EXPECT_DOUBLE_EQ(DateToFMDate(row.value), row.expected);
    }
}

// Missing decimals count as zeros on the right, so .09 is nine o'clock and .143 is 14:30. Seconds
// above 59 are capped at 59, while an hour of 25 or a day the month lacks refuses the whole value.
// A fraction of .24 moves to the next calendar day and carries the marker, so that writing it
// again gives .24 of the day before.
TEST(DateFunctions, FMDateToDateReadsDateAndTime)
{
    struct Row
    {
        const char *name;
        TFMDate value;
        TDateTime expected;
    };
    const Row rows[] = {
        {"date only", 3240115, dt(2024, 1, 15)},
        {"seconds come back exactly", 3240115.143005, dt(2024, 1, 15, 14, 30, 5)},
        {"trailing zeros left out", 3240115.143, dt(2024, 1, 15, 14, 30)},
        {"hour only", 3240115.09, dt(2024, 1, 15, 9, 0)},
        {"seconds above 59 capped", 3240115.143075, dt(2024, 1, 15, 14, 30, 59)},
        {".24 is the next day with the marker", 3240115.24, withMarker(dt(2024, 1, 16))},
        {".24 at a month end", 3240131.24, withMarker(dt(2024, 2, 1))},
        {".24 at a year end", 3241231.24, withMarker(dt(2025, 1, 1))},
        {"leap day", 3240229, dt(2024, 2, 29)},
        {"before 1899", 1500601.12, dt(1850, 6, 1, 12, 0, 0)},
        {"month open", 3240100, NULLDATE},
        {"year only", 3240000, NULLDATE},
        {"zero", 0, NULLDATE},
        {"negative", -3240115, NULLDATE},
        {"minute 60", 3240115.2460, NULLDATE},
        {"hour 25", 3240115.25, NULLDATE},
        {"day 32", 3240132, NULLDATE},
        {"February 30", 3240230, NULLDATE},
        {"not a leap year", 3230229, NULLDATE},
        {"month 13", 3241301, NULLDATE},
        {"last FileMan day", 9991231, dt(2699, 12, 31)},
        {"eight digits", 10000101, NULLDATE},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), NULLDATE},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.expected == NULLDATE)
            EXPECT_EQ(FMDateToDate(row.value), NULLDATE);
        else
            expectSameDateTime(FMDateToDate(row.value), row.expected);
    }
}

TEST(DateFunctions, EverySecondOfADayRoundTripsThroughText)
{
    // Reading the fraction by truncation loses a second on values such as .143005.
    for (int s = 0; s < 86400; ++s) {
        // Splits the running second into clock fields: 52205 gives hour 14, minute 30 and second
        // 5.
        const TDateTime value = dt(2024, 1, 15, s / 3600, s / 60 % 60, s % 60);
        const QString text = DateToFMDateStr(value);
        const TDateTime back = FMDateStrToDate(text);
        // Compared exactly, since a lost second or a stray last bit would both be a failed round
        // trip. The loop stops at the first one, as one cause would otherwise be reported for
        // thousands of seconds.
        if (back != value) {
            ADD_FAILURE() << "second " << s << " written as " << text.toStdString();
            break;
        }
    }
}

TEST(DateFunctions, MidnightMarkerRoundTrips)
{
    // The next day is reached across a month end, a year end, and both 28 and 29 February of a
    // leap year. 615.24 is 15 June 1700, where day numbers are negative, and 1991231.24 ends 1899,
    // close to day zero.
    for (TFMDate fm : {3240115.24, 3240131.24, 3241231.24, 3240228.24, 3240229.24, 615.24, 1991231.24, 3991231.24}) {
        SCOPED_TRACE(fm);
        const TDateTime value = FMDateToDate(fm);
        ASSERT_NE(value, NULLDATE);
        EXPECT_DOUBLE_EQ(DateToFMDate(value), fm);
        // The check above lets a few last-place steps pass; the texts must agree to the character.
        EXPECT_EQ(FMDateToFMDateStr(DateToFMDate(value)), FMDateToFMDateStr(fm));
    }
}

TEST(DateFunctions, FileManTextForms)
{
    EXPECT_EQ(FMDateToFMDateStr(0), QString());
    EXPECT_EQ(FMDateToFMDateStr(3240115.143), u"3240115.143"_s);
    EXPECT_EQ(FMDateToFMDateStr(3240115), u"3240115"_s);
    EXPECT_EQ(FMDateToFMDateStr(3240115.143005), u"3240115.143005"_s);
    EXPECT_EQ(FMDateToFMDateStr(3240115.24), u"3240115.24"_s);
    EXPECT_EQ(DateToFMDateStr(NULLDATE), QString());
    EXPECT_EQ(DateToFMDateStr(dt(2024, 1, 15, 14, 30, 5)), u"3240115.143005"_s);

    // A refused text gives NULLDATE when read as a date and 0 when read as a number. 3240100 is a
    // readable number but has no day, so it is still no date.
    EXPECT_EQ(FMDateStrToDate(u""), NULLDATE);
    EXPECT_EQ(FMDateStrToDate(u"abc"), NULLDATE);
    EXPECT_EQ(FMDateStrToDate(u"3240100"), NULLDATE);
    expectSameDateTime(FMDateStrToDate(u"3240115.143"), dt(2024, 1, 15, 14, 30));
    EXPECT_DOUBLE_EQ(FMDateStrToFMDate(u"3240115.143"), 3240115.143);
    EXPECT_DOUBLE_EQ(FMDateStrToFMDate(u"x"), 0);
    EXPECT_DOUBLE_EQ(FMDateStrToFMDate(u""), 0);

    // The flag picks the form: true gives the FileMan text, false the display text.
    EXPECT_EQ(FMDateToStr(dt(2024, 1, 15, 14, 30), true), u"3240115.143"_s);
    EXPECT_EQ(FMDateToStr(dt(2024, 1, 15, 14, 30), false), u"15-Jan-2024 14:30"_s);
}

TEST(DateFunctions, FileManTextIsReadAsTheNearestNumber)
{
    // What the general conversion gives: the value nearest the decimal, then as a double.
    const auto nearest = [](const std::string &text) {
        // Reading into a long double and then narrowing rounds twice, which can differ in the last
        // bit from reading straight into a double. The expected value has to take that same route.
        long double v = 0;
        // from_chars ignores the locale, so the reference value cannot be changed by a decimal
        // comma.
        std::from_chars(text.data(), text.data() + text.size(), v);
        return double(v);
    };
    // Covers signs, negative zero, leading zeros, a point at either end, exponents, and digit
    // counts that differ by one: 19 and 20 digits, 27 and 28 decimals. The seconds added below are
    // built as 1000000 plus the clock digits with the first character cut off, which keeps leading
    // zeros: 7 seconds gives 000007.
    std::vector<std::string> texts = {"3240115", "3240115.1", "3240115.143005", "3240115.24", "-3240115.5", "0.1",
                                      ".5", "5.", "-0", "0000003240115.143005", "9999999.999999",
                                      "1234567890123456789", "12345678901234567890", "0.123456789012345678901234567",
                                      "0.1234567890123456789012345678", "2.5e3", "1E-5"};
    // Every second of a day, and decimals of every length up to where the reading changes road.
    for (int s = 0; s < 86400; s += 7)
        texts.push_back("3240115." + std::to_string(1000000 + s / 3600 * 10000 + s / 60 % 60 * 100 + s % 60).substr(1));
    // The fixed start gives the same texts in each run, so a failure can be repeated. The
    // multiplication is meant to overflow; unsigned arithmetic wraps.
    std::uint64_t seed = 12345;
    for (int k = 0; k < 20000; ++k) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // Dropping four bits leaves 60, so the number has at most 19 digits.
        std::string digits = std::to_string(seed >> 4);
        // The top five bits, 0 to 31, choose where the point goes. The remainder runs from 0 to
        // the number of digits, so the point can also stand before the first digit or after the
        // last.
        const size_t point = (seed >> 59) % (digits.size() + 1);
        texts.push_back(digits.substr(0, point) + "." + digits.substr(point));
    }
    for (const std::string &text : texts) {
        const double read = FMDateStrToFMDate(QString::fromStdString(text));
        // Equality takes -0 and 0 as the same, so the sign is compared separately.
        ASSERT_EQ(std::signbit(read), std::signbit(nearest(text))) << text;
        ASSERT_EQ(read, nearest(text)) << text;
    }
}

TEST(DateFunctions, FileManTextIgnoresACommaLocale)
{
    // Stays in force until the test ends, so the conversions below all run under it.
    CommaLocale comma;
    EXPECT_EQ(DateToFMDateStr(dt(2024, 1, 15, 14, 30, 5)), u"3240115.143005"_s);
    EXPECT_EQ(FMDateToFMDateStr(3240115.24), u"3240115.24"_s);
    expectSameDateTime(FMDateStrToDate(u"3240115.143005"), dt(2024, 1, 15, 14, 30, 5));
    // A comma text is not a FileMan date; reading it as one would file a wrong date.
    EXPECT_EQ(FMDateStrToDate(u"3240115,143005"), NULLDATE);
    // Here the comma parts days from seconds and is no decimal sign: 3600 seconds after midnight
    // is 01:00 whatever the locale.
    expectSameDateTime(HODateToDate(u"66854,3600"), dt(2024, 1, 15, 1, 0));
}

TEST(DateFunctions, DefaultDateFormatShowsDayMonthYear)
{
    EXPECT_EQ(DefaultDateFormat(dt(2024, 1, 5)), u"05-Jan-2024"_s);
    EXPECT_EQ(DefaultDateFormat(dt(2024, 1, 15, 14, 30, 5)), u"15-Jan-2024 14:30"_s);
    // The marker counts as a time of day, so midnight is shown as 00:00, whereas a bare date shows
    // no time at all.
    EXPECT_EQ(DefaultDateFormat(withMarker(dt(2024, 1, 16))), u"16-Jan-2024 00:00"_s);
    EXPECT_EQ(DefaultDateFormat(NULLDATE), QString());
    // The FileMan overloads refuse what is no full date: 3240100 has no day and gives an empty
    // text.
    EXPECT_EQ(DefaultDateFormat(TFMDate(3240115.143)), u"15-Jan-2024 14:30"_s);
    EXPECT_EQ(DefaultDateFormat(TFMDate(3240100)), QString());
    EXPECT_EQ(DefaultDateFormat(u"3240115"), u"15-Jan-2024"_s);
    EXPECT_EQ(DefaultDateFormat(u"3240000"), QString());
    EXPECT_EQ(FMFormatDate(u"3241231.24"), u"01-Jan-2025 00:00"_s);
}

TEST(DateFunctions, DefaultDateFormatFollowsAChangeOfLanguage)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    {
        const zv::testkit::LocaleGuard guard(german);
        // The month's short name comes from Qt's own locale data, so it is asked for here instead
        // of being spelled out.
        EXPECT_EQ(DefaultDateFormat(dt(2024, 3, 5)), u"05-"_s + german.monthName(3, QLocale::ShortFormat) + u"-2024"_s);
    }
    // The guard's scope has ended; a month name kept from the call inside it would show up here.
    EXPECT_EQ(DefaultDateFormat(dt(2024, 3, 5)), u"05-Mar-2024"_s);
}

TEST(DateFunctions, ATimeThatRoundsUpToMidnightIsTheNextDay)
{
    // Less than half a millisecond before midnight: shown and converted as the next day at
    // 00:00, never as the day itself at 24:00. Before 1899-12-30 day numbers are negative.
    const struct
    {
        const char *name;
        // Before day zero the fraction counts away from zero, so the time is subtracted there: the
        // 1850 row is late on 1 June, and rounding takes it to 2 June. The other rows add the
        // fraction.
        TDateTime value;
        QDateTime expected;
        QString shown;
    } rows[] = {
        {"after 1899", TDateTime(dt(2024, 1, 15).value() + 0.9999999999), QDateTime(QDate(2024, 1, 16), QTime(0, 0)),
         u"16-Jan-2024 00:00"_s},
        {"at a year end", TDateTime(dt(2024, 12, 31).value() + 0.9999999999), QDateTime(QDate(2025, 1, 1), QTime(0, 0)),
         u"01-Jan-2025 00:00"_s},
        {"before 1899", TDateTime(dt(1850, 6, 1).value() - 0.9999999999), QDateTime(QDate(1850, 6, 2), QTime(0, 0)),
         u"02-Jun-1850 00:00"_s},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.value.toQDateTime(), row.expected);
        EXPECT_EQ(DefaultDateFormat(row.value), row.shown);
    }
}

TEST(DateFunctions, FormatAgeUsesTheClockInForce)
{
    testkit::FakeClock clock(QDateTime(QDate(2024, 1, 15), QTime(9, 0)));
    // Taken from the fake clock and not from the system, so each row lies exactly daysAgo before
    // the time FormatAge measures from.
    const double now = TDateTime::fromQDateTime(clock.now()).value();
    struct Row
    {
        const char *name;
        double daysAgo;
        QString expected;
    };
    // The rows sit around the points where the unit changes: weeks start at 7 days, months at 28,
    // and 366 days give a bare number of years. Parts of a unit are dropped, so 27 days is 3 weeks
    // and 28 days is 0 months. 364 days gives 12 months although only 11 calendar months have
    // passed, so months are not counted on the calendar.
    const Row rows[] = {
        {"hours", 0.3, u"0 days"_s},
        {"one day", 1.0, u"1 day"_s},
        {"6.9 days", 6.9, u"6 days"_s},
        {"7 days", 7, u"1 week"_s},
        {"27 days", 27, u"3 weeks"_s},
        {"28 days", 28, u"0 months"_s},
        {"40 days", 40, u"1 month"_s},
        {"364 days", 364, u"12 months"_s},
        {"366 days", 366, u"1"_s},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FormatAge(TDateTime(now - row.daysAgo)), row.expected);
    }
    // 15 January 1979 is 45 years before the clock's date; one day later gives 44.
    EXPECT_EQ(FormatAge(TFMDate(2790115)), u"45"_s);
    EXPECT_EQ(FormatAge(u"2790116"), u"44"_s);
    EXPECT_EQ(FormatAge(NULLDATE), QString());
    EXPECT_EQ(FormatAge(TFMDate(3240100)), QString());
    EXPECT_EQ(FormatAge(u""), QString());
    // Before 1899 the time of day counts the other way; the age must not.
    EXPECT_EQ(FormatAge(dt(1850, 1, 15, 12, 0)), u"173"_s);
}

TEST(DateFunctions, HL7DateToDateReadsFixedPositions)
{
    struct Row
    {
        const char *name;
        QString text;
        TDateTime expected;
    };
    // Fields are taken by position: four digits of year, then two each for month, day, hour,
    // minute and second. Digits right after the seconds are whole milliseconds, so 12 there means
    // 12 ms and not 0.12 s, while anything from a point or an offset sign onwards is passed over.
    // The offset does not shift the time.
    const Row rows[] = {
        {"date only", u"20240115"_s, dt(2024, 1, 15)},
        {"minutes", u"202401151430"_s, dt(2024, 1, 15, 14, 30)},
        {"seconds", u"20240115143005"_s, dt(2024, 1, 15, 14, 30, 5)},
        {"negative offset ignored", u"20240115143000-0500"_s, dt(2024, 1, 15, 14, 30)},
        {"positive offset ignored", u"20240115143000+0100"_s, dt(2024, 1, 15, 14, 30)},
        {"milliseconds", u"2024011514300012"_s, dt(2024, 1, 15, 14, 30, 0, 12)},
        {"fraction of a second ignored", u"20240115143000.5"_s, dt(2024, 1, 15, 14, 30)},
        {"year only", u"2024"_s, NULLDATE},
        {"empty", QString(), NULLDATE},
        {"day zero", u"20240100"_s, NULLDATE},
        {"February 30", u"20240230"_s, NULLDATE},
        {"hour 24", u"20240115240000"_s, NULLDATE},
        {"minute 60", u"20240115146000"_s, NULLDATE},
        {"letters", u"abcd0115"_s, NULLDATE},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.expected == NULLDATE)
            EXPECT_EQ(HL7DateToDate(row.text), NULLDATE);
        else
            expectSameDateTime(HL7DateToDate(row.text), row.expected);
    }
}

TEST(DateFunctions, HODateToDateReadsDaysAndSeconds)
{
    struct Row
    {
        const char *name;
        QString text;
        TDateTime expected;
    };
    // Day 0 is 31 December 1840, which makes 66854 the 15 January 2024. Seconds past 86400 wrap
    // within the same day: 90000 leaves 3600, so 01:00 and not the next day. A fraction of a day
    // counts when no seconds follow, but seconds that are negative or unreadable refuse the whole
    // text.
    const Row rows[] = {
        {"days only", u"66854"_s, dt(2024, 1, 15)},
        {"one hour", u"66854,3600"_s, dt(2024, 1, 15, 1, 0)},
        {"afternoon", u"66854,52205"_s, dt(2024, 1, 15, 14, 30, 5)},
        {"day zero", u"0"_s, dt(1840, 12, 31)},
        {"seconds beyond a day keep the day", u"66854,90000"_s, dt(2024, 1, 15, 1, 0)},
        {"fractional days kept without seconds", u"66854.5"_s, dt(2024, 1, 15, 12, 0)},
        {"empty", QString(), NULLDATE},
        {"not a number", u"abc"_s, NULLDATE},
        {"bad seconds", u"66854,abc"_s, NULLDATE},
        {"negative seconds", u"66854,-5"_s, NULLDATE},
        {"beyond the calendar", u"1e300"_s, NULLDATE},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.expected == NULLDATE)
            EXPECT_EQ(HODateToDate(row.text), NULLDATE);
        else
            expectSameDateTime(HODateToDate(row.text), row.expected);
    }
}

TEST(DateFunctions, IsDateRecognisesTypedDates)
{
    TDateTime value;
    // A lone number is no typed date, even where it would be a good FileMan date. A bad time
    // refuses the text as a whole, although its date part is fine.
    EXPECT_FALSE(IsDate(u"12", value));
    EXPECT_FALSE(IsDate(u"3240115.143", value));
    EXPECT_FALSE(IsDate(u"15-Foo-2024", value));
    EXPECT_FALSE(IsDate(u"", value));
    EXPECT_FALSE(IsDate(u"30-Feb-2024", value));
    EXPECT_FALSE(IsDate(u"15-Jan-2024 25:99", value));

    // Value is shared by all the calls here, so the test stops if one is refused; going on would
    // compare whatever an earlier call left in it.
    ASSERT_TRUE(IsDate(u"15-Jan-2024", value));
    EXPECT_EQ(value, dt(2024, 1, 15));
    ASSERT_TRUE(IsDate(u"15-jan-2024 14:30", value));
    expectSameDateTime(value, dt(2024, 1, 15, 14, 30));
    ASSERT_TRUE(IsDate(u"1/15/2024", value)); // the locale's short form
    EXPECT_EQ(value, dt(2024, 1, 15));
}

TEST(DateFunctions, QtDateTimeConversionsRoundTrip)
{
    // The second sample falls on day zero, where the number is just 0.25, and the third is
    // negative, so both sides of zero are covered.
    const QDateTime samples[] = {
        QDateTime(QDate(2024, 1, 15), QTime(14, 30, 5, 250)),
        QDateTime(QDate(1899, 12, 30), QTime(6, 0)),
        QDateTime(QDate(1850, 6, 1), QTime(18, 45)),
    };
    for (const QDateTime &sample : samples) {
        SCOPED_TRACE(sample.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(TDateTime::fromQDateTime(sample).toQDateTime(), sample);
    }
    // Day -1 is 29 December 1899, and its quarter day is taken away from zero, so 06:00 is -1.25
    // and not -0.75.
    EXPECT_DOUBLE_EQ(dt(1899, 12, 29, 6).value(), -1.25);
    EXPECT_DOUBLE_EQ(dt(2024, 1, 15).value(), 45306);
    EXPECT_FALSE(NULLDATE.toQDateTime().isValid());
    EXPECT_EQ(TDateTime::fromQDateTime(QDateTime()), NULLDATE);
}
