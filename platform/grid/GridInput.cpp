#include "platform/grid/Grid.h"

#include "platform/grid/GridModel.h"
#include "platform/ui/FirstMove.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolTip>

#include <utility>

namespace zv::grid {

// Mouse and keys: clicks, the row under the mouse, check cells toggled by Space, moves by
// arrow keys and Tab, and cell tooltips.

int Grid::mouseRow() const
{
    return m_mouseRow;
}

int Grid::mouseCol() const
{
    return m_mouseCol;
}

int Grid::rowAt(QPoint viewportPos) const
{
    const int r = QTableView::rowAt(viewportPos.y());
    return r < 0 ? -1 : gridRow(r);
}

int Grid::colAt(QPoint viewportPos) const
{
    return columnAt(viewportPos.x());
}

void Grid::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // A press that would leave a refused edit, or that the owner keeps from moving, goes nowhere,
    // and its release neither.
    m_swallowRelease = m_holdEdit || (event->button() == Qt::LeftButton && index.isValid() && !allowMove(index));
    if (m_swallowRelease) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && index.isValid() && index.column() == m_model->outlineCol
        && m_model->rows[size_t(index.row())].node && pos.x() - visualRect(index).left() < 16) {
        toggleNode(gridRow(index.row()));
    }
    const TellOnce tell(*this);
    QTableView::mousePressEvent(event);
}

void Grid::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (std::exchange(m_swallowRelease, false)) {
        event->accept();
        return;
    }
    {
        const TellOnce tell(*this);
        QTableView::mouseReleaseEvent(event);
    }
    const int r = index.isValid() ? gridRow(index.row()) : -1;
    const int c = index.isValid() ? index.column() : -1;
    if (event->button() == Qt::LeftButton && index.isValid()) {
        if (m_model->checkState(index.row(), index.column()) != CheckState::None)
            toggleCheck(r, c);
        Q_EMIT cellClicked(r, c);
    }
    Q_EMIT mouseReleased(event->button(), r, c);
}

void Grid::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_mouseRow = index.isValid() ? gridRow(index.row()) : -1;
    m_mouseCol = index.isValid() ? index.column() : -1;
    {
        const TellOnce tell(*this);
        QTableView::mouseMoveEvent(event);
    }
    Q_EMIT mouseMoved(m_mouseRow, m_mouseCol);
}

void Grid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    {
        const TellOnce tell(*this);
        QTableView::mouseDoubleClickEvent(event);
    }
    if (index.isValid())
        Q_EMIT cellDoubleClicked(gridRow(index.row()), index.column());
}

