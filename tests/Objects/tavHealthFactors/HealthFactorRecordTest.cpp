/*
 * Parses replies made of "^"-separated pieces and checks that they land in display order, with
 * names in mixed case and missing pieces left empty.
 */
#include "Objects/tavHealthFactors/HealthFactorRecord.h"

#include <gtest/gtest.h>

using KepTavHealthFactors::HealthFactorRecord;

TEST(HealthFactorRecord, ReadsItsTenColumnsAndShortLinesGiveEmptyPieces)
{
    const HealthFactorRecord r =
        HealthFactorRecord::fromLine(QStringLiteral("TOBACCO^CURRENT SMOKER^05/02/2023^HEAVY/SEVERE^2^301^4001^401^one pack a day^1"));
    // The date, piece three, comes first; the key "4001" is piece seven and column six from zero.
    EXPECT_EQ(r.columns, (QStringList{"05/02/2023", "Current Smoker", "Tobacco", "2", "Heavy/Severe", "301", "4001", "401",
                                      "one pack a day", "1"}));
    EXPECT_EQ(r.key(), "4001");
    EXPECT_TRUE(r.isLocked());
    const HealthFactorRecord shortOne = HealthFactorRecord::fromLine(QStringLiteral("ALCOHOL"));
    EXPECT_EQ(shortOne.columns.size(), HealthFactorRecord::ColumnCount);
    // Joined, the nine missing columns add nothing.
    EXPECT_EQ(shortOne.columns.join(QString()), "Alcohol");
    EXPECT_FALSE(shortOne.isLocked());
    EXPECT_EQ(HealthFactorRecord::fromReply(QStringLiteral("a^b\r\nc^d\r\n")).size(), 2);
    EXPECT_TRUE(HealthFactorRecord::fromReply(QStringLiteral("-1^No patient\r\n")).isEmpty());
}
