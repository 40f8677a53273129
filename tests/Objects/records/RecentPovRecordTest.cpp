/*
 * Checks the split of one line into fields by position and of a whole reply into records by CR LF,
 * with an error reply giving no records.
 */
#include "Objects/shared/records/RecentPovRecord.h"

#include <gtest/gtest.h>

using modShared::RecentPovRecord;

TEST(RecentPovRecord, NamesEveryPieceItReads)
{
    // The marks x, y and z sit at pieces 2, 10 and 12, which no field checked here takes, so
    // onsetDate must come from piece 11.
    const RecentPovRecord r = RecentPovRecord::fromLine(
        QStringLiteral("03/01/2024^x^MAIN CLINIC^250.00^DIABETES MELLITUS^Diabetes, diet^61^5001^77^y^02/01/2020^z"));
    EXPECT_EQ(r.visitDate, "03/01/2024");
    EXPECT_EQ(r.facility, "MAIN CLINIC");
    EXPECT_EQ(r.icdCode, "250.00");
    EXPECT_EQ(r.icdName, "DIABETES MELLITUS");
    EXPECT_EQ(r.narrative, "Diabetes, diet");
    EXPECT_EQ(r.povIen, "61");
    EXPECT_EQ(r.visitIen, "5001");
    EXPECT_EQ(r.icdIen, "77");
    EXPECT_EQ(r.onsetDate, "02/01/2020");
}

TEST(RecentPovRecord, ShortLinesAndAnUnclosedLastLine)
{
    // A short record leaves the rest empty; the text after the last CR LF is no record.
    const auto records = RecentPovRecord::fromReply(QStringLiteral("03/01/2024^^CLINIC\r\n^^^^^^62\r\n04/01/2024^^^^^^63"));
    // A wrong count ends the test here, before records[1] could be indexed out of range.
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].facility, "CLINIC");
    EXPECT_EQ(records[0].povIen, "");
    EXPECT_EQ(records[1].povIen, "62");
    EXPECT_TRUE(RecentPovRecord::fromReply(QStringLiteral("-1^No patient\r\n")).isEmpty());
}
