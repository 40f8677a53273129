#pragma once

#include "platform/Export.h"

class QModelIndex;

namespace zv::grid {

class Grid;

// A grid as a screen reader reads it: a table of the rows and columns shown (hidden columns,
// columns of no width and hidden or collapsed rows are not there), the header row as column
// headers, and a row of the open visit saying so. Its children are the header cells, then the
// cells row by row, in the order shown. While the grid has the focus its focus child is the
// current cell.

// The child index of a cell of the grid's model in that table (of a cell in a column not shown,
// its row's first cell); -1 when its row is not shown.
ZV_PLATFORM_EXPORT int accessibleChildIndex(const Grid &grid, const QModelIndex &index);

} // namespace zv::grid
