/*
 * Checks how a caret-delimited reply line becomes a fixed row of display columns, how a whole
 * reply splits into such records, and which filter index a service number leads to. The expected
 * values are written out in full, so a change in piece or column order shows here.
 */
#include "Objects/tavProceduresViewer/HistoricalServiceRecord.h"
#include "Objects/tavProceduresViewer/HistoricalTypeIndex.h"

#include <gtest/gtest.h>

using KepTavProceduresViewer::HistoricalServiceRecord;

TEST(HistoricalServiceRecord, ReadsItsFifteenColumnsFromTheLine)
{
    // Columns do not follow the order of the pieces: the clinic is piece 3 but column 4. Clinic
    // and service name change to title case, "1~SIGNIFICANT SERVICE" keeps the part after the
    // tilde, and piece 11, 7001, is the key.
    const HistoricalServiceRecord r = HistoricalServiceRecord::fromLine(
        QStringLiteral("05/02/2023^x^MAIN CLINIC^99213^OFFICE VISIT EST^^DIABETES^Y^1~SIGNIFICANT SERVICE^2~TWO^7001^301^99213^"
                       "1^DOCTOR,ONE^^^1^V CPT"));
    EXPECT_EQ(r.columns, (QStringList{"05/02/2023", "99213", "Office Visit Est", "Main Clinic", "1", "DIABETES", "Y",
                                      "SIGNIFICANT SERVICE", "TWO", "", "7001", "301", "99213", "V CPT", "1"}));
    EXPECT_EQ(r.key(), "7001");
    EXPECT_TRUE(r.isLocked());
    EXPECT_FALSE(r.isIcdProcedure());
    // A narrative shows as sent.
    EXPECT_EQ(HistoricalServiceRecord::fromLine(QStringLiteral("^^^45.23^COLON^my NARRATIVE")).columns[2], "my NARRATIVE");
    EXPECT_TRUE(HistoricalServiceRecord::fromLine(QStringLiteral("^^^45.23")).isIcdProcedure());
    // A short line gives empty pieces.
    const HistoricalServiceRecord shortOne = HistoricalServiceRecord::fromLine(QStringLiteral("01/01/2020"));
    EXPECT_EQ(shortOne.columns.size(), HistoricalServiceRecord::ColumnCount);
    // Joined without a separator, the columns equal the date only if the others are all empty.
    EXPECT_EQ(shortOne.columns.join(QString()), "01/01/2020");
}

// The closing CR LF does not start a third record.
TEST(HistoricalServiceRecord, AReplyHoldsItsLinesAndAnErrorNone)
{
    EXPECT_EQ(HistoricalServiceRecord::fromReply(QStringLiteral("a^^^1\r\nb^^^2\r\n")).size(), 2);
    EXPECT_TRUE(HistoricalServiceRecord::fromReply(QStringLiteral("-1^Patient not found\r\n")).isEmpty());
    EXPECT_TRUE(HistoricalServiceRecord::fromReply(QString()).isEmpty());
}

TEST(HistoricalTypeIndex, TheFilterOfASavedServiceFollowsItsNumber)
{
    using KepTavProceduresViewer::HistoricalTypeIndex;
    EXPECT_EQ(HistoricalTypeIndex(71020), 3);  // Radiology
    EXPECT_EQ(HistoricalTypeIndex(85025), 4);  // Laboratory
    EXPECT_EQ(HistoricalTypeIndex(99213), 0);  // Surgical
    EXPECT_EQ(HistoricalTypeIndex(100123), 6); // Miscellaneous
    // These numbers test the edges of the ranges: 69999 is still 0 and 70000 already 3, while
    // 100000 is the first to give 6.
    EXPECT_EQ(HistoricalTypeIndex(69999), 0);
    EXPECT_EQ(HistoricalTypeIndex(70000), 3);
    EXPECT_EQ(HistoricalTypeIndex(79999), 3);
    EXPECT_EQ(HistoricalTypeIndex(89999), 4);
    EXPECT_EQ(HistoricalTypeIndex(90000), 0);
    EXPECT_EQ(HistoricalTypeIndex(99999), 0);
    EXPECT_EQ(HistoricalTypeIndex(100000), 6);
    EXPECT_EQ(KepTavProceduresViewer::HistoricalTypeText(7), "All");
}
