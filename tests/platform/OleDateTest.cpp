/*
 * Checks the conversion between OLE dates and date-times, both ways, and how date variants read
 * and write text. The whole part counts days from 30 December 1899, and the fraction is the time
 * of day, running forward even for negative numbers.
 */
#include "platform/com/OleDate.h"
#include "platform/com/Variant.h"

#include <gtest/gtest.h>

using zv::com::fromOleDate;
using zv::com::toOleDate;

TEST(OleDate, CountsDaysFromTheEpochWithTheTimeRunningForward)
{
    struct Row
    {
        const char *name;
        double ole;
        QDateTime dateTime;
    };
    // For -1.25 the day is one before the epoch, 29 December, and 0.25 of a day is 06:00, not
    // 18:00 of the day before.
    const Row rows[] = {
        {"epoch", 0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {"noon two days later", 2.5, QDateTime(QDate(1900, 1, 1), QTime(12, 0))},
        {"before the epoch", -1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))},
        {"a visit", 39411.6041666667, QDateTime(QDate(2007, 11, 25), QTime(14, 30))},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(fromOleDate(row.ole), row.dateTime);
        EXPECT_NEAR(toOleDate(row.dateTime), row.ole, 1e-9);
    }
}

TEST(OleDate, RoundsToTheMillisecondWithoutLosingADay)
{
    // The fraction falls under a thousandth of a millisecond short of midnight, so rounding has to
    // carry into the next day. For -1.99999999999 that leads from 29 to 30 December.
    EXPECT_EQ(fromOleDate(0.99999999999), QDateTime(QDate(1899, 12, 31), QTime(0, 0)));
    EXPECT_EQ(fromOleDate(-1.99999999999), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
}

TEST(OleDate, DateVariantsConvertToText)
{
    EXPECT_EQ(zv::com::Variant::fromDate(2.5).toString(), QStringLiteral("1900-01-01 12:00:00"));
    // A whole number is midnight, and its text leaves out the time.
    EXPECT_EQ(zv::com::Variant::fromDate(2).toString(), QStringLiteral("1900-01-01"));
    EXPECT_DOUBLE_EQ(zv::com::Variant("1900-01-01T12:00:00").toDate(), 2.5);
}
