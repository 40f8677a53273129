#pragma once

#include <QString>
#include <Qt>

#include <span>

namespace zv::grid {
class Grid;
}

namespace modShared {

// How one column of a control's grid looks; a table of them, in column order, sets the grid up.
struct GridColumn
{
    QString title;
    int width = 0;                // twips; 0 keeps the grid's
    Qt::Alignment alignment = {}; // none keeps the grid's
    bool hidden = false;
    bool date = false; // sorts and compares as a date
};

// Empties the grid and gives it one column per entry of Columns under a single title row, no
// fixed column, and sorting by a click on a title.
void SetUpGridColumns(zv::grid::Grid &Grid, std::span<const GridColumn> Columns);

} // namespace modShared
