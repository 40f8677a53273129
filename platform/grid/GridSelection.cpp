/*
 * Keeps the current cell and the selected rows in one of two places: Qt's selection model while
 * redraw is on, the m_pending fields while it is off. The getters and setters branch on m_redraw,
 * so callers use the same grid row numbers either way. tellCurrent compares the current row and
 * column with the pair it told last, so currentCellChanged goes out for a change or a forced
 * repeat. Focus and selection changes are also passed on to a screen reader.
 */
#include "platform/grid/Grid.h"

#include "platform/grid/GridAccessible.h"
#include "platform/grid/GridModel.h"

#include <QAccessible>
#include <QHeaderView>
#include <QItemSelectionModel>

#include <algorithm>
#include <utility>

namespace zv::grid {

// The current cell and the selected rows.

int Grid::currentRow() const
{
    if (!m_redraw)
        return m_pendingRow;
    const QModelIndex current = currentIndex();
    return current.isValid() ? gridRow(current.row()) : -1;
}

int Grid::row() const
{
    const int current = currentRow();
    // Where rows can be selected, a focus mark on an unselected row does not count: this gives -1
    // while currentRow still gives the row.
    if (current < 0 || selectionMode() == NoSelection)
        return current;
    return isRowSelected(current) ? current : -1;
}

// A number that is not a data row clears both the current row and the selection, which selectNone
// relies on.
void Grid::setRow(int row)
{
    if (!m_redraw) {
        m_pendingRow = isDataRow(row) ? row : -1;
        m_pendingSelection.clear();
        if (m_pendingRow >= 0)
            m_pendingSelection.push_back(m_pendingRow);
        return;
    }
    const TellOnce tell(*this);
    if (!isDataRow(row)) {
        selectionModel()->clear();
        return;
    }
    // With no columns, cols() - 1 is -1; the inner max keeps the clamp's upper bound from falling
    // below its lower one, which std::clamp does not allow.
    const int c = shownCol(std::clamp(col(), 0, std::max(cols() - 1, 0)));
    selectionModel()->setCurrentIndex(m_model->index(modelRow(row), c),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int Grid::shownCol(int col) const
{
    const auto shown = [this](int c) { return !isColumnHidden(c) && columnWidth(c) > 0; };
    if (col >= 0 && col < cols() && shown(col))
        return col;
    // The fallback is the first shown column in visual order, which differs from model order once
    // columns have been moved. If none is shown, the given number comes back unchanged.
    const QHeaderView *header = horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (shown(c))
            return c;
    }
    return col;
}

int Grid::col() const
{
    if (!m_redraw)
        return m_pendingCol;
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : 0;
}

void Grid::setCol(int col)
{
    if (col < 0 || col >= cols())
        return;
    m_pendingCol = col;
    // NoUpdate moves the current cell alone and leaves the selected rows as they are.
    if (m_redraw && currentIndex().isValid())
        selectionModel()->setCurrentIndex(m_model->index(currentIndex().row(), col), QItemSelectionModel::NoUpdate);
}

void Grid::setMultiSelect(bool on)
{
    m_multi = on;
    setSelectionMode(on ? ExtendedSelection : SingleSelection);
}

QList<int> Grid::selectedRows() const
{
    QList<int> out;
    if (!m_redraw) {
        // Newly selected rows are appended to the pending list, so a copy is sorted here to give
        // ascending rows as the other branch does.
        std::vector<int> sel = m_pendingSelection;
        std::sort(sel.begin(), sel.end());
        sel.erase(std::unique(sel.begin(), sel.end()), sel.end());
        out = QList<int>(sel.begin(), sel.end());
        return out;
    }
    // Two ranges can name the same row: ranges over rows 2 to 4 and 4 to 5 must give 2, 3, 4, 5.
    std::vector<int> rowsSeen;
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        for (int r = range.top(); r <= range.bottom(); ++r)
            rowsSeen.push_back(gridRow(r));
    }
    std::sort(rowsSeen.begin(), rowsSeen.end());
    rowsSeen.erase(std::unique(rowsSeen.begin(), rowsSeen.end()), rowsSeen.end());
    out = QList<int>(rowsSeen.begin(), rowsSeen.end());
    return out;
}

bool Grid::isRowSelected(int row) const
{
    if (!isDataRow(row))
        return false;
    if (!m_redraw)
        return std::find(m_pendingSelection.begin(), m_pendingSelection.end(), row) != m_pendingSelection.end();
    return selectionModel()->isRowSelected(modelRow(row), {});
}

void Grid::setRowSelected(int row, bool selected)
{
    if (!isDataRow(row) || cols() == 0)
        return;
    if (!m_redraw) {
        // Erased first in both cases, so selecting a row twice leaves it in the list once.
        std::erase(m_pendingSelection, row);
        if (selected)
            m_pendingSelection.push_back(row);
        return;
    }
    const QItemSelection range(m_model->index(modelRow(row), 0), m_model->index(modelRow(row), cols() - 1));
    const TellOnce tell(*this);
    selectionModel()->select(range, selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void Grid::selectNone()
{
    setRow(-1);
}

void Grid::tellCurrent()
{
    if (!m_redraw || m_holdTell > 0)
        return;
    const int r = row();
    const int c = col();
    // The exchange clears the flag before the row is looked at, so a forced repeat serves one
    // call. With no row it forces nothing, and the comparison below decides.
    const bool again = std::exchange(m_forceTell, false) && r >= 0;
    if (!again && r == m_toldRow && c == m_toldCol)
        return;
    // Stored before the signal, so a handler that leads back here with the same cell stops at the
    // comparison above.
    m_toldRow = r;
    m_toldCol = c;
    Q_EMIT currentCellChanged(r, c);
}

namespace {

// A cell's event for a screen reader; a cell in a column not shown is told as its row's first.
void tellAccessibility(Grid &grid, const QModelIndex &index, QAccessible::Event type)
{
    if (!QAccessible::isActive() || !index.isValid())
        return;
    QAccessibleEvent event(&grid, type);
    event.setChild(accessibleChildIndex(grid, index));
    QAccessible::updateAccessibility(&event);
}

} // namespace

// QTableView tells a screen reader its own child numbers, which count the hidden columns and
// rows: the base of both is called past it, and the cell is told by the numbers the grid's
// accessible table gives.
void Grid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (hasFocus())
        tellAccessibility(*this, current, QAccessible::Focus);
    QAbstractItemView::currentChanged(current, previous);
}

void Grid::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // One cell stands for the whole change. An empty list gives an invalid index, which
    // tellAccessibility drops.
    tellAccessibility(*this, selected.indexes().value(0), QAccessible::SelectionAdd);
    tellAccessibility(*this, deselected.indexes().value(0), QAccessible::SelectionRemove);
    QAbstractItemView::selectionChanged(selected, deselected);
}

} // namespace zv::grid
