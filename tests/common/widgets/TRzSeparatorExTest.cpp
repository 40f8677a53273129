/*
 * Checks where TRzSeparatorEx places the parts of a caption that is split at backslashes: at the
 * start, in the middle and at the end of the line, horizontally or vertically.
 */
#include "common/widgets/TRzSeparatorEx.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

using namespace zv;

TEST(TRzSeparatorEx, CaptionPartsGoToStartMiddleAndEnd)
{
    TRzSeparatorEx sep;
    sep.resize(300, 20);
    sep.SetCaption(QStringLiteral("Left\\Mid\\Right"));
    const QFontMetrics fm(sep.font());
    const auto parts = sep.CaptionLayout();
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].origin.x(), 5);
    EXPECT_EQ(parts[1].origin.x(), (300 - fm.horizontalAdvance(QStringLiteral("Mid"))) / 2);
    EXPECT_EQ(parts[2].origin.x(), 300 - fm.horizontalAdvance(QStringLiteral("Right")) - 5);
    // Across the line, parts are centred by the height of a fixed sample text, so all share one
    // baseline offset whatever letters they contain.
    const int cross = (20 - fm.boundingRect(QStringLiteral("Xy")).height()) / 2;
    for (const auto &p : parts)
        EXPECT_EQ(p.origin.y(), cross);
}

TEST(TRzSeparatorEx, EmptyMiddlePartLeavesTheMiddleBlank)
{
    TRzSeparatorEx sep;
    sep.resize(300, 20);
    sep.SetCaption(QStringLiteral("Left\\\\Right"));
    const auto parts = sep.CaptionLayout();
    // Empty parts are left out of the layout, but the others keep their 1-based number, so the end
    // part is still 3.
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].part, 1);
    EXPECT_EQ(parts[0].text, QStringLiteral("Left"));
    EXPECT_EQ(parts[1].part, 3);
    EXPECT_EQ(parts[1].text, QStringLiteral("Right"));
}

TEST(TRzSeparatorEx, VerticalCaptionRunsUpward)
{
    TRzSeparatorEx sep;
    sep.SetOrientation(Qt::Vertical);
    sep.resize(20, 200);
    sep.SetCaption(QStringLiteral("Top"));
    const QFontMetrics fm(sep.font());
    const auto parts = sep.CaptionLayout();
    ASSERT_EQ(parts.size(), 1);
    // The first part starts 5 pixels from the bottom.
    EXPECT_EQ(parts[0].origin, QPoint((20 - fm.boundingRect(QStringLiteral("Xy")).height()) / 2, 200 - 5));
    sep.show();
    sep.repaint(); // paints without trouble in either orientation
}
