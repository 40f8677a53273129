/*
 * Checks the orderings used for M data and for displayed columns. MCompare takes comma-separated
 * lists and compares them value by value in M order: empty, then canonic numbers, then strings by
 * character. SmartCompare instead reads text as a user sees it, as numbers, dates or case-blind
 * words, with IsNumber following the locale's separators. Both are run in the two directions,
 * because a comparison that is not antisymmetric would break sorting.
 */
#include "common/mstrings/Compare.h"

#include "platform/Error.h"
#include "testkit/LocaleGuard.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>

using namespace zv;
using namespace Qt::StringLiterals;

namespace {

using zv::testkit::LocaleGuard;

// Reduces a result to -1, 0 or 1, so that a comparison is held only to its sign and not to a
// particular size.
int sign(int v)
{
    return (v > 0) - (v < 0);
}

} // namespace

TEST(Compare, CompareResultAndCompareInt)
{
    // The first flag means equal and overrides the second, which means less; with neither set the
    // result is 1.
    EXPECT_EQ(CompareResult(true, true), 0);
    EXPECT_EQ(CompareResult(false, true), -1);
    EXPECT_EQ(CompareResult(false, false), 1);
    EXPECT_EQ(CompareInt(2, 10), -1);
    EXPECT_EQ(CompareInt(10, 2), 1);
    EXPECT_EQ(CompareInt(-4, -4), 0);
}

TEST(Compare, MCompareFollowsMCollation)
{
    struct Row
    {
        const char *name;
        QString a;
        QString b;
        int expected;
    };
    // Only a number in canonic form counts as one. "1.50" is a string because of its trailing
    // zero, so it follows "2" although its value is smaller. Quotes do not change the kind of a
    // value: "9" still comes before "10" by value when both are quoted.
    const Row rows[] = {
        {"numbers by value", u"2"_s, u"10"_s, -1},
        {"negative numbers", u"-3"_s, u"-.5"_s, -1},
        {"fraction below one", u".5"_s, u"1"_s, -1},
        {"number before string", u"10"_s, u"A"_s, -1},
        {"empty before zero", u""_s, u"0"_s, -1},
        {"quoted empty before zero", u"\"\""_s, u"0"_s, -1},
        {"canonic number before its non-canonic text", u"7"_s, u"007"_s, -1},
        {"0.5 is a string", u".6"_s, u"0.5"_s, -1},
        {"trailing zero is a string", u"2"_s, u"1.50"_s, -1},
        {"trailing point is a string", u"9"_s, u"5."_s, -1},
        {"-0 is a string", u"1"_s, u"-0"_s, -1},
        {"exponent is a string", u"2"_s, u"1E5"_s, -1},
        {"plus sign is a string", u"2"_s, u"+1"_s, -1},
        {"strings by character", u"\"A\""_s, u"\"B\""_s, -1},
        {"upper case before lower case", u"\"B\""_s, u"\"a\""_s, -1},
        {"quoted and unquoted number alike", u"\"1\""_s, u"1"_s, 0},
        {"equal lists", u"\"A\",2"_s, u"A,2"_s, 0},
        {"prefix list first, number follows", u"1"_s, u"1,2"_s, -1},
        {"prefix list first, string follows", u"1"_s, u"1,\"A\""_s, -1},
        {"second value decides", u"\"x\",2"_s, u"\"x\",10"_s, -1},
        {"doubled quotes", u"\"a\"\"b\""_s, u"\"a\"\"c\""_s, -1},
        {"doubled quote against plain", u"\"a\"\"\""_s, u"\"a\""_s, 1},
        {"comma inside quotes", u"\"SMITH,JOHN\""_s, u"\"SMITH,JOHNNY\""_s, -1},
        {"unterminated quote runs to the end", u"\"abc"_s, u"\"abd\""_s, -1},
        {"blanks before a value skipped", u"  5"_s, u"5"_s, 0},
        {"unquoted strings by character", u"ABC"_s, u"ABD"_s, -1},
        {"a blank ends an unquoted value", u"AB C"_s, u"AB D"_s, 0},
        {"a blank inside quotes is a character", u"\"A B\""_s, u"\"A C\""_s, -1},
        {"quoted numbers by value", u"\"9\""_s, u"\"10\""_s, -1},
        {"first difference past eight characters", u"\"ABCDEFGHIJ\""_s, u"\"ABCDEFGHIK\""_s, -1},
        {"longer value after a common prefix", u"\"SMITH,JOHNATHAN\""_s, u"\"SMITH,JOHN\",1"_s, 1},
        {"both empty", u""_s, u""_s, 0},
        // A point may begin a canonic number: .5 is a number, ./x a string after it.
        {"point begins a number", u".5"_s, u"./x"_s, -1},
        {"point begins a quoted number", u"\".5\""_s, u"\"./x\""_s, -1},
        {"minus point begins a number", u"-.5"_s, u"-./x"_s, -1},
        // A quoted value that ends where the other goes on comes first, whatever character follows.
        {"a quoted value ends before a longer one", u"\"a!\""_s, u"\"a\""_s, 1},
        {"a quoted value ends before a longer one, then a list", u"\"a!\",1"_s, u"\"a\",2"_s, 1},
        {"an unquoted value ends before a longer one", u"a!"_s, u"a"_s, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MCompare(row.a, row.b), row.expected);
        // Swapping the arguments must flip the sign; rows expecting 0 stay 0.
        EXPECT_EQ(MCompare(row.b, row.a), -row.expected);
    }
}

