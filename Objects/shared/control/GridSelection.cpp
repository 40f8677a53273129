#include "Objects/shared/control/GridSelection.h"

#include "platform/grid/Grid.h"

namespace modShared {

void GridSelection::save(const zv::grid::Grid &Grid)
{
    const int row = Grid.row();
    m_selectedKey = row > 0 ? Grid.rowData(row).toString() : QString();
}

int GridSelection::restore(zv::grid::Grid &Grid) const
{
    if (m_sortOrder > 0 && Grid.rows() > 1)
        Grid.sort(m_sortColumn, zv::grid::SortOrder(m_sortOrder));
    Grid.setRow(-1);
    if (m_selectedKey.isEmpty())
        return 0;
    const int found = Grid.findRowData(m_selectedKey, 1);
    if (found <= 0)
        return 0;
    Grid.setRow(found);
    Grid.showRow(found);
    return found;
}

void GridSelection::setUserSort(int Col, zv::grid::SortOrder Order)
{
    m_sortColumn = Col;
    m_sortOrder = int(Order);
}

} // namespace modShared
