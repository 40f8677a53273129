/*
 * Shows pictures of chosen sizes in a scroll box and checks the zoom, the view's origin, the bars,
 * panning and painting, then the moving band of the progress bar. The fixture loads a picture
 * completely before giving it to the box, so sizes are known at once. Scroll bars are laid out by
 * later events, so tests run the event loop before they rely on the viewport's size.
 */
#include "imaging/graphics/TzvGraphicScrollBox.h"

#include "imaging/graphics/TzvIndeterminateProgressBar.h"
#include "tests/imaging/ImagingSamples.h"

#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

using namespace zvImaging70;

namespace {

class ScrollBox : public ::testing::Test
{
protected:
    // Box and picture are fixture members and outlive this call, so both references must be
    // dropped here before the workers are checked.
    void TearDown() override
    {
        box.SetImage(nullptr);
        graphic.reset();
        samples::expectNoWorkers();
    }

    // The control at Size showing a loaded picture of w x h.
    void show(QSize size, int w, int h)
    {
        box.resize(size);
        box.show();
        graphic = samples::graphicOf(samples::png(w, h));
        // A failure here leaves only this helper, so the box then stays without a picture.
        ASSERT_TRUE(samples::settled(graphic));
        box.SetImage(graphic);
    }

    // Asked of the style, since the width of a scroll bar differs between platforms.
    int bar() const { return box.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &box); }

    TzvGraphicScrollBox box;
    IGraphicPtr graphic;
};

} // namespace

// The width allows 500 / 2000 = 0.25 and the height 400 / 1000 = 0.4; the smaller wins. The 150
// rows left over are split, which gives an origin of -75: a negative origin means the picture
// starts inside the viewport.
TEST_F(ScrollBox, BestFitFitsTheSideThatLimitsAndCentresTheOther)
{
    show({500, 400}, 2000, 1000);
    box.SetZoomMode(TZoomMode::zmBestFit);
    EXPECT_EQ(QSize(box.GetViewWidth(), box.GetViewHeight()), QSize(500, 250));
    EXPECT_DOUBLE_EQ(box.Scale(), 0.25);
    EXPECT_EQ(box.ViewOrigin(), QPoint(0, -75));
    EXPECT_FALSE(box.IsScrollable());
    EXPECT_EQ(box.GetImageRect(), QRect(0, 75, 500, 250));
}

// With a bar of 16 pixels, for example, the view is 384 wide and 1152 high. Without the room left
// for the bar, the view would be wider than the viewport and need a horizontal bar as well.
TEST_F(ScrollBox, FittingTheWidthLeavesRoomForTheVerticalBar)
{
    show({400, 300}, 400, 1200);
    box.SetZoomMode(TZoomMode::zmFitWidth);
    EXPECT_EQ(box.GetViewWidth(), 400 - bar());
    EXPECT_TRUE(box.IsScrollable());
    QCoreApplication::processEvents(); // the area lays its bars out later
    EXPECT_EQ(box.viewport()->size(), QSize(400 - bar(), 300)); // a vertical bar only
}

TEST_F(ScrollBox, AScaleShowsBothBarsFromTheTopLeftAndZoomingGoesBackThere)
{
    show({500, 300}, 300, 200);
    box.SetScale(2);
    EXPECT_EQ(box.ZoomMode(), TZoomMode::zmScale);
    EXPECT_EQ(QSize(box.GetViewWidth(), box.GetViewHeight()), QSize(600, 400));
    QCoreApplication::processEvents();
    EXPECT_EQ(box.viewport()->size(), QSize(500 - bar(), 300 - bar())); // both bars
    EXPECT_EQ(box.ViewOrigin(), QPoint(0, 0));
    QCoreApplication::processEvents();
    box.horizontalScrollBar()->setValue(box.horizontalScrollBar()->maximum());
    box.verticalScrollBar()->setValue(box.verticalScrollBar()->maximum());
    // The furthest origin is the view's size less the viewport's, so the last row and column touch
    // the edges.
    EXPECT_EQ(box.ViewOrigin(), QPoint(600 - box.viewport()->width(), 400 - box.viewport()->height()));
    box.SetScale(2.5);
    EXPECT_EQ(box.ViewOrigin(), QPoint(0, 0));
}

