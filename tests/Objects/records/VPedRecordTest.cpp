/*
 * Checks the positional reading of a patient education line, first with all its pieces present and
 * then cut short. The first test gives the checked pieces distinct values, so two swapped
 * positions cannot pass.
 */
#include "Objects/shared/records/VPedRecord.h"

#include <gtest/gtest.h>

using modShared::VPedRecord;

TEST(VPedRecord, NamesEveryPieceItReads)
{
    // The two literals join into one line, the break falling between pieces 13 and 14. Piece 9
    // ("x") and piece 24 ("extra") belong to no checked field.
    const VPedRecord r = VPedRecord::fromLine(QStringLiteral(
        "DM-DIET^03/01/2024^GOOD^NURSE,ONE^INDIVIDUAL^15^OFFICE VISIT^Discussed^x^GOAL SET^Lose 5 lb^1^MAIN CLINIC^"
        "61^5001^33^44^101^A^DIABETES^Walk daily^250^99213^extra"));
    EXPECT_EQ(r.topic, "DM-DIET");
    EXPECT_EQ(r.visitDate, "03/01/2024");
    EXPECT_EQ(r.comprehension, "GOOD");
    EXPECT_EQ(r.educator, "NURSE,ONE");
    EXPECT_EQ(r.trainingType, "INDIVIDUAL");
    EXPECT_EQ(r.minutes, "15");
    EXPECT_EQ(r.procedure, "OFFICE VISIT");
    EXPECT_EQ(r.comment, "Discussed");
    EXPECT_EQ(r.status, "GOAL SET");
    EXPECT_EQ(r.objectives, "Lose 5 lb");
    EXPECT_EQ(r.visitLocked, "1");
    EXPECT_EQ(r.location, "MAIN CLINIC");
    EXPECT_EQ(r.vpedIen, "61");
    EXPECT_EQ(r.visitIen, "5001");
    EXPECT_EQ(r.topicIen, "33");
    EXPECT_EQ(r.locationIen, "44");
    EXPECT_EQ(r.educatorIen, "101");
    EXPECT_EQ(r.visitCategory, "A");
    EXPECT_EQ(r.icdName, "DIABETES");
    EXPECT_EQ(r.goal, "Walk daily");
    EXPECT_EQ(r.icdIen, "250");
    EXPECT_EQ(r.cptIen, "99213");
}

TEST(VPedRecord, AShortLineLeavesTheMissingPiecesEmpty)
{
    const VPedRecord r = VPedRecord::fromLine(QStringLiteral("DM-DIET^03/01/2024^^^^^^^^^^^^61"));
    EXPECT_EQ(r.topic, "DM-DIET");
    EXPECT_EQ(r.vpedIen, "61");
    // Comprehension is an empty piece inside the line, while the other four lie beyond its end at
    // piece 14; both must read as empty.
    for (const QString &piece : {r.visitIen, r.educatorIen, r.icdIen, r.cptIen, r.comprehension})
        EXPECT_TRUE(piece.isEmpty()) << piece.toStdString();
    EXPECT_TRUE(VPedRecord::fromLine(QString()).cptIen.isEmpty());
}
