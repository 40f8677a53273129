#include "Objects/shared/control/GridColumn.h"

#include "platform/grid/Grid.h"

namespace modShared {

void SetUpGridColumns(zv::grid::Grid &Grid, std::span<const GridColumn> Columns)
{
    Grid.clear();
    Grid.setFixedCols(0);
    Grid.setCols(int(Columns.size()));
    Grid.setRows(1);
    for (int c = 0; c < int(Columns.size()); ++c) {
        const GridColumn &column = Columns[size_t(c)];
        Grid.setHeader(c, column.title);
        if (column.width > 0)
            Grid.setColWidth(c, column.width);
        if (column.alignment)
            Grid.setColAlignment(c, column.alignment);
        // Set both ways: a grid set up again shows what an earlier table hid.
        Grid.setColHidden(c, column.hidden);
        if (column.date)
            Grid.setColDataType(c, zv::grid::DataType::Date);
    }
    Grid.setHeaderSort(true);
}

} // namespace modShared
