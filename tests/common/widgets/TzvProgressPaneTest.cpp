/*
 * Checks the percentage, bar rectangle and caption position of a TzvProgressPane. The percentage
 * comes either from parts and total or from a direct SetPercent call, BarRect() turns it into a
 * width inside a one-pixel edge, and two tests grab the pane to see that the painting agrees.
 */
#include "common/widgets/TzvProgressPane.h"

#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

using namespace zv;

TEST(TzvProgressPane, PercentFollowsTheParts)
{
    struct Row
    {
        // The result is rounded to the nearest whole: 1 of 3 gives 33 and 2 of 3 gives 67. A total
        // of zero gives 0 whatever the parts.
        int parts, total, percent;
    } rows[] = {{0, 0, 0}, {7, 0, 0}, {1, 3, 33}, {2, 3, 67}, {1, 2, 50}, {4, 4, 100}, {0, 9, 0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.parts << "/" << row.total);
        TzvProgressPane pane;
        pane.SetTotalParts(row.total);
        pane.SetPartsComplete(row.parts);
        EXPECT_EQ(pane.Percent(), row.percent);
    }
}

TEST(TzvProgressPane, NoPartsShowNoBar)
{
    TzvProgressPane pane;
    pane.resize(100, 20);
    pane.SetBarColor(Qt::green);
    pane.SetPartsComplete(3);
    EXPECT_TRUE(pane.BarRect().isEmpty());
    const QImage img = pane.grab().toImage();
    for (int x = 1; x < 99; ++x)
        ASSERT_NE(img.pixelColor(x, 2), QColor(Qt::green)) << x;
}

TEST(TzvProgressPane, BarFillsItsShareOfTheCaptionRectangle)
{
    TzvProgressPane pane;
    pane.resize(102, 20);
    pane.SetBarColor(Qt::green);
    pane.SetTotalParts(4);
    pane.SetPartsComplete(1);
    // The edge takes one pixel on each side, so 102 by 20 leaves 100 by 18, and a quarter of that
    // width is 25.
    EXPECT_EQ(pane.BarRect(), QRect(1, 1, 25, 18));
    const QImage img = pane.grab().toImage();
    EXPECT_EQ(img.pixelColor(10, 2), QColor(Qt::green));
    EXPECT_NE(img.pixelColor(60, 2), QColor(Qt::green));
}

TEST(TzvProgressPane, OverrunBarStaysInsideThePane)
{
    TzvProgressPane pane;
    pane.resize(102, 20);
    pane.SetPercent(250);
    // 250 percent fills the inner width of 100 and no more; -10 leaves no bar.
    EXPECT_EQ(pane.BarRect().width(), 100);
    pane.SetPercent(-10);
    EXPECT_TRUE(pane.BarRect().isEmpty());
}

TEST(TzvProgressPane, CaptionSitsByAlignmentAndOffset)
{
    TzvProgressPane pane;
    pane.resize(202, 30);
    EXPECT_EQ(pane.CaptionOffset(), 2);
    const QString text = QStringLiteral("Sending");
    const QFontMetrics fm(pane.font());
    const int textWidth = fm.horizontalAdvance(text);
    // The edge leaves 28 of the 30 pixels, and the text is centred in those.
    const int y = 1 + (28 - fm.height()) / 2;
    struct Row
    {
        const char *name;
        Qt::Alignment alignment;
        int x;
    } rows[] = {
        {"left", Qt::AlignLeft, 1 + 2 + 1},
        {"right", Qt::AlignRight, 1 + 200 - 2 - 1 - textWidth},
        {"centre", Qt::AlignHCenter, 1 + (200 - textWidth) / 2},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        pane.SetAlignment(row.alignment);
        EXPECT_EQ(pane.CaptionOrigin(text), QPoint(row.x, y));
    }
}
