/*
 * Carries the current entry and the user's sort over a reload by key, since row numbers do not
 * survive one. save() notes the key, the load refills the grid, and restore() sorts and then looks
 * the key up.
 */
#include "Objects/shared/control/GridSelection.h"

#include "platform/grid/Grid.h"

namespace modShared {

void GridSelection::save(const zv::grid::Grid &Grid)
{
    const int row = Grid.row();
    // A current data row wins even over a kept key; the kept one survives only when no data row is
    // current.
    if (row > 0)
        m_selectedKey = Grid.rowData(row).toString();
    else if (!m_kept)
        m_selectedKey.clear();
}

void GridSelection::keep(const QString &Key)
{
    m_selectedKey = Key;
    m_kept = !Key.isEmpty();
}

int GridSelection::restore(zv::grid::Grid &Grid)
{
    m_kept = false;
    // Sorting comes before the search, because it moves rows and a row number found earlier would
    // point at another entry.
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

bool GridSelection::reload(zv::grid::Grid &Grid, const std::function<void()> &Load, const std::function<bool()> &Ended)
{
    save(Grid);
    Load();
    if (Ended && Ended())
        return false;
    restore(Grid);
    return true;
}

void GridSelection::setUserSort(int Col, zv::grid::SortOrder Order)
{
    m_sortColumn = Col;
    m_sortOrder = int(Order);
}

QString CurrentRowKey(const zv::grid::Grid &Grid)
{
    const int row = Grid.row();
    return row > 0 ? Grid.rowData(row).toString() : QString();
}

QString CurrentCell(const zv::grid::Grid &Grid, int Col)
{
    const int row = Grid.row();
    return row > 0 ? Grid.textMatrix(row, Col) : QString();
}

int FindRowAgain(zv::grid::Grid &Grid, const QString &Key)
{
    const int row = Key.isEmpty() ? -1 : Grid.findRowData(Key, 1);
    // A hidden row counts as gone, so no command runs on an entry the user cannot see.
    if (row <= 0 || Grid.isRowHidden(row)) {
        Grid.setRow(-1);
        return 0;
    }
    if (Grid.row() != row)
        Grid.setRow(row);
    return row;
}

} // namespace modShared
