/*
 * Checks how one caret-delimited super-bill item line is split by position into named fields, with
 * the raw line kept beside them, and how a truncated line reads.
 */
#include "Objects/shared/records/SuperBillItemRecord.h"

#include <gtest/gtest.h>

using modShared::SuperBillItemRecord;

TEST(SuperBillItemRecord, NamesEveryPieceItReadsAndKeepsTheLine)
{
    // The tenth piece, "x", matches no checked field, so the description must come from the
    // eleventh.
    const QString line = QStringLiteral("4455^99213^OFFICE VISIT^Follow-up^17^7001^45.00^2^88^x^OFFICE OR OTHER OUTPATIENT VISIT");
    const SuperBillItemRecord r = SuperBillItemRecord::fromLine(line);
    EXPECT_EQ(r.line, line);
    EXPECT_EQ(r.cptIen, "4455");
    EXPECT_EQ(r.cptCode, "99213");
    EXPECT_EQ(r.cptName, "OFFICE VISIT");
    EXPECT_EQ(r.itemName, "Follow-up");
    EXPECT_EQ(r.frequency, "17");
    EXPECT_EQ(r.visitEntryIen, "7001");
    EXPECT_EQ(r.unitCharge, "45.00");
    EXPECT_EQ(r.frequencyRank, "2");
    EXPECT_EQ(r.itemIen, "88");
    EXPECT_EQ(r.description, "OFFICE OR OTHER OUTPATIENT VISIT");
    EXPECT_TRUE(r.isOnVisit());
}

TEST(SuperBillItemRecord, AShortLineIsNotOnTheVisit)
{
    // In the second line the sixth piece, visitEntryIen, exists but is empty, and that must count
    // as off the visit just as a missing piece does.
    for (const char *line : {"4455^99213^OFFICE VISIT", "4455^99213^OFFICE VISIT^^^", ""}) {
        SCOPED_TRACE(line);
        const SuperBillItemRecord r = SuperBillItemRecord::fromLine(QString::fromLatin1(line));
        EXPECT_EQ(r.line, QString::fromLatin1(line));
        EXPECT_FALSE(r.isOnVisit());
        EXPECT_TRUE(r.itemIen.isEmpty());
        EXPECT_TRUE(r.description.isEmpty());
    }
}
