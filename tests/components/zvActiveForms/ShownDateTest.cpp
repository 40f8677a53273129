/*
 * Checks how a date text shown in a view becomes a sortable number, yyyyMMddhhmm, and that other
 * texts give -1. "31-Dec-1999 23:59" becomes 199912312359, and a date without a time ends in 0000.
 */
#include "components/zvActiveForms/ShownDate.h"
#include "testkit/LocaleGuard.h"

#include <gtest/gtest.h>

TEST(ShownDate, KeysDatesAsTheViewsShowThemAndNothingElse)
{
    // Set before months is made, since that one is given no locale of its own.
    const zv::testkit::LocaleGuard locale(QLocale(QLocale::English, QLocale::UnitedStates));
    const zvActiveForms::ShownMonths months;
    const struct
    {
        const char *text;
        qint64 key;
    } rows[] = {
        {"05-Jan-2004", 200401050000},
        {"31-Dec-1999 23:59", 199912312359},
        {"05-jan-2004", 200401050000}, // month without case
        {"30-Feb-2004", -1},           // no such day
        {"5-Jan-2004", -1},
        {"05-Jan-04", -1},
        {"05-Jan-2004 9:30", -1},
        {"05-Jan-2004 09:3x", -1},
        {"05-Jan-20x4", -1},
        {"05-Foo-2004", -1},
        {"DUE NOW", -1},
        {"", -1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(zvActiveForms::ShownDateKey(QString::fromLatin1(row.text), months), row.key);
    }
}

TEST(ShownDate, ReadsTheMonthsOfTheLanguageItWasMadeFor)
{
    const zvActiveForms::ShownMonths german(QLocale(QLocale::German, QLocale::Germany));
    // Asked from the locale itself, because the short name's spelling belongs to Qt's locale data.
    const QString march = QLocale(QLocale::German, QLocale::Germany).monthName(3, QLocale::ShortFormat);
    EXPECT_EQ(german.month(march), 3);
    EXPECT_EQ(zvActiveForms::ShownDateKey(QStringLiteral("01-%1-2020").arg(march), german), 202003010000);
    EXPECT_EQ(zvActiveForms::ShownDateKey(QStringLiteral("01-Mar-2020"), zvActiveForms::ShownMonths(QLocale::c())),
              202003010000);
}
