/*
 * Checks the conversion between wire bytes and text in both directions: a full round trip, chosen
 * slots of the high range, and a character that has no byte.
 */
#include "platform/text/WireCodec.h"

#include <gtest/gtest.h>

using namespace zv::text;

TEST(WireCodec, EveryByteValueRoundTrips)
{
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    const QString text = fromWire(all);
    // One character per byte, so positions in text and wire data agree.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(toWire(text), all);
}

TEST(WireCodec, MapsTheHighRangeAsWindows1252)
{
    EXPECT_EQ(fromWire("\x80"), QString(QChar(0x20AC)));
    EXPECT_EQ(fromWire("\x9F"), QString(QChar(0x0178)));
    EXPECT_EQ(fromWire("\x81"), QString(QChar(0x0081))); // undefined slot keeps its C1 code point
    EXPECT_EQ(fromWire("\xFF"), QString(QChar(0x00FF))); // the end-of-list marker stays itself
    EXPECT_EQ(toWire(QString(QChar(0x2122))), QByteArray("\x99"));
}

TEST(WireCodec, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    // The literal is split because the hex escape would otherwise take the b as a digit.
    EXPECT_EQ(toWire(QString::fromUtf8("a\xE2\x88\x9A" "b")), QByteArray("a?b")); // square root sign
}
