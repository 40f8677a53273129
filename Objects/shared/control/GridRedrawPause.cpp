/*
 * Switches the grid's redraw off on construction and on again when the scope is left.
 */
#include "Objects/shared/control/GridRedrawPause.h"

#include "platform/grid/Grid.h"

namespace modShared {

GridRedrawPause::GridRedrawPause(zv::grid::Grid &Grid)
    : m_grid(Grid)
{
    m_grid.setRedraw(false);
}

GridRedrawPause::~GridRedrawPause()
{
    m_grid.setRedraw(true);
}

} // namespace modShared
