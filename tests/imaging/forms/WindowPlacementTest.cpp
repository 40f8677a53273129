/*
 * Checks that PlacedInside moves a window frame into the work area, shrinking it only where it is
 * larger than the area.
 */
#include "imaging/forms/WindowPlacement.h"

#include <gtest/gtest.h>

using namespace zvImaging70;

TEST(WindowPlacement, AWindowIsMovedOntoTheWorkAreaAndNoLargerThanIt)
{
    const QRect area(0, 0, 1600, 1000);
    const struct
    {
        const char *name;
        QRect frame;
        // A frame past the far edge ends on it: 1000 - 508 gives top 492, and 1600 - 640 gives
        // left 960. One 1200 high is cut to 1000 and starts at 0.
        QRect placed;
    } rows[] = {
        {"inside", {100, 100, 640, 508}, {100, 100, 640, 508}},
        {"partly below", {300, 535, 640, 508}, {300, 492, 640, 508}},
        {"past the right edge", {1400, 100, 640, 508}, {960, 100, 640, 508}},
        {"above and left", {-50, -20, 640, 508}, {0, 0, 640, 508}},
        {"taller than the area", {100, 200, 820, 1200}, {100, 0, 820, 1000}},
        {"larger both ways", {-10, -10, 2000, 1200}, {0, 0, 1600, 1000}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PlacedInside(row.frame, area), row.placed);
    }
    // A work area that does not begin at the origin (a panel at the top, a second screen).
    EXPECT_EQ(PlacedInside(QRect(1500, 0, 640, 508), QRect(1600, 30, 1280, 994)), QRect(1600, 30, 640, 508));
}
