/*
 * Tests the reading of typed dates, first by calling parseServerDate with a fixed time, then over
 * a socket through DateParserModule. Results are FileMan dates: the year minus 1700, then two
 * digits each for month and day, then the time as a decimal fraction without trailing zeros. 29
 * February 2024 at 14:00 is thus 3240229.14. Text that cannot be read gives -1 on both ways.
 */
#include "testkit/broker/DateParserModule.h"
#include "testkit/broker/ServerDates.h"

#include "RawBrokerClient.h"

#include <gtest/gtest.h>

using namespace zv::testkit;

namespace {

// 1 March 2024, a leap year: the day before is 29 February.
const QDateTime now(QDate(2024, 3, 1), QTime(9, 30, 15));

// One row of either table. fileMan stays empty in the table of refusals, where the expected result
// is -1 throughout.
struct Reading
{
    const char *text;
    const char *flags;
    const char *fileMan;
};

} // namespace

TEST(ServerDates, ReadsTheFormsAUserTypes)
{
    // The flags change the result for the same text. With P, 12/25 typed on 1 March 2024 means
    // 2023 and gives 3231225; without it the current year stands and gives 3241225. Trailing zeros
    // go as in any decimal: 09:30 is .0930 and becomes .093, 14:00:30 is .140030 and becomes
    // .14003. Midnight is hour 24 of the day that ends, so T@MID keeps today's date while T@00:00
    // moves to 29 February.
    const Reading readings[] = {
        // relative dates and the clock
        {"T", "PTSX", "3240301"},
        {"t+3", "PTSX", "3240304"},
        {"T-1", "PTSX", "3240229"},
        {"T-1@14:00", "PTSX", "3240229.14"},
        {"NOW", "PTSX", "3240301.093015"},
        {"n", "PTSX", "3240301.093015"},
        {"NOW", "PTX", "3240301.093"}, // no seconds without S
        // month, day and year
        {"03/05/2024", "PTSX", "3240305"},
        {"3-5-2024", "PTSX", "3240305"},
        {"3/5/24", "PTSX", "3240305"},
        {"030524", "PTSX", "3240305"},
        {"1/1/50", "PTSX", "2500101"}, // more than 20 years ahead: the century before
        {"12/25", "PTSX", "3231225"},  // no year, to be in the past: last year's
        {"12/25", "TSX", "3241225"},
        {"02/15", "PTSX", "3240215"},
        {"jan 5", "PTSX", "3240105"},
        {"January 5, 2023", "PTSX", "3230105"},
        {"Mar 1 2024@noon", "PTSX", "3240301.12"},
        {"07-Jan-2024", "PTSX", "3240107"}, // as the date box shows a date
        {"7 JAN 2024", "PTSX", "3240107"},
        {"16-Dec-2023@09:30", "PTSX", "3231216.093"},
        // times
        {"T@1400", "PTSX", "3240301.14"},
        {"T@2PM", "PTSX", "3240301.14"},
        {"T@14:00:30", "PTSX", "3240301.14003"},
        {"T@MID", "PTSX", "3240301.24"},
        {"T@00:00", "PTSX", "3240229.24"}, // the start of a day is the day before's midnight
        {"T@12AM", "PTSX", "3240229.24"},
    };
    for (const Reading &r : readings) {
        // NOW and 12/25 occur under two sets of flags, so the text alone would not tell which row
        // failed.
        SCOPED_TRACE(std::string(r.text) + " " + r.flags);
        EXPECT_EQ(parseServerDate(QString::fromLatin1(r.text), QString::fromLatin1(r.flags), now),
                  QString::fromLatin1(r.fileMan));
    }
}

TEST(ServerDates, RefusesWhatItCannotReadWithMinusOne)
{
    // Besides dates missing from the calendar, the rows cover a month that fits both June and July
    // (JU), a time without a date, 24 hours with minutes, 13 with PM, and a time added to NOW.
    // Others fail by their flags: a time needs T, and seconds need S. The year 1699 would come out
    // as -1 after subtracting 1700.
    const Reading refused[] = {
        {"13/45/2024", "PTSX", ""}, {"2/30/2024", "PTSX", ""},   {"02/29/2023", "PTSX", ""},
        {"", "PTSX", ""},           {"hello", "PTSX", ""},       {"T+", "PTSX", ""},
        {"JU 5", "PTSX", ""},       {"MAX 5", "PTSX", ""},       {"T@", "PTSX", ""},
        {"@14:00", "PTSX", ""},     {"T@25:00", "PTSX", ""},     {"T@14:60", "PTSX", ""},
        {"T@24:01", "PTSX", ""},    {"T@13PM", "PTSX", ""},      {"NOW@14:00", "PTSX", ""},
        {"T@14:00", "PX", ""},      {"NOW", "PX", ""},           {"T@14:00:30", "PTX", ""},
        {"1/1/1699", "PTSX", ""},   {"T^1", "PTSX", ""},
    };
    for (const Reading &r : refused) {
        SCOPED_TRACE(std::string(r.text) + " " + r.flags);
        EXPECT_EQ(parseServerDate(QString::fromLatin1(r.text), QString::fromLatin1(r.flags), now), QStringLiteral("-1"));
    }
}

TEST(DateParserModule, AnswersTheTypedTextWithTheServersClock)
{
    LoopbackBrokerServer server;
    DateParserModule dates;
    // With the clock fixed at 1 March 2024 the replies can be written out: T+3 is 4 March,
    // 3240304.
    dates.setClock([] { return now; });
    server.installModule(dates);
    raw::Socket socket = raw::Socket::connectTo(server.port());
    // Parameter 1 is the typed text and parameter 2 the flags. Each entry holds the parameter
    // number, a subscript, empty for a plain value, and the value.
    const auto parse = [&](quint8 sequence, std::vector<raw::Entry> params) {
        return raw::split(socket.request(sequence, raw::rpcPayload("XANQMRPC STRTODAT", params)));
    };
    raw::Reply reply = parse(1, {{1, QByteArray(), "T+3"}, {2, QByteArray(), "PTSX"}});
    EXPECT_EQ(reply.code, 0);
    EXPECT_EQ(reply.data, "3240304");
    EXPECT_EQ(parse(2, {{1, QByteArray(), "13/45/2024"}, {2, QByteArray(), "PTSX"}}).data, "-1");
    EXPECT_EQ(parse(3, {}).data, "-1"); // nothing to read

    // An empty function puts the real clock back. The expected date is built by arithmetic: for 1
    // March 2024 it would be 324 * 10000 + 3 * 100 + 1 = 3240301.
    dates.setClock({});
    const QString today = QString::number((QDate::currentDate().year() - 1700) * 10000 + QDate::currentDate().month() * 100
                                          + QDate::currentDate().day());
    EXPECT_EQ(parse(4, {{1, QByteArray(), "T"}, {2, QByteArray(), "PTSX"}}).data, today.toLatin1());
}
