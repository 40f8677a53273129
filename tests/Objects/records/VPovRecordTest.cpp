/*
 * Checks that a diagnosis line of twenty caret pieces is read into the right fields, using
 * distinct values so that a shifted position fails.
 */
#include "Objects/shared/records/VPovRecord.h"

#include <gtest/gtest.h>

using modShared::VPovRecord;

TEST(VPovRecord, NamesEveryPieceItReads)
{
    // Pieces 2 to 4 ("a", "b", "c") match no checked field, so the code is piece 5. The tilde is
    // not a separator here: "FALL~E880" stays whole in injuryCause.
    const VPovRecord r = VPovRecord::fromLine(QStringLiteral(
        "31^a^b^c^250.00^DIABETES MELLITUS^Diabetes, controlled^CONFIRMED^01/01/2020^II^FIRST VISIT^"
        "ACCIDENT^02/02/2024^FALL~E880^HOME~H^PRIMARY^77^DOCTOR,ONE^5001^1"));
    EXPECT_EQ(r.vpovIen, "31");
    EXPECT_EQ(r.icdCode, "250.00");
    EXPECT_EQ(r.icdName, "DIABETES MELLITUS");
    EXPECT_EQ(r.narrative, "Diabetes, controlled");
    EXPECT_EQ(r.modifier, "CONFIRMED");
    EXPECT_EQ(r.onsetDate, "01/01/2020");
    EXPECT_EQ(r.stage, "II");
    EXPECT_EQ(r.visitKind, "FIRST VISIT");
    EXPECT_EQ(r.cause, "ACCIDENT");
    EXPECT_EQ(r.injuryDate, "02/02/2024");
    EXPECT_EQ(r.injuryCause, "FALL~E880");
    EXPECT_EQ(r.injuryPlace, "HOME~H");
    EXPECT_EQ(r.priority, "PRIMARY");
    EXPECT_EQ(r.icdIen, "77");
    EXPECT_EQ(r.provider, "DOCTOR,ONE");
    EXPECT_EQ(r.visitIen, "5001");
    EXPECT_EQ(r.visitLocked, "1");
}
