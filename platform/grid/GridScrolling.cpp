/*
 * Scrolls the view to a row and tells which rows are in view, turning the grid row numbers its
 * callers use into the view's own model rows and back.
 */
#include "platform/grid/Grid.h"

#include "platform/grid/GridModel.h"

#include <QHeaderView>

#include <algorithm>

namespace zv::grid {

// Which rows are scrolled into view.

void Grid::showRow(int row)
{
    if (!isDataRow(row) || !m_redraw || cols() == 0)
        return;
    scrollTo(m_model->index(modelRow(row), std::clamp(col(), 0, cols() - 1)), EnsureVisible);
}

int Grid::topRow() const
{
    const int r = verticalHeader()->logicalIndexAt(0);
    return r < 0 ? -1 : gridRow(r);
}

void Grid::setTopRow(int row)
{
    if (!isDataRow(row) || !m_redraw || cols() == 0)
        return;
    scrollTo(m_model->index(modelRow(row), std::clamp(col(), 0, cols() - 1)), PositionAtTop);
}

bool Grid::isRowVisible(int row) const
{
    if (!isDataRow(row) || QTableView::isRowHidden(modelRow(row)))
        return false;
    // One visible pixel is enough: in a viewport 200 pixels high, a 20-pixel row counts at y -19
    // or 199, but not at -20 or 200.
    const int y = rowViewportPosition(modelRow(row));
    return y + rowHeight(modelRow(row)) > 0 && y < viewport()->height();
}

} // namespace zv::grid
