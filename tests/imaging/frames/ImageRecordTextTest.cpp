/*
 * Checks that a stored date and time number is shown with the hour and minute written in it, even
 * when that local time never existed. Two guards pin the time zone and the locale for the test,
 * since both shape the text and would otherwise come from the machine.
 */
#include "imaging/frames/ImageRecordText.h"

#include "testkit/LocaleGuard.h"

#include <QByteArray>
#include <QLocale>

#include <gtest/gtest.h>

#include <ctime>

using namespace zvImaging70;

namespace {

// A time zone for the C library (and so Qt's local time) for the guard's lifetime.
class TimeZoneGuard
{
public:
    // TZ is read before the body overwrites it; the flag tells an unset variable from one set to
    // an empty text.
    explicit TimeZoneGuard(const char *zone) : m_saved(qgetenv("TZ")), m_wasSet(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneGuard()
    {
        if (m_wasSet)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }
    TimeZoneGuard(const TimeZoneGuard &) = delete;
    TimeZoneGuard &operator=(const TimeZoneGuard &) = delete;

private:
    QByteArray m_saved;
    bool m_wasSet;
};

} // namespace

TEST(ImageRecordText, AStoredTimeShowsAsWrittenInsideADaylightSavingGap)
{
    const zv::testkit::LocaleGuard locale(QLocale(QLocale::English, QLocale::UnitedStates));
    // New York's clocks went from 2:00 to 3:00 on the night of 10 March 2024.
    const TimeZoneGuard zone("America/New_York");
    // 324 counts years from 1700, and the fraction drops its trailing zeros: .023 is 0230, so
    // 2:30.
    const struct
    {
        const char *name;
        const char *stored;
        const char *shown;
    } rows[] = {
        {"in the gap", "3240310.023", "3/10/24 2:30 AM"},
        {"before it", "3240310.0130", "3/10/24 1:30 AM"},
        {"after it", "3240310.0345", "3/10/24 3:45 AM"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        bool ok = false;
        EXPECT_EQ(FMDateTimeText(QString::fromLatin1(row.stored), &ok), QString::fromUtf8(row.shown));
        EXPECT_TRUE(ok);
    }
    // Starts true, so that only the call can have cleared it.
    bool ok = true;
    EXPECT_EQ(FMDateTimeText(QStringLiteral("not a date"), &ok), QString());
    EXPECT_FALSE(ok);
}
