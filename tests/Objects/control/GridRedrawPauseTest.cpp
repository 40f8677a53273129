/*
 * Checks that a GridRedrawPause switches a grid's redrawing off while it lives and that leaving
 * its scope switches it on again, normally or by an exception.
 */
#include "Objects/shared/control/GridRedrawPause.h"

#include "platform/grid/Grid.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(GridRedrawPause, TheGridRedrawsAgainHoweverTheFillingEnds)
{
    zv::grid::Grid grid;
    {
        modShared::GridRedrawPause pause(grid);
        EXPECT_FALSE(grid.redraw());
    }
    EXPECT_TRUE(grid.redraw());
    try {
        modShared::GridRedrawPause pause(grid);
        throw std::runtime_error("bad row");
    } catch (const std::runtime_error &) {
    }
    EXPECT_TRUE(grid.redraw());
}