void Grid::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && current.isValid()
        && m_model->checkState(current.row(), current.column()) != CheckState::None) {
        const int row = gridRow(current.row());
        toggleCheck(row, current.column());
        event->accept();
        if (m_spaceClicks)
            Q_EMIT cellClicked(row, current.column());
        return;
    }
    // The first Up or Down from the focus mark chooses the marked row (the first arrow never
    // skips the row the user sees marked).
    if (current.isValid() && selectionMode() == SingleSelection && state() != EditingState) {
        const TellOnce tell(*this);
        if (ui::chooseOnFirstMove(*this, *event)) {
            event->accept();
            return;
        }
    }
    CursorAction action = MoveNext;
    bool moves = true;
    switch (event->key()) {
    case Qt::Key_Up: action = MoveUp; break;
    case Qt::Key_Down: action = MoveDown; break;
    case Qt::Key_Left: action = MoveLeft; break;
    case Qt::Key_Right: action = MoveRight; break;
    case Qt::Key_PageUp: action = MovePageUp; break;
    case Qt::Key_PageDown: action = MovePageDown; break;
    case Qt::Key_Home: action = MoveHome; break;
    case Qt::Key_End: action = MoveEnd; break;
    case Qt::Key_Tab: action = MoveNext; moves = tabKeyNavigation(); break;
    case Qt::Key_Backtab: action = MovePrevious; moves = tabKeyNavigation(); break;
    default: moves = false; break;
    }
    if (moves && current.isValid()) {
        // A key the editor passed on: its text is checked before the move is asked for.
        if (QWidget *editor = state() == EditingState ? indexWidget(m_editIndex) : nullptr) {
            commitData(editor);
            if (std::exchange(m_refusedEditor, nullptr) == editor) {
                event->accept();
                return;
            }
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
        if (!allowMove(moveCursor(action, event->modifiers()))) {
            event->accept();
            return;
        }
    }
    const TellOnce tell(*this);
    QTableView::keyPressEvent(event);
    // A move that cannot go further (Up on the first row) chooses the row the focus marks, so
    // the arrows reach every row.
    if (moves && current.isValid() && current == currentIndex() && event->modifiers() == Qt::NoModifier
        && selectionMode() == SingleSelection && !selectionModel()->isSelected(current))
        selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void Grid::focusInEvent(QFocusEvent *event)
{
    // Qt makes the first cell current when the keyboard brings the focus: that is the focus
    // mark, and it chooses nothing. row() stays -1 until the user selects a row, so the
    // commands that follow it (Tab, then Alt+D; a dialog closing, then Enter) find none.
    const bool hadCurrent = currentIndex().isValid();
    const TellOnce tell(*this);
    QTableView::focusInEvent(event);
    const QModelIndex marked = currentIndex();
    if (hadCurrent || !marked.isValid())
        return;
    if (!m_redraw) {
        // The rows shown are not the model's while redraw is off: nothing is marked.
        const QSignalBlocker quiet(selectionModel());
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    if (selectionMode() == NoSelection && !selectionModel()->hasSelection()) {
        // A grid that selects nothing chooses by its current cell, as before.
        selectionModel()->select(marked, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return;
    }
    markFocusCell(marked);
}

void Grid::markFocusCell(const QModelIndex &first)
{
    // A row kept selected (through a reload) takes the mark: the row shown chosen is row().
    const QModelIndexList selected = selectionModel()->selectedRows(first.column());
    selectionModel()->setCurrentIndex(selected.isEmpty() ? first : selected.first(), QItemSelectionModel::NoUpdate);
}

void Grid::markFocusCellLater()
{
    if (m_markPending || !hasFocus())
        return;
    m_markPending = true;
    QTimer::singleShot(0, this, [this] {
        m_markPending = false;
        // A grid that selects nothing would choose by it: it waits for the user's key.
        if (!hasFocus() || !m_redraw || currentIndex().isValid() || selectionMode() == NoSelection)
            return;
        const QModelIndex first = moveCursor(MoveHome, Qt::NoModifier);
        if (!first.isValid())
            return;
        const TellOnce tell(*this);
        markFocusCell(first);
    });
}

bool Grid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        QString tip;
        if (index.isValid()) {
            tip = cellToolTip(gridRow(index.row()), index.column());
            if (tip.isEmpty())
                tip = toolTip();
        }
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
        return true;
    }
    if (event->type() == QEvent::Leave) {
        m_mouseRow = -1;
        m_mouseCol = -1;
    }
    // A scroll bar coming or going changes the room the last column may take.
    if (event->type() == QEvent::Resize) {
        const bool handled = QTableView::viewportEvent(event);
        extendLastColumn();
        return handled;
    }
    return QTableView::viewportEvent(event);
}

bool Grid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            auto *me = static_cast<QMouseEvent *>(event);
            m_mouseRow = 0;
            m_mouseCol = horizontalHeader()->logicalIndexAt(me->position().toPoint());
            Q_EMIT mouseMoved(m_mouseRow, m_mouseCol);
        } else if (event->type() == QEvent::Leave) {
            m_mouseRow = -1;
            m_mouseCol = -1;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void Grid::leaveEvent(QEvent *event)
{
    m_mouseRow = -1;
    m_mouseCol = -1;
    QTableView::leaveEvent(event);
}

} // namespace zv::grid
