/*
 * Checks that a reply piece is read as a numeric type code, with surrounding spaces ignored and
 * unlisted numbers kept.
 */
#include "Objects/tavItems/forms/TypeID.h"

#include <gtest/gtest.h>

using namespace KepTavItems;

TEST(TypeID, ReadsTheCodeOfAReplyPiece)
{
    EXPECT_EQ(TypeIDValue(QStringLiteral("7")), Immunization);
    EXPECT_EQ(TypeIDValue(QStringLiteral(" 0 ")), Diagnosis);
    EXPECT_EQ(TypeIDValue(QStringLiteral("12")), 12);
    // No number falls to the catch-all branch.
    EXPECT_EQ(TypeIDValue(QString()), -1);
    EXPECT_EQ(TypeIDValue(QStringLiteral("x")), -1);
}
