/*
 * Checks the helpers that turn super-bill data into groups, texts and numbers, through tables of
 * inputs and expected results. The functions are called directly, with no server or window.
 */
#include "Objects/tavItems/SuperBillText.h"

#include <gtest/gtest.h>

using namespace KepTavItems;

TEST(SuperBillText, AgeGroupsStartAtTheirBirthday)
{
    // Below 13 the sex makes no difference: under 3 is group 1, from 3 to 12 is group 2. From 13
    // on each age band has an odd group for a capital M and an even one for anything else, so 40
    // with F, U or a small m gives 6.
    struct Row
    {
        double age;
        const char *sex;
        int group;
    } rows[] = {
        {0, "M", 1},        {2.99, "F", 1},    {3, "M", 2},      {3, "F", 2},      {12.9, "M", 2},
        {13, "M", 3},       {13, "F", 4},      {17.99, "M", 3},  {18, "M", 5},     {18, "F", 6},
        {64.5, "F", 6},     {65, "M", 7},      {65, "F", 8},     {90, "", 8},      {40, "m", 6},
        {40, "U", 6},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.age) + " " + row.sex);
        EXPECT_EQ(AgeSexGroup(row.age, QString::fromLatin1(row.sex)), row.group);
    }
}

TEST(SuperBillText, EntryTextsFollowTheDisplayOptions)
{
    const QString full = QStringLiteral("51^99213^OFFICE VISIT^Established patient^4^^^2^301^^Office or other outpatient visit");
    const QString bare = QStringLiteral("52^99214^OFFICE VISIT 25^^4^^^1^302^^");
    // The code is piece 2, the narrative 4, the rank 8 and the description 11. Piece 3, the short
    // name, steps in when the wanted text is empty. Pieces a short record lacks count as empty,
    // which leaves bare separators.
    struct Row
    {
        const char *name;
        QString record;
        bool description, code, rank;
        QString text;
    } rows[] = {
        {"name", full, false, false, false, QStringLiteral("Established patient")},
        {"description", full, true, false, false, QStringLiteral("Office or other outpatient visit")},
        {"code", full, false, true, false, QStringLiteral("99213 - Established patient")},
        {"rank and code", full, false, true, true, QStringLiteral("2: 99213 - Established patient")},
        {"rank only", full, false, false, true, QStringLiteral("2: Established patient")},
        {"short name when both are empty", bare, true, false, false, QStringLiteral("OFFICE VISIT 25")},
        {"short name for an unnamed item", bare, false, true, false, QStringLiteral("99214 - OFFICE VISIT 25")},
        {"a short record", QStringLiteral("53^99215"), false, true, true, QStringLiteral(": 99215 - ")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ItemText(row.record, row.description, row.code, row.rank), row.text);
    }
}

TEST(SuperBillText, ColumnCountsAreHeldWithinOneToNine)
{
    // Text without a leading number counts as 0 and is raised to 1.
    struct Row
    {
        const char *value;
        int columns;
    } rows[] = {{"0", 1}, {"12", 9}, {"x", 1}, {"", 1}, {"2", 2}, {"9", 9}, {"3abc", 3}, {"-4", 1}, {"99999999", 9}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(ColumnCountOf(QString::fromLatin1(row.value)), row.columns);
    }
}

TEST(SuperBillText, NumericValueReadsTheLeadingNumber)
{
    EXPECT_EQ(NumericValue(QStringLiteral("51")), 51);
    EXPECT_EQ(NumericValue(QStringLiteral(" 51^x")), 51);
    // An unfinished exponent is dropped and the number before it kept.
    EXPECT_EQ(NumericValue(QStringLiteral("2.5e")), 2.5);
    EXPECT_EQ(NumericValue(QStringLiteral("-7")), -7);
    EXPECT_EQ(NumericValue(QString()), 0);
    EXPECT_EQ(NumericValue(QStringLiteral("abc")), 0);
}
