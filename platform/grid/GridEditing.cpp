/*
 * Runs check cells and the in-place editor on top of QTableView. Callers and signals use grid
 * rows, which are converted to model rows where the model is touched. An edit starts in edit,
 * which asks the owner and notes the cell in m_editIndex; commitData has the text validated, and
 * closeEditor ends the edit. A refusal is handed on through m_refusedEditor, so commitData has to
 * come before closeEditor for the editor to stay open.
 */
#include "platform/grid/Grid.h"

#include "platform/grid/GridModel.h"

#include <QMetaProperty>
#include <QPointer>
#include <QTimer>

namespace zv::grid {

// Check cells and editing in place: the owner is asked before an edit, a text is checked
// before it is stored, and a move away from the cell is asked for.

CheckState Grid::cellChecked(int row, int col) const
{
    if (!isDataRow(row) || col < 0 || col >= cols())
        return CheckState::None;
    return m_model->checkState(modelRow(row), col);
}

bool Grid::isChecked(int row, int col) const
{
    const CheckState s = cellChecked(row, col);
    return s == CheckState::Checked || s == CheckState::Grayed;
}

void Grid::setCellChecked(int row, int col, CheckState state)
{
    if (!isDataRow(row) || col < 0 || col >= cols())
        return;
    // This mark outranks the text of a Boolean cell from now on, because GridModel::checkState
    // looks at the style first.
    m_model->editStyle(modelRow(row), col).check = qint8(state);
    m_model->changedCell(modelRow(row), col);
}

bool Grid::isEditable() const
{
    return m_model->editable;
}

void Grid::setEditable(bool on)
{
    m_model->editable = on;
    // The triggers alone do not stop an edit started by code, which passes AllEditTriggers; edit
    // and toggleCheck therefore test the model's flag too.
    setEditTriggers(on ? EditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed) : EditTriggers(NoEditTriggers));
}

void Grid::toggleCheck(int row, int col)
{
    if (!m_model->editable)
        return;
    const CheckState state = cellChecked(row, col);
    if (state == CheckState::None || state == CheckState::Grayed)
        return;
    bool cancel = false;
    Q_EMIT beforeEdit(row, col, &cancel);
    // The owner's handler may have removed rows, so the row is tested again and converted only
    // afterwards.
    if (cancel || !isDataRow(row))
        return;
    const int mr = modelRow(row);
    const bool checking = state == CheckState::Unchecked;
    // The mark is written where checkState reads it: in the style if that holds one, else in the
    // cell's text.
    if (const CellStyle *cs = m_model->style(mr, col); cs && cs->check >= 0) {
        m_model->editStyle(mr, col).check = qint8(checking ? CheckState::Checked : CheckState::Unchecked);
    } else {
        // A Boolean cell keeps the spelling its text already uses.
        const QStringView old = m_model->cell(mr, col);
        // "True" turns into "False", while "1", "-1" and an empty text take the digits.
        const bool words = !old.isEmpty() && old[0].isLetter();
        m_model->setCell(mr, col, words ? (checking ? QStringLiteral("True") : QStringLiteral("False"))
                                        : (checking ? QStringLiteral("1") : QStringLiteral("0")));
    }
    m_model->changedCell(mr, col);
    Q_EMIT afterEdit(row, col);
}

bool Grid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (!index.isValid() || !m_model->editable)
        return false;
    const bool starts = trigger == AllEditTriggers || (editTriggers() & trigger);
    // A trigger that opens no editor, or one that comes during an edit, goes straight to the view
    // without a question to the owner.
    if (!starts || state() == EditingState)
        return QTableView::edit(index, trigger, event);
    // Check cells open no editor; toggleCheck changes them.
    if (m_model->checkState(index.row(), index.column()) != CheckState::None)
        return false;
    bool cancel = false;
    Q_EMIT beforeEdit(gridRow(index.row()), index.column(), &cancel);
    if (cancel)
        return false;
    const bool opened = QTableView::edit(index, trigger, event);
    if (opened)
        m_editIndex = index;
    return opened;
}

bool Grid::editCell(int row, int col)
{
    if (!isDataRow(row) || col < 0 || col >= cols() || !m_redraw)
        return false;
    const QModelIndex index = m_model->index(modelRow(row), col);
    {
        // The inner scope ends this guard before edit puts its question to the owner.
        const TellOnce tell(*this);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    return edit(index, AllEditTriggers, nullptr);
}

void Grid::commitData(QWidget *editor)
{
    // A question the check puts takes the focus from the editor, which commits again: that
    // one waits for the check's answer.
    if (m_validating)
        return;
    const QModelIndex index = m_editIndex;
    if (editor && index.isValid()) {
        const QMetaProperty user = editor->metaObject()->userProperty();
        const QString text = user.isValid() ? user.read(editor).toString() : QString();
        bool cancel = false;
        // The handler may destroy the editor or end the edit. The guarded pointer and m_editIndex
        // show that afterwards, and then there is nothing left to store.
        QPointer<QWidget> alive(editor);
        m_validating = editor;
        Q_EMIT validateEdit(gridRow(index.row()), index.column(), text, &cancel);
        m_validating = nullptr;
        if (!alive || !m_editIndex.isValid())
            return;
        if (cancel) {
            m_refusedEditor = editor;
            return;
        }
    }
    QTableView::commitData(editor);
}

void Grid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (editor && editor == m_validating)
        return;
    if (editor && editor == m_refusedEditor) {
        // The text was refused: the editor stays, and so does the current cell; a mouse press
        // that took the focus from it goes nowhere.
        m_refusedEditor = nullptr;
        m_holdEdit = true;
        // The zero timer gives the focus back after the present event is done. With the editor as
        // its context, the call is dropped if the editor is destroyed first.
        QTimer::singleShot(0, editor, [this, editor] {
            m_holdEdit = false;
            editor->setFocus();
        });
        return;
    }
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
        const QModelIndex next = moveCursor(hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious,
                                            Qt::NoModifier);
        // When the owner refuses the move, the editor still closes but the current cell stays.
        if (next.isValid() && !allowMove(next))
            hint = QAbstractItemDelegate::NoHint;
    }
    // Cleared before the base call, because the view may open the next cell's editor in there, and
    // edit then sets m_editIndex anew.
    m_editIndex = QPersistentModelIndex();
    QTableView::closeEditor(editor, hint);
}

bool Grid::allowMove(const QModelIndex &target)
{
    const QModelIndex current = currentIndex();
    if (!target.isValid() || target == current)
        return true;
    bool cancel = false;
    // With no current cell the owner is told row -1 and column 0 as the place left.
    Q_EMIT beforeRowColChange(current.isValid() ? gridRow(current.row()) : -1, current.isValid() ? current.column() : 0,
                              gridRow(target.row()), target.column(), &cancel);
    return !cancel;
}

} // namespace zv::grid
