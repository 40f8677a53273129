#include "components/zvActiveForms/ShownDate.h"
#include "testkit/LocaleGuard.h"

#include <gtest/gtest.h>

TEST(ShownDate, KeysDatesAsTheViewsShowThemAndNothingElse)
{
    const zv::testkit::LocaleGuard locale(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct
    {
        const char *text;
        const char *key;
    } rows[] = {
        {"05-Jan-2004", "200401050000"},
        {"31-Dec-1999 23:59", "199912312359"},
        {"05-jan-2004", "200401050000"}, // month without case
        {"30-Feb-2004", ""},             // no such day
        {"5-Jan-2004", ""},
        {"05-Jan-04", ""},
        {"05-Jan-2004 9:30", ""},
        {"05-Foo-2004", ""},
        {"DUE NOW", ""},
        {"", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(zvActiveForms::ShownDateKey(QString::fromLatin1(row.text)), QString::fromLatin1(row.key));
    }
}