// The list starts fully reversed, so the sort has to rebuild the order. It also shows the kinds
// side by side: 10 is the last number, then "007" and "1.50" as strings, and "A" alone before the
// list that continues it.
TEST(Compare, MCompareSortsEmptyNumbersThenStrings)
{
    const QStringList expected{u""_s, u"-3"_s, u"-.5"_s, u"0"_s, u".5"_s, u"2"_s, u"10"_s,
                               u"007"_s, u"1.50"_s, u"\"A\""_s, u"\"A\",1"_s, u"\"B\""_s, u"\"a\""_s};
    QStringList list = expected;
    std::reverse(list.begin(), list.end());
    std::sort(list.begin(), list.end(), [](const QString &x, const QString &y) { return MCompare(x, y) < 0; });
    EXPECT_EQ(list, expected);
}

// Lines are counted from zero and compared by value, 10 against 2. Index 2 is one past the end and
// must throw rather than read outside the list.
TEST(Compare, MCompareOfListLines)
{
    const QStringList list{u"10"_s, u"2"_s};
    EXPECT_EQ(MCompare(list, 0, 1), 1);
    EXPECT_EQ(MCompare(list, 1, 0), -1);
    EXPECT_THROW(MCompare(list, 0, 2), Error);
}

// The first checks rely on a default locale with comma grouping and a decimal point. Under German
// the two signs trade places, so "1.234,5" gives the same 1234.5.
TEST(Compare, IsNumberFollowsTheLocaleSeparators)
{
    long double v = 0;
    EXPECT_TRUE(IsNumber(u"1,234.5", v));
    EXPECT_DOUBLE_EQ(double(v), 1234.5);
    EXPECT_TRUE(IsNumber(u"-12", v));
    EXPECT_DOUBLE_EQ(double(v), -12);
    EXPECT_FALSE(IsNumber(u"abc", v));
    EXPECT_FALSE(IsNumber(u"", v));
    EXPECT_FALSE(IsNumber(u"1.2.3", v));

    LocaleGuard german{QLocale(QLocale::German, QLocale::Germany)};
    EXPECT_TRUE(IsNumber(u"1.234,5", v));
    EXPECT_DOUBLE_EQ(double(v), 1234.5);
}

// Several rows would come out the other way as plain text: "9" after "10", "15-Feb-2019" after
// "01-Jan-2020", and "apple" after "Banana" by character code. They pass only if the value behind
// the text is compared.
TEST(Compare, SmartCompareOrdersDisplayedColumns)
{
    struct Row
    {
        const char *name;
        QString a;
        QString b;
        int expected;
    };
    const Row rows[] = {
        {"equal ignoring case", u"abc"_s, u"ABC"_s, 0},
        {"numbers by value", u"9"_s, u"10"_s, -1},
        {"numbers with thousands separators", u"1,234.5"_s, u"999"_s, 1},
        {"dates by date", u"15-Feb-2019"_s, u"01-Jan-2020"_s, -1},
        {"dates with times", u"15-Jan-2024 14:30"_s, u"15-Jan-2024 09:00"_s, 1},
        {"empty first", u""_s, u"a"_s, -1},
        {"text case-blind", u"apple"_s, u"Banana"_s, -1},
        {"number against word", u"10"_s, u"ten"_s, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Only the sign is checked here, whereas MCompare above is held to exactly -1, 0 or 1.
        EXPECT_EQ(sign(SmartCompare(row.a, row.b)), row.expected);
        EXPECT_EQ(sign(SmartCompare(row.b, row.a)), -row.expected);
    }
}
