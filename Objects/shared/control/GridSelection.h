#pragma once

#include <QString>

#include <functional>

namespace zv::grid {
class Grid;
enum class SortOrder;
} // namespace zv::grid

namespace modShared {

// What a control's grid keeps across a reload: the key (row data) of the row that was
// current, and the user's last sort by a column title. An entry a command edits is kept by its
// key until the reload after the edit has made it current again, whatever became of the
// current row meanwhile.
class GridSelection
{
public:
    // The current data row's key; when no data row is current, "" unless a key is kept.
    void save(const zv::grid::Grid &Grid);
    // Keeps Key (an entry being edited) for the next restore, even when no row is current at
    // the save before it.
    void keep(const QString &Key);
    // The user's sort comes back; then the first row from the top with the saved key becomes
    // current and is scrolled into view, and without one no row is current. Returns that
    // row, 0 when none. A kept key is let go.
    int restore(zv::grid::Grid &Grid);
    // A reload that keeps the current entry and the user's sort: save, Load, restore. When
    // Ended says the control ended during the load, the grid stays as the load left it and
    // false is returned.
    bool reload(zv::grid::Grid &Grid, const std::function<void()> &Load, const std::function<bool()> &Ended);
    // The user sorted by a column title.
    void setUserSort(int Col, zv::grid::SortOrder Order);

    const QString &selectedKey() const { return m_selectedKey; }

private:
    QString m_selectedKey;
    bool m_kept = false;
    int m_sortColumn = 0;
    int m_sortOrder = 0; // a zv::grid::SortOrder, 0 while the user has not sorted
};

// The key (row data) of the current data row, "" when none is current.
QString CurrentRowKey(const zv::grid::Grid &Grid);
// The current data row's text in Col, "" when none is current.
QString CurrentCell(const zv::grid::Grid &Grid, int Col);
// After a question: makes the shown row of Key current again and gives it; 0, with no row
// current, when the entry went meanwhile (or is hidden).
int FindRowAgain(zv::grid::Grid &Grid, const QString &Key);

} // namespace modShared
