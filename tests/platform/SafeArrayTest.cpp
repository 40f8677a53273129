/*
 * Checks an array type that carries its own index bounds for each dimension and an element type
 * that stored values are converted to. Arrays are built from lists or from explicit bounds, then
 * read and written by index, where an index outside the bounds or a wrong number of indexes throws
 * ComError.
 */
#include "platform/com/SafeArray.h"

#include <gtest/gtest.h>

using zv::com::ArrayBound;
using zv::com::ComError;
using zv::com::SafeArray;
using zv::com::Variant;
using zv::com::VarType;

TEST(SafeArray, KeepsItsBounds)
{
    // A list passed to the server: texts with bounds 1 to the number of lines.
    const SafeArray list = SafeArray::fromStrings({QStringLiteral("1\x01" "A"), QStringLiteral("2\x01" "B")}, 1);
    EXPECT_EQ(list.elementType(), VarType::String);
    EXPECT_EQ(list.lowerBound(), 1);
    EXPECT_EQ(list.upperBound(), 2);
    EXPECT_EQ(list.at(1), Variant(QStringLiteral("1\x01" "A")));
    EXPECT_THROW(list.at(0), ComError);
    EXPECT_THROW(list.at(3), ComError);
    // Dimensions are counted from 1, and this array has only one.
    EXPECT_THROW(list.lowerBound(2), ComError);

    // Call parameters: variants with bounds 0 to count - 1, each keeping its kind.
    const SafeArray params = SafeArray::fromVariants({Variant(5), Variant("x"), Variant::null()});
    EXPECT_EQ(params.lowerBound(), 0);
    EXPECT_EQ(params.upperBound(), 2);
    EXPECT_EQ(params.at(0).type(), VarType::Int32);
    EXPECT_TRUE(params.at(2).isNull());

    // An upper bound one below the lower makes an empty array: -1 - 0 + 1 = 0 elements.
    const SafeArray none(VarType::Variant, 0, -1);
    EXPECT_EQ(none.elementCount(), 0);
    EXPECT_EQ(none.upperBound(), -1);
}

TEST(SafeArray, TypedArraysConvertWhatIsStored)
{
    SafeArray texts(VarType::String, 0, 1);
    // Elements of a text array start as empty text, not as an Empty variant.
    EXPECT_EQ(texts.at(0), Variant(QString()));
    // The conversion happens on storing, so the number 12 reads back as text. An array has no text
    // form and is refused.
    texts.set(0, Variant(12));
    EXPECT_EQ(texts.at(0), Variant("12"));
    EXPECT_THROW(texts.set(1, Variant(SafeArray(VarType::String, 0, 0))), ComError);

    SafeArray numbers(VarType::Int32, 0, 0);
    EXPECT_THROW(numbers.set(0, Variant("not a number")), ComError);
}

TEST(SafeArray, TwoDimensionsEachWithItsBounds)
{
    // Each bound is a first index and a count: {1, 2} covers 1 to 2 and {0, 3} covers 0 to 2.
    SafeArray grid(VarType::Variant, {ArrayBound{1, 2}, ArrayBound{0, 3}});
    EXPECT_EQ(grid.dimensions(), 2);
    EXPECT_EQ(grid.upperBound(1), 2);
    EXPECT_EQ(grid.lowerBound(2), 0);
    EXPECT_EQ(grid.upperBound(2), 2);
    grid.set(2, 1, Variant("r2c1"));
    grid.set({1, 2}, Variant(7));
    EXPECT_EQ(grid.at(2, 1), Variant("r2c1"));
    EXPECT_EQ(grid.at({1, 2}), Variant(7));
    EXPECT_TRUE(grid.at(1, 0).isEmpty());
    // The first index starts at 1, so 0 is outside; the next line gives one index where two are
    // needed.
    EXPECT_THROW(grid.at(0, 0), ComError);
    EXPECT_THROW(grid.at(1), ComError);
}

TEST(SafeArray, RedimPreserveKeepsTheElements)
{
    SafeArray pieces = SafeArray::fromStrings({QStringLiteral("a"), QStringLiteral("b")});
    // The argument is the new upper bound, not a count: 4 gives five elements, the new ones empty,
    // and 0 keeps just the first.
    pieces.redimPreserve(4);
    EXPECT_EQ(pieces.toStringList(), (QStringList{"a", "b", "", "", ""}));
    pieces.redimPreserve(0);
    EXPECT_EQ(pieces.toStringList(), QStringList{"a"});
}
