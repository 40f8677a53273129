#include "platform/grid/Grid.h"

#include "platform/grid/GridModel.h"

#include <QHeaderView>
#include <QScopeGuard>

#include <algorithm>

namespace zv::grid {

// Hidden rows and outline nodes: a collapsed node hides the rows it heads.

void Grid::applyRows()
{
    const int n = int(m_model->rows.size());
    const int base = verticalHeader()->defaultSectionSize();
    if (!m_model->anyHidden && !m_model->anyHeights)
        return;
    // A row header that may paint works out where each row it hides stood, a walk over all
    // rows for every one: a filter hiding thousands of rows spent most of a load there. Only
    // its own flag is restored, so a parent holding off its updates still holds off the header's.
    QHeaderView *rowHeader = verticalHeader();
    const bool heldOff = rowHeader->testAttribute(Qt::WA_ForceUpdatesDisabled);
    rowHeader->setUpdatesEnabled(false);
    const auto restore = qScopeGuard([rowHeader, heldOff] {
        if (!heldOff)
            rowHeader->setUpdatesEnabled(true);
    });
    for (int r = 0; r < n; ++r) {
        const Row &row = m_model->rows[size_t(r)];
        const bool hide = row.hidden || row.outlineHidden;
        if (m_model->anyHidden && QTableView::isRowHidden(r) != hide)
            QTableView::setRowHidden(r, hide);
        if (m_model->anyHeights) {
            const int h = row.height < 0 ? base : row.height;
            if (rowHeight(r) != h && !hide)
                verticalHeader()->resizeSection(r, h);
        }
    }
}

bool Grid::rowHidden(int row) const
{
    return isDataRow(row) && m_model->rows[size_t(modelRow(row))].hidden;
}

void Grid::setRowHidden(int row, bool hidden)
{
    if (!isDataRow(row))
        return;
    Row &r = m_model->rows[size_t(modelRow(row))];
    r.hidden = hidden;
    if (hidden) {
        m_model->anyHidden = true;
        // Commands act on what the user can see: a hidden row is neither selected nor current.
        if (!m_redraw) {
            std::erase(m_pendingSelection, row);
            if (m_pendingRow == row)
                m_pendingRow = -1;
        } else {
            const TellOnce tell(*this);
            setRowSelected(row, false);
            const QModelIndex current = currentIndex();
            if (current.isValid() && current.row() == modelRow(row))
                selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        }
    }
    if (m_redraw)
        QTableView::setRowHidden(modelRow(row), hidden || r.outlineHidden);
}

bool Grid::isRowHidden(int row) const
{
    if (!isDataRow(row))
        return false;
    const Row &r = m_model->rows[size_t(modelRow(row))];
    return r.hidden || r.outlineHidden;
}

bool Grid::isNode(int row) const
{
    return isDataRow(row) && m_model->rows[size_t(modelRow(row))].node;
}

void Grid::setNode(int row, bool node, int level)
{
    if (!isDataRow(row))
        return;
    Row &r = m_model->rows[size_t(modelRow(row))];
    r.node = node;
    r.level = quint8(std::clamp(level, 0, 255));
    if (!node)
        r.collapsed = false;
    applyOutline();
}

int Grid::outlineLevel(int row) const
{
    return isNode(row) ? m_model->rows[size_t(modelRow(row))].level : -1;
}

bool Grid::isCollapsed(int row) const
{
    return isNode(row) && m_model->rows[size_t(modelRow(row))].collapsed;
}

void Grid::setCollapsed(int row, bool collapsed)
{
    if (!isNode(row))
        return;
    m_model->rows[size_t(modelRow(row))].collapsed = collapsed;
    applyOutline();
}

void Grid::toggleNode(int row)
{
    setCollapsed(row, !isCollapsed(row));
}

void Grid::outline(int level)
{
    for (Row &r : m_model->rows) {
        if (r.node)
            r.collapsed = r.level >= level;
    }
    applyOutline();
}

void Grid::expandTo(int row)
{
    if (!isDataRow(row))
        return;
    // Every node above whose range holds the row is an ancestor.
    int mr = modelRow(row);
    int bound = m_model->rows[size_t(mr)].node ? m_model->rows[size_t(mr)].level : 256;
    for (int r = mr - 1; r >= 0 && bound > 0; --r) {
        Row &candidate = m_model->rows[size_t(r)];
        if (candidate.node && candidate.level < bound) {
            candidate.collapsed = false;
            bound = candidate.level;
        }
    }
    applyOutline();
}

int Grid::nodeOf(int row) const
{
    if (!isDataRow(row))
        return -1;
    const int mr = modelRow(row);
    const int bound = m_model->rows[size_t(mr)].node ? m_model->rows[size_t(mr)].level : 256;
    for (int r = mr - 1; r >= 0; --r) {
        const Row &candidate = m_model->rows[size_t(r)];
        if (candidate.node && candidate.level < bound)
            return gridRow(r);
    }
    return -1;
}

int Grid::outlineCol() const
{
    return m_model->outlineCol;
}

void Grid::setOutlineCol(int col)
{
    m_model->outlineCol = col;
    m_model->changedAll();
}

void Grid::applyOutline()
{
    // Open nodes above a row, by level; a row is hidden when one of them is collapsed.
    std::vector<std::pair<int, bool>> stack;
    int collapsedAbove = 0;
    for (Row &r : m_model->rows) {
        if (r.node) {
            while (!stack.empty() && stack.back().first >= r.level) {
                collapsedAbove -= stack.back().second ? 1 : 0;
                stack.pop_back();
            }
        }
        r.outlineHidden = collapsedAbove > 0;
        if (r.outlineHidden)
            m_model->anyHidden = true;
        if (r.node) {
            stack.emplace_back(r.level, r.collapsed);
            collapsedAbove += r.collapsed ? 1 : 0;
        }
    }
    if (m_redraw) {
        applyRows();
        m_model->changedAll(); // the expand and collapse marks
    }
}

} // namespace zv::grid
