/*
 * Checks the text rules behind a volume and an event date: stepping by 0.05, telling a number from
 * other text, and turning a full or partial date into a FileMan date and the days it spans. The
 * functions are called directly with strings, table row by row. The volume tests run with a comma
 * locale as the default, so a result with a dot shows that the locale plays no part.
 */
#include "Objects/vaccination/EventDate.h"
#include "Objects/vaccination/VolumeText.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace zvVaccination;

namespace {

// A locale whose decimal point is a comma, for the length of a test.
class CommaLocale
{
public:
    CommaLocale() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~CommaLocale() { QLocale::setDefault(m_saved); }

private:
    // Initialised before the constructor body, so it still holds the former default that the
    // destructor puts back.
    QLocale m_saved;
};

} // namespace

TEST(VolumeText, StepsByFiveHundredthsUpToFive)
{
    CommaLocale locale;
    struct Row
    {
        const char *from;
        const char *up;
        const char *down;
    };
    // A step past 5 leaves the number alone, so 4.98 stays, and a step down to 0 gives an empty
    // text.
    const Row rows[] = {
        {"", "0.05", ""},
        {"0.05", "0.1", ""},
        {"0.1", "0.15", "0.05"},
        {"0.15", "0.2", "0.1"},
        {"4.95", "5", "4.9"},
        {"4.98", "4.98", "4.93"},
        {"5", "5", "4.95"},
        {"1.5ml", "1.55", "1.45"}, // the number at the start counts
        {"abc", "0.05", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.from);
        EXPECT_EQ(VolumeUp(QString::fromLatin1(row.from)), QString::fromLatin1(row.up));
        EXPECT_EQ(VolumeDown(QString::fromLatin1(row.from)), QString::fromLatin1(row.down));
    }
}

TEST(VolumeText, KnowsANumber)
{
    CommaLocale locale;
    EXPECT_TRUE(IsVolumeNumber(QStringLiteral("0.5")));
    EXPECT_TRUE(IsVolumeNumber(QStringLiteral(" 2 ")));
    EXPECT_TRUE(IsVolumeNumber(QStringLiteral(".5")));
    EXPECT_FALSE(IsVolumeNumber(QString()));
    EXPECT_FALSE(IsVolumeNumber(QStringLiteral(".")));
    EXPECT_FALSE(IsVolumeNumber(QStringLiteral("0,5")));
    EXPECT_FALSE(IsVolumeNumber(QStringLiteral("1.2.3")));
}

TEST(EventDate, GivesFileManDatesOfFullAndPartialDates)
{
    struct Row
    {
        const char *text;
        const char *fileman;
        QDate first;
        QDate last;
    };
    // 2024 - 1700 = 324 begins the FileMan date; an absent month or day is 00.
    const Row rows[] = {
        {"03/15/2024", "3240315", QDate(2024, 3, 15), QDate(2024, 3, 15)},
        {"05/2024", "3240500", QDate(2024, 5, 1), QDate(2024, 5, 31)},
        {"2/2024", "3240200", QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {"2024", "3240000", QDate(2024, 1, 1), QDate(2024, 12, 31)},
        {"", "", QDate(), QDate()},
        {"13/2024", "", QDate(), QDate()},
        {"02/30/2024", "", QDate(), QDate()},
        {"yesterday", "", QDate(), QDate()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(EventDateToFMDate(QString::fromLatin1(row.text)), QString::fromLatin1(row.fileman));
        EXPECT_EQ(EventDateFirstDay(QString::fromLatin1(row.text)), row.first);
        EXPECT_EQ(EventDateLastDay(QString::fromLatin1(row.text)), row.last);
    }
}
