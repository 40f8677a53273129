#pragma once

#include <QString>

namespace zv::grid {
class Grid;
enum class SortOrder;
} // namespace zv::grid

namespace modShared {

// What a control's grid keeps across a reload: the key (row data) of the row that was
// current, and the user's last sort by a column title.
class GridSelection
{
public:
    // The current data row's key, "" when no data row is current.
    void save(const zv::grid::Grid &Grid);
    // The user's sort comes back; then the first row from the top with the saved key becomes
    // current and is scrolled into view, and without one no row is current. Returns that
    // row, 0 when none.
    int restore(zv::grid::Grid &Grid) const;
    // The user sorted by a column title.
    void setUserSort(int Col, zv::grid::SortOrder Order);

    const QString &selectedKey() const { return m_selectedKey; }

private:
    QString m_selectedKey;
    int m_sortColumn = 0;
    int m_sortOrder = 0; // a zv::grid::SortOrder, 0 while the user has not sorted
};

} // namespace modShared
