/*
 * Checks the date routines that lean on the server: reading typed text, finding today and writing
 * a date relative to it. The fixture's fake server answers from a table and its day is one ahead
 * of the workstation clock, so a result shows which of the two it came from. Replies are
 * registered before the call that reads them, and parsedTexts then tells what was sent.
 */
#include "controls/dates/DateRoutines.h"

#include "DateHostFixture.h"
#include "DateTimeAt.h"

#include <QLocale>

using namespace zv;

namespace {

class DateRoutines : public DateHostFixture
{
};

} // namespace

TEST(DaysPerMonth, FollowsTheCalendarAndIsZeroOutsideIt)
{
    const struct
    {
        // Years divisible by 100 are leap years only when 400 divides them too: 2000 has 29 days
        // in February, 1900 and 2200 have 28. A month outside 1 to 12 or a year below 1 gives 0.
        int year, month, days;
    } rows[] = {
        {2004, 1, 31}, {2004, 4, 30}, {2004, 12, 31},
        {2000, 2, 29}, {1900, 2, 28}, {2004, 2, 29}, {2003, 2, 28}, {2200, 2, 28},
        {2004, 13, 0}, {2004, 0, 0}, {2004, -1, 0}, {0, 1, 0}, {-5, 2, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.year << "-" << row.month);
        EXPECT_EQ(DaysPerMonth(row.year, row.month), row.days);
    }
}

TEST(FormatFMDateTime, WritesWholeDatesAndEmptyForNoDate)
{
    // The number holds the year less 1700, then month and day: 304, 01, 05 is 5 January 2004. A
    // fraction of .1405 is 14:05.
    EXPECT_EQ(FormatFMDateTime(QStringLiteral("dd-mmm-yyyy"), 3040105), QStringLiteral("05-Jan-2004"));
    EXPECT_EQ(FormatFMDateTime(QStringLiteral("dd-mmm-yyyy hh:nn"), 3040105.1405), QStringLiteral("05-Jan-2004 14:05"));
    EXPECT_EQ(FormatFMDateTime(QStringLiteral("dd-mmm-yyyy"), 0), QString());
    EXPECT_EQ(FormatFMDateTime(QStringLiteral("dd-mmm-yyyy"), 3040100), QString()); // imprecise
    EXPECT_EQ(FormatFMDateTime(QStringLiteral("dd-mmm-yyyy"), 3040230), QString()); // 30 February
}

TEST_F(DateRoutines, TypedTextGoesToTheServerAsTyped)
{
    serverReads(QStringLiteral("t+1@14:05"), QStringLiteral("3040106.1405"));
    EXPECT_DOUBLE_EQ(TextToFMDate(QStringLiteral("t+1@14:05")), 3040106.1405);
    EXPECT_EQ(parsedTexts(), QStringList{QStringLiteral("t+1@14:05")});
}

TEST_F(DateRoutines, RepliesOtherThanANumberReadAsZero)
{
    const struct
    {
        // Blanks and line ends around a number are ignored, and -1 comes through as -1 rather than
        // 0. Each row replaces the previous reply for "x".
        const char *reply;
        double value;
    } rows[] = {{"-1", -1}, {"0", 0}, {"", 0}, {"ERROR", 0}, {"3040105", 3040105}, {" 3040105.12\r\n", 3040105.12}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.reply);
        serverReads(QStringLiteral("x"), QString::fromLatin1(row.reply));
        EXPECT_DOUBLE_EQ(TextToFMDate(QStringLiteral("x")), row.value);
    }
}

TEST_F(DateRoutines, TheServersDecimalPointHoldsInAnyLocale)
{
    // German writes a decimal comma, so parsing by the default locale would fail on this reply.
    // The saved default is put back before the check.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    serverReads(QStringLiteral("T@14:05"), QStringLiteral("3040105.1405"));
    const TFMDate value = TextToFMDate(QStringLiteral("T@14:05"));
    QLocale::setDefault(saved);
    EXPECT_DOUBLE_EQ(value, 3040105.1405);
}

TEST_F(DateRoutines, WithoutAConnectionNothingIsAskedAndEveryTextIsNoDate)
{
    disconnect();
    // The reply is on offer, so a result of 0 together with an empty call list shows that the
    // server was not asked.
    serverReads(QStringLiteral("T+1"), QStringLiteral("3040106"));
    EXPECT_EQ(TextToFMDate(QStringLiteral("T+1")), 0);
    EXPECT_TRUE(parsedTexts().isEmpty());
}

TEST_F(DateRoutines, TodayIsTheServersWhileConnectedElseTheWorkstations)
{
    EXPECT_EQ(SessionNow(), at(2004, 1, 5, 9, 30));
    EXPECT_EQ(ServerToday(), at(2004, 1, 5));
    EXPECT_DOUBLE_EQ(ServerFMToday(), 3040105);
    disconnect();
    EXPECT_EQ(SessionNow(), at(2004, 1, 4, 8, 0));
    EXPECT_EQ(ServerToday(), at(2004, 1, 4));
}

TEST_F(DateRoutines, RelativeTextCountsDaysFromTheServersToday)
{
    const struct
    {
        // Whole calendar days are counted, not spans of 24 hours: from 09:30 on the 5th, 14:05 on
        // the 6th is T+1. A time that is midnight once its seconds are dropped gets no "@" part.
        TDateTime value;
        const char *text;
    } rows[] = {
        {at(2004, 1, 5), "T"},
        {at(2004, 1, 4), "T-1"},
        {at(2004, 1, 6, 14, 5), "T+1@14:05"},
        {at(2004, 1, 12), "T+7"},
        {at(2003, 12, 6, 8, 15), "T-30@08:15"},
        {at(2004, 1, 5, 14, 5, 59), "T@14:05"}, // seconds are dropped
        {at(2004, 1, 5, 0, 0, 1), "T"},
        {at(2005, 1, 5), "T+366"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(RelativeDateText(row.value), QString::fromLatin1(row.text));
    }
}