TEST_F(ScrollBox, BarsWheelAndPanningStopAtTheEdges)
{
    show({300, 300}, 600, 900);
    QCoreApplication::processEvents();
    const int maxY = 900 - box.viewport()->height();
    box.SetViewOrigin(0, 5000);
    EXPECT_EQ(box.ViewOrigin().y(), maxY);
    // Wheel deltas count 120 to a notch, so this is a hundred notches up, far more than the way
    // back to the top.
    QWheelEvent up(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120 * 100), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(box.viewport(), &up);
    EXPECT_EQ(box.ViewOrigin().y(), 0);
    QTest::mousePress(box.viewport(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_TRUE(box.IsPanning());
    QTest::mouseMove(box.viewport(), QPoint(50, 40));
    // The picture follows the mouse, so the origin moves the opposite way: 100 - 50 = 50 and 100 -
    // 40 = 60.
    EXPECT_EQ(box.ViewOrigin(), QPoint(50, 60));
    QTest::mouseMove(box.viewport(), QPoint(290, 290));
    EXPECT_EQ(box.ViewOrigin(), QPoint(0, 0));
    QTest::mouseRelease(box.viewport(), Qt::LeftButton, {}, QPoint(290, 290));
    EXPECT_FALSE(box.IsPanning());
}

TEST_F(ScrollBox, PanningANarrowPictureKeepsItCentred)
{
    show({400, 300}, 200, 900);
    QCoreApplication::processEvents();
    // Negative, as the picture is narrower than the viewport: with a bar of 16 pixels, (200 - 384)
    // / 2 = -92. Panning must leave it alone and move only the other axis.
    const int centred = (200 - box.viewport()->width()) / 2;
    EXPECT_EQ(box.ViewOrigin(), QPoint(centred, 0));
    QTest::mousePress(box.viewport(), Qt::LeftButton, {}, QPoint(200, 200));
    QTest::mouseMove(box.viewport(), QPoint(150, 100));
    EXPECT_EQ(box.ViewOrigin(), QPoint(centred, 100));
    QTest::mouseRelease(box.viewport(), Qt::LeftButton, {}, QPoint(150, 100));
}

TEST_F(ScrollBox, PaintsThePictureCentredAndTheBackgroundAround)
{
    show({300, 300}, 100, 50);
    box.SetColor(Qt::green);
    QCoreApplication::processEvents();
    // The 100 x 50 picture is centred in 300 x 300, so its corner is at 100, 125, the offsets used
    // below.
    const QImage shot = box.viewport()->grab().toImage();
    EXPECT_EQ(shot.pixel(5, 5), qRgb(0, 255, 0));
    EXPECT_EQ(shot.pixel(100 + 10, 125 + 5), qRgb(0, 0, 255)); // the picture's mark
    EXPECT_EQ(shot.pixel(100 + 90, 125 + 40), qRgb(255, 255, 255));
}

TEST(IndeterminateProgressBar, TheBandMovesTenBlocksAStepAndCycles)
{
    TzvIndeterminateProgressBar bar;
    bar.resize(100, 17);
    EXPECT_EQ(bar.height(), 17);
    QList<int> positions;
    for (int i = 0; i < 5; ++i) {
        bar.StepIt();
        // Taken modulo 40, the length of the cycle: the fourth step lands on 40, which counts as
        // 0, and the fifth starts the round again.
        positions << bar.Position() % 40;
    }
    EXPECT_EQ(positions, QList<int>({10, 20, 30, 0, 10}));
    // At position 20 the band ends at block 19 and is brightest at block 12.
    EXPECT_EQ(TzvIndeterminateProgressBar::BlockIntensity(12, 20, 100), 100);
    // Blocks 5 and 19 are both seven away from the brightest and equally dim; 4 and 20 are the
    // first outside the band, which is fifteen blocks wide.
    EXPECT_EQ(TzvIndeterminateProgressBar::BlockIntensity(5, 20, 100), 9);
    EXPECT_EQ(TzvIndeterminateProgressBar::BlockIntensity(19, 20, 100), 9);
    EXPECT_EQ(TzvIndeterminateProgressBar::BlockIntensity(20, 20, 100), 0);
    EXPECT_EQ(TzvIndeterminateProgressBar::BlockIntensity(4, 20, 100), 0);
}
