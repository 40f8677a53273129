/*
 * Checks the mapping from caret-separated positions to fields, first with sixteen filled pieces
 * and then with a line that stops at the tenth.
 */
#include "Objects/shared/records/ProblemRecord.h"

#include <gtest/gtest.h>

using modShared::ProblemRecord;

TEST(ProblemRecord, NamesEveryPieceItReads)
{
    // The pieces all differ, so two swapped positions cannot pass. Piece 2 belongs to no field
    // checked here: id is piece 1 and icd is piece 3.
    const ProblemRecord r = ProblemRecord::fromLine(QStringLiteral(
        "B-12^unused^401.9^03/01/2024^P^HYPERTENSION^02/01/2024^A^01/01/2020^901^CHECK BP^77^401.9 - HYPERTENSION NOS^"
        "SMITH,JOHN^500^2"));
    EXPECT_EQ(r.id, "B-12");
    EXPECT_EQ(r.icd, "401.9");
    EXPECT_EQ(r.modified, "03/01/2024");
    EXPECT_EQ(r.historyClass, "P");
    EXPECT_EQ(r.narrative, "HYPERTENSION");
    EXPECT_EQ(r.entered, "02/01/2024");
    EXPECT_EQ(r.status, "A");
    EXPECT_EQ(r.onset, "01/01/2020");
    EXPECT_EQ(r.ien, "901");
    EXPECT_EQ(r.notes, "CHECK BP");
    EXPECT_EQ(r.icdIen, "77");
    EXPECT_EQ(r.icdName, "401.9 - HYPERTENSION NOS");
    EXPECT_EQ(r.provider, "SMITH,JOHN");
    EXPECT_EQ(r.facilityIen, "500");
    EXPECT_EQ(r.priority, "2");
}

TEST(ProblemRecord, AShortLineLeavesTheMissingPiecesEmpty)
{
    // Carets in a row hold the places of empty pieces, so HEADACHE is still piece 6 and 902 still
    // piece 10.
    const ProblemRecord r = ProblemRecord::fromLine(QStringLiteral("7^^^^^HEADACHE^^I^^902"));
    EXPECT_EQ(r.id, "7");
    EXPECT_EQ(r.narrative, "HEADACHE");
    EXPECT_EQ(r.status, "I");
    EXPECT_EQ(r.ien, "902");
    for (const QString &piece : {r.notes, r.icdIen, r.provider, r.facilityIen, r.priority})
        EXPECT_TRUE(piece.isEmpty());
}
