/*
 * Checks that windows end up inside the usable part of the screen, frame included. The pure
 * geometry is tested with fixed rectangles; the other tests place real windows through
 * showModeless, runModal and placeInsideScreen and measure them against the primary screen, so
 * their sizes are derived from whatever screen the test runs on.
 */
#include "platform/ui/ScreenPlacement.h"

#include "platform/ui/Prompts.h"
#include "testkit/ScriptedPrompts.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The available geometry leaves out areas such as panels and task bars, so it can be smaller than
// the screen.
QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// What the window's frame covers, or would cover with the frame it is expected to get.
QRect frameOf(const QWidget &window)
{
    // For a top-level window pos() is the corner of the frame while size() leaves the frame out,
    // so only the size has to grow by the margins.
    return QRect(window.pos(), window.size().grownBy(zv::ui::frameMarginsOf(window)));
}

} // namespace

TEST(ScreenPlacement, MovesAFrameAsLittleAsItTakesToLieInside)
{
    const QRect area(0, 0, 1600, 1000);
    const struct
    {
        const char *name;
        QRect frame;
        QRect placed;
    } rows[] = {
        {"inside stays", QRect(100, 100, 400, 300), QRect(100, 100, 400, 300)},
        {"below the screen moves up", QRect(200, 535, 600, 505), QRect(200, 495, 600, 505)},
        {"past the right edge moves left", QRect(1400, 10, 400, 300), QRect(1200, 10, 400, 300)},
        {"above and left moves in", QRect(-50, -20, 400, 300), QRect(0, 0, 400, 300)},
        {"taller than the screen starts at its top", QRect(30, 200, 400, 1200), QRect(30, 0, 400, 1200)},
        {"exactly the screen stays", QRect(0, 0, 1600, 1000), QRect(0, 0, 1600, 1000)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The size never changes here, only the position. A frame from 535 with height 505 ends at
        // 1040, 40 too far, and moves up to 495. One that is too tall cannot fit, so its top edge
        // wins.
        EXPECT_EQ(zv::ui::placedInside(row.frame, area), row.placed);
    }
    // On a second screen to the right the left edge is that screen's.
    EXPECT_EQ(zv::ui::placedInside(QRect(1500, 100, 400, 300), QRect(1600, 0, 1280, 1024)), QRect(1600, 100, 400, 300));
}

TEST(ScreenPlacement, AWindowPlacedBelowTheScreenIsMovedUpWhenItShows)
{
    const QRect area = available();
    QWidget window;
    window.resize(area.width() / 2, area.height() * 4 / 5);
    // The window is four fifths of the area high but starts only a quarter above its bottom, so
    // more than half the area's height hangs below.
    window.move(area.left() + 20, area.bottom() - area.height() / 4);
    zv::testkit::ScriptedPrompts prompts;
    zv::ui::showModeless(window);
    EXPECT_TRUE(area.contains(frameOf(window))) << "frame " << frameOf(window).y() << " + " << frameOf(window).height();
    EXPECT_EQ(window.size(), QSize(area.width() / 2, area.height() * 4 / 5)); // it fitted: kept its size
    EXPECT_EQ(window.x(), area.left() + 20); // only as far as it takes
}

TEST(ScreenPlacement, AFormLargerThanTheScreenRunsInsideIt)
{
    const QRect area = available();
    QDialog form;
    form.setObjectName(QStringLiteral("frmHuge"));
    form.resize(area.width() + 400, area.height() + 300);
    zv::testkit::ScriptedPrompts prompts;
    QRect seen;
    // The handler has to be registered before runModal. It notes the frame while the form is up,
    // then rejects the form so that the modal run can end.
    prompts.onForm(QStringLiteral("frmHuge"), [&](QDialog &shown) {
        seen = frameOf(shown);
        shown.reject();
    });
    zv::ui::runModal(form);
    EXPECT_TRUE(area.contains(seen)) << seen.x() << "," << seen.y() << " " << seen.width() << "x" << seen.height();
}

TEST(ScreenPlacement, AWindowNobodyPlacedIsCentredAndNotBelowItsMinimum)
{
    const QRect area = available();
    QWidget window;
    // The minimum is wider than the screen but low, so the height can shrink to fit while the
    // width has to stop at the minimum.
    window.setMinimumSize(area.width() + 100, 50);
    window.resize(area.width() + 200, area.height() + 200);
    zv::ui::placeInsideScreen(window);
    EXPECT_EQ(window.width(), area.width() + 100); // as small as it may be, and at the left edge
    EXPECT_EQ(window.x(), area.left());
    EXPECT_LE(frameOf(window).bottom(), area.bottom());
    EXPECT_GE(window.y(), area.top());

    QWidget small;
    small.resize(200, 100);
    zv::ui::placeInsideScreen(small);
    // Centring halves whole numbers, so an odd difference can put the centre one pixel off.
    EXPECT_NEAR(frameOf(small).center().x(), area.center().x(), 1);
}
