/*
 * Checks how one refusal line becomes fields by position, what a short or null line gives, and how
 * a reply is cut into records.
 */
#include "Objects/shared/records/RefusalRecord.h"

#include <gtest/gtest.h>

using modShared::RefusalRecord;

TEST(RefusalRecord, NamesEveryPieceItReads)
{
    // No field checked here takes piece 3 (x) or piece 13 (extra), so the comment must end at its
    // own caret.
    const RefusalRecord r = RefusalRecord::fromLine(
        QStringLiteral("R^77^x^MEASUREMENTS^3^WEIGHT^101^DOCTOR,ONE^03/01/2024^1^Patient refused^Too busy^extra"));
    EXPECT_EQ(r.kind, "R");
    EXPECT_EQ(r.refusalIen, "77");
    EXPECT_EQ(r.typeName, "MEASUREMENTS");
    EXPECT_EQ(r.itemIen, "3");
    EXPECT_EQ(r.itemName, "WEIGHT");
    EXPECT_EQ(r.providerIen, "101");
    EXPECT_EQ(r.providerName, "DOCTOR,ONE");
    EXPECT_EQ(r.refusedDate, "03/01/2024");
    EXPECT_EQ(r.locked, "1");
    // Derived from the locked piece: 1 gives true, and the missing piece of the short line below
    // gives false.
    EXPECT_TRUE(r.isLocked());
    EXPECT_EQ(r.reason, "Patient refused");
    EXPECT_EQ(r.comment, "Too busy");
}

TEST(RefusalRecord, AShortLineLeavesTheMissingPiecesEmpty)
{
    const RefusalRecord r = RefusalRecord::fromLine(QStringLiteral("^12^^EXAM^5^EYE EXAM"));
    EXPECT_EQ(r.refusalIen, "12");
    EXPECT_EQ(r.itemName, "EYE EXAM");
    for (const QString &piece : {r.providerIen, r.refusedDate, r.locked, r.reason, r.comment})
        EXPECT_TRUE(piece.isEmpty()) << piece.toStdString();
    EXPECT_FALSE(r.isLocked());
    // A null string is accepted as a line without any pieces.
    EXPECT_TRUE(RefusalRecord::fromLine(QString()).refusalIen.isEmpty());
}

TEST(RefusalRecord, AReplyGivesOneRecordPerEndedLineAndAnErrorNone)
{
    // An empty first piece, as in ^1^^EKG, is not a negative number, so this reply is not taken
    // for an error.
    const auto records = RefusalRecord::fromReply(QStringLiteral("^1^^EKG^9^EKG\r\n^2^^LAB^4^CBC\r\ntrailing"));
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].typeName, "EKG");
    EXPECT_EQ(records[1].itemName, "CBC");
    EXPECT_TRUE(RefusalRecord::fromReply(QStringLiteral("-1^No such patient\r\n")).isEmpty());
    EXPECT_TRUE(RefusalRecord::fromReply(QStringLiteral("^1^^EKG")).isEmpty());
}
