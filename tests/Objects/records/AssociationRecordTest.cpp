/*
 * Checks that a caret-separated line is split by position into named fields, and that pieces
 * absent from the end of a line read as empty strings.
 */
#include "Objects/shared/records/AssociationRecord.h"

#include <gtest/gtest.h>

using modShared::AssociationRecord;

TEST(AssociationRecord, NamesEveryPieceItReads)
{
    // The tenth piece, x, has no field checked here, so typeId must come from the eleventh; a
    // reader that is one place off would return x.
    const AssociationRecord r =
        AssociationRecord::fromLine(QStringLiteral("250^DIABETES MELLITUS^Diagnosis^1^0^1^0^31^2^x^0"));
    EXPECT_EQ(r.recordIen, "250");
    EXPECT_EQ(r.recordName, "DIABETES MELLITUS");
    EXPECT_EQ(r.dataType, "Diagnosis");
    EXPECT_EQ(r.autoAdd, "1");
    EXPECT_EQ(r.defaultAdd, "0");
    EXPECT_EQ(r.noDuplicates, "1");
    EXPECT_EQ(r.askCharge, "0");
    EXPECT_EQ(r.associationIen, "31");
    EXPECT_EQ(r.defaultQuantity, "2");
    EXPECT_EQ(r.typeId, "0");
}

TEST(AssociationRecord, AShortLineLeavesTheMissingPiecesEmpty)
{
    const AssociationRecord r = AssociationRecord::fromLine(QStringLiteral("4455^OFFICE VISIT^CPT"));
    EXPECT_EQ(r.recordIen, "4455");
    EXPECT_EQ(r.dataType, "CPT");
    for (const QString &piece : {r.autoAdd, r.defaultAdd, r.associationIen, r.typeId})
        EXPECT_TRUE(piece.isEmpty());
}
