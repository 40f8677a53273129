/*
 * Checks the geometry, colours and percentage of a TzvProgressBar, mostly through its own getters.
 * Caption positions are worked out from the widget's size, the offset and the font's metrics, so
 * that they hold for whatever font is in use. One test goes on to the painted result, grabbing the
 * widget into an image and comparing pixels.
 */
#include "common/widgets/TzvProgressBar.h"

#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

using namespace zv;

TEST(TzvProgressBar, TurnsTheBarsOwnPercentTextOff)
{
    TzvProgressBar bar;
    EXPECT_FALSE(bar.ShowPercent());
}

TEST(TzvProgressBar, CaptionRectangleAllowsForBorderAndFrame)
{
    struct Row
    {
        TzvProgressBar::TFrameStyle style;
        int frame;
    } rows[] = {
        {TzvProgressBar::fsNone, 0},     {TzvProgressBar::fsFlat, 1},
        {TzvProgressBar::fsStatus, 1},   {TzvProgressBar::fsPopup, 1},
        {TzvProgressBar::fsGroove, 2},   {TzvProgressBar::fsBump, 2},
        {TzvProgressBar::fsLowered, 2},  {TzvProgressBar::fsButtonDown, 2},
        {TzvProgressBar::fsRaised, 2},   {TzvProgressBar::fsButtonUp, 2},
    };
    TzvProgressBar bar;
    bar.resize(200, 30);
    bar.SetBorderWidth(3);
    for (const auto &row : rows) {
        SCOPED_TRACE(int(row.style));
        bar.SetBorderOuter(row.style);
        // The border of 3 and the frame add up on each side: fsGroove gives 3 + 2 = 5, so 200 by
        // 30 leaves 190 by 20 at (5, 5).
        const int inset = 3 + row.frame;
        EXPECT_EQ(bar.GetCaptionRect(), QRect(inset, inset, 200 - 2 * inset, 30 - 2 * inset));
    }
}

TEST(TzvProgressBar, CaptionSitsByAlignmentAndOffset)
{
    TzvProgressBar bar;
    bar.resize(200, 30);
    bar.SetBorderOuter(TzvProgressBar::fsNone);
    bar.SetCaptionOffset(4);
    const QString text = QStringLiteral("Loading");
    const QFontMetrics fm(bar.font());
    const int textWidth = fm.horizontalAdvance(text);
    const int y = (30 - fm.height()) / 2;
    struct Row
    {
        const char *name;
        Qt::Alignment alignment;
        // The offset of 4 and one more pixel keep the text off the edge, giving 5 on the left;
        // centred text ignores the offset.
        int x;
    } rows[] = {
        {"left", Qt::AlignLeft, 5},
        {"right", Qt::AlignRight, 200 - 4 - 1 - textWidth},
        {"centre", Qt::AlignHCenter, (200 - textWidth) / 2},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        bar.SetAlignment(row.alignment);
        EXPECT_EQ(bar.CaptionOrigin(text), QPoint(row.x, y));
    }
}

TEST(TzvProgressBar, BarColourLeavesTheCaptionColourAlone)
{
    TzvProgressBar bar;
    const QColor text = bar.palette().color(QPalette::WindowText);
    bar.SetBarColor(Qt::green);
    EXPECT_EQ(bar.BarColor(), QColor(Qt::green));
    EXPECT_EQ(bar.palette().color(QPalette::WindowText), text);
}

TEST(TzvProgressBar, DrawsTheBarAndTheCaptionInsideIt)
{
    TzvProgressBar bar;
    bar.resize(200, 30);
    bar.SetBorderOuter(TzvProgressBar::fsNone);
    bar.SetBarColor(Qt::green);
    bar.SetBackColor(Qt::white);
    bar.SetTotalParts(4);
    bar.SetPartsComplete(1);
    EXPECT_EQ(bar.Percent(), 25);
    // A quarter of 200 pixels is 50, so x = 10 lies in the filled part and x = 150 in the
    // background.
    QImage plain = bar.grab().toImage();
    EXPECT_EQ(plain.pixelColor(10, 15), QColor(Qt::green));
    EXPECT_EQ(plain.pixelColor(150, 15), QColor(Qt::white));
    bar.SetCaption(QStringLiteral("Working"));
    EXPECT_NE(bar.grab().toImage(), plain);
}

TEST(TzvProgressBar, PercentFollowsThePartsAndNeverDividesByZero)
{
    TzvProgressBar bar;
    bar.SetPartsComplete(5);
    // No total has been set yet, which has to give 0 percent.
    EXPECT_EQ(bar.Percent(), 0);
    bar.SetTotalParts(3);
    // 5 of 3 is capped at 100, and 2 of 3, or 66.7, rounds up to 67.
    EXPECT_EQ(bar.Percent(), 100);
    bar.SetPartsComplete(2);
    EXPECT_EQ(bar.Percent(), 67);
}
