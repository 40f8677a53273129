/*
 * Pins the three helpers behind a quick save: which text counts as a number, how one length is
 * divided over several topics, and how the caret-separated argument is built.
 */
#include "Objects/tavPatientED/QuickSave.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace KepTavPatientED;

TEST(QuickSave, OnlyPlainDecimalsAreNumbers)
{
    struct Case
    {
        const char *text;
        bool number;
    } cases[] = {{"15", true},   {" 1.5 ", true}, {".5", true},  {"-5", true},  {"7.", true},
                 {"1e2", false}, {"$5", false},   {"1,000", false}, {"", false}, {"abc", false},
                 {"1.2.3", false}, {"0x10", false}, {"5 min", false}};
    for (const Case &row : cases)
        EXPECT_EQ(IsPlainNumber(QString::fromLatin1(row.text)), row.number) << row.text;
}

TEST(QuickSave, TheLengthIsSharedInWholeMinutes)
{
    struct Case
    {
        const char *text;
        int topics;
        const char *share;
    } cases[] = {
        {"25", 4, "6"}, {"25", 3, "8"}, {"2.5", 1, "2"}, {"3.5", 1, "4"}, {"10", 1, "10"}, {"abc", 3, ""}, {"1e2", 2, ""},
    };
    // The share is rounded half to even: 2.5 gives 2 and 3.5 gives 4, while 25 over 4 is 6.25 and
    // gives 6.
    for (const Case &row : cases)
        EXPECT_EQ(QuickSaveLength(QString::fromLatin1(row.text), row.topics), QString::fromLatin1(row.share)) << row.text;
    // Half of 40000 is only 20000, yet the call throws: the whole length is range-checked, not
    // just the share.
    EXPECT_THROW(QuickSaveLength(QStringLiteral("40000"), 2), std::overflow_error);
    EXPECT_THROW(QuickSaveLength(QStringLiteral("25"), 0), std::invalid_argument);
}

TEST(QuickSave, TheArgumentHoldsSevenOrEightFields)
{
    const QString length = QStringLiteral("8");
    EXPECT_EQ(QuickSaveArgument(QStringLiteral("11"), 7, 456, 9, QStringLiteral("3"), QStringLiteral("G"), &length),
              QStringLiteral("^11^7^456^9^3^G^8"));
    EXPECT_EQ(QuickSaveArgument(QStringLiteral("11"), 7, 456, 9, QString(), QStringLiteral("I"), nullptr),
              QStringLiteral("^11^7^456^9^^I"));
    // A null string behind a valid pointer still writes the last field, so the text ends in a
    // caret; only a null pointer leaves it out.
    const QString none;
    EXPECT_EQ(QuickSaveArgument(QStringLiteral("11"), 7, 456, 9, QStringLiteral("3"), QStringLiteral("I"), &none),
              QStringLiteral("^11^7^456^9^3^I^"));
}
