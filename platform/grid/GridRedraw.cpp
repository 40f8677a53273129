#include "platform/grid/Grid.h"

#include "platform/grid/GridModel.h"

#include <QItemSelectionModel>

#include <algorithm>

namespace zv::grid {

// Redraw off and on: while it is off, the current row and the selection are kept aside and
// the view is not told of changes; switching it on applies them all at once.

bool Grid::redraw() const
{
    return m_redraw;
}

void Grid::capturePending()
{
    // The focus mark is kept too: the current cell, chosen or not.
    m_pendingRow = currentRow();
    m_pendingCol = col();
    const QList<int> sel = selectedRows();
    m_pendingSelection.assign(sel.begin(), sel.end());
}

void Grid::setRedraw(bool on)
{
    if (on == m_redraw)
        return;
    if (!on) {
        capturePending();
        m_redraw = false;
        viewport()->setUpdatesEnabled(false);
        m_model->beginBatch();
        return;
    }
    m_model->endBatch();
    m_redraw = true;
    applyColumns();
    applyRows();
    applyPendingSelection();
    viewport()->setUpdatesEnabled(true);
    viewport()->update();
}

void Grid::applyPendingSelection()
{
    // Told once, even when the same row is chosen again: its texts may be new.
    const TellOnce tell(*this, true);
    selectionModel()->clear();
    if (cols() == 0)
        return;
    if (isDataRow(m_pendingRow))
        selectionModel()->setCurrentIndex(m_model->index(modelRow(m_pendingRow), shownCol(std::clamp(m_pendingCol, 0, cols() - 1))),
                                          QItemSelectionModel::NoUpdate);
    QItemSelection selection;
    for (int r : m_pendingSelection) {
        if (isDataRow(r))
            selection.select(m_model->index(modelRow(r), 0), m_model->index(modelRow(r), cols() - 1));
    }
    selectionModel()->select(selection, QItemSelectionModel::Select);
}

} // namespace zv::grid
