/*
 * Checks the conversion between 32-bit OLE colour numbers, Qt colours and their decimal text. A
 * number with a zero top byte holds its own channels, while a top byte of 0x80 picks a system
 * colour that is looked up in a palette. Other numbers give an invalid colour.
 */
#include "platform/com/OleColor.h"

#include <QPalette>

#include <gtest/gtest.h>

using namespace zv::com;

TEST(OleColor, ReadsColoursOfTheirOwnAsBlueGreenRed)
{
    EXPECT_EQ(fromOleColor(0x000000FFu), QColor(255, 0, 0));
    // Red is the lowest byte: 0x00 is red 0, 0x80 green 128 and 0xFF blue 255.
    EXPECT_EQ(fromOleColor(0x00FF8000u), QColor(0, 128, 255));
    EXPECT_EQ(toOleColor(QColor(0, 128, 255)), 0x00FF8000u);
}

TEST(OleColor, SystemColoursFollowThePalette)
{
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Base, QColor(1, 2, 3));
    palette.setColor(QPalette::Active, QPalette::Button, QColor(4, 5, 6));
    palette.setColor(QPalette::Active, QPalette::Text, QColor(7, 8, 9));
    EXPECT_EQ(fromOleColor(OleColorWindow, palette), QColor(1, 2, 3));
    EXPECT_EQ(fromOleColor(0x8000000Fu, palette), QColor(4, 5, 6)); // button face
    EXPECT_EQ(fromOleColor(0x80000008u, palette), QColor(7, 8, 9)); // window text
}

TEST(OleColor, NumbersThatNameNoColourAreInvalid)
{
    EXPECT_FALSE(fromOleColor(0x80000019u).isValid()); // no system colour 25
    EXPECT_FALSE(fromOleColor(0x800000FFu).isValid());
    EXPECT_FALSE(fromOleColor(0x01000005u).isValid()); // palette entries
    EXPECT_FALSE(fromOleColor(0x40000000u).isValid());
}

TEST(OleColor, TextIsTheSignedDecimalNumber)
{
    quint32 color = 0;
    // Adding 2^32 to -2147483643 gives 2147483653, which is 0x80000005.
    ASSERT_TRUE(oleColorFromText(QStringLiteral("-2147483643"), &color));
    EXPECT_EQ(color, OleColorWindow);
    EXPECT_EQ(oleColorText(OleColorWindow), QStringLiteral("-2147483643"));
    ASSERT_TRUE(oleColorFromText(QStringLiteral(" 255 "), &color));
    EXPECT_EQ(color, 255u);
    // 2147483653 has the right bits but lies beyond the signed range, so it is refused.
    for (const char *bad : {"", "red", "0x80000005", "2147483653", "1.5"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(oleColorFromText(QString::fromLatin1(bad), &color));
    }
}
