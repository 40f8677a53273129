/*
 * Puts a QLineEdit's displayed text, caret and selection behind Qt's text and editable-text
 * interfaces. No text or offset is stored here: reads ask the edit each time. deleteText() and
 * insertText() both end in replaceText(), which selects a range and then types over or deletes it,
 * while setText() does the same for the whole value. Text is read through displayText() and
 * withheld under NoEcho, so offsets count displayed characters.
 */
#include "platform/ui/AccessibleLineEdit.h"

#include "platform/ui/Accessibility.h"

#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace zv::ui {

AccessibleLineEdit::AccessibleLineEdit(QLineEdit *edit, QAccessible::Role role)
    : QAccessibleWidget(edit, role)
{
}

QLineEdit *AccessibleLineEdit::lineEdit() const
{
    return static_cast<QLineEdit *>(widget());
}

QString AccessibleLineEdit::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        return accessibleNameOf(lineEdit());
    case QAccessible::Value:
        // A password box gives its stars, never the text.
        return lineEdit()->echoMode() == QLineEdit::NoEcho ? QString() : lineEdit()->displayText();
    case QAccessible::Description: {
        const QString own = QAccessibleWidget::text(t);
        return own.isEmpty() ? lineEdit()->placeholderText() : own;
    }
    default:
        return QAccessibleWidget::text(t);
    }
}

void AccessibleLineEdit::setText(QAccessible::Text t, const QString &text)
{
    if (t != QAccessible::Value) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    // Read-only stops only the user's typing; insert() from code would still change the text.
    if (lineEdit()->isReadOnly())
        return;
    // As typed over the whole text, so validators and change handlers see it.
    lineEdit()->selectAll();
    lineEdit()->insert(text);
}

QAccessible::State AccessibleLineEdit::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    const QLineEdit *edit = lineEdit();
    s.editable = !edit->isReadOnly();
    s.readOnly = edit->isReadOnly();
    s.passwordEdit = edit->echoMode() != QLineEdit::Normal;
    s.selectableText = true;
    if (edit->hasSelectedText())
        s.selected = true;
    return s;
}

QList<QPair<QAccessibleInterface *, QAccessible::Relation>> AccessibleLineEdit::relations(QAccessible::Relation match) const
{
    // The base is asked for the other relations only, so a label is not listed twice; labelOf()
    // also finds one tied to a widget that hands its focus on to the same place.
    auto rels = QAccessibleWidget::relations(match & ~QAccessible::Relation(QAccessible::Label));
    if (match & QAccessible::Label) {
        if (QLabel *label = labelOf(widget())) {
            if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(label))
                rels.append({iface, QAccessible::Label});
        }
    }
    return rels;
}

void *AccessibleLineEdit::interface_cast(QAccessible::InterfaceType t)
{
    // Each interface is a separate base at its own address, so the cast must be made before the
    // pointer becomes void.
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (t == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

void AccessibleLineEdit::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // A line edit has at most one selection, index 0; any other index reads as the empty range 0
    // to 0. With "ell" selected in "hello" the result is 1 and 4, the end being one past the last
    // selected character.
    if (selectionIndex != 0 || !lineEdit()->hasSelectedText())
        return;
    *startOffset = int(lineEdit()->selectionStart());
    *endOffset = *startOffset + int(lineEdit()->selectedText().size());
}

int AccessibleLineEdit::selectionCount() const
{
    return lineEdit()->hasSelectedText() ? 1 : 0;
}

void AccessibleLineEdit::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void AccessibleLineEdit::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        lineEdit()->deselect();
}

void AccessibleLineEdit::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    const int count = characterCount();
    // QLineEdit ignores a start beyond the text, so both ends are brought into range first. With
    // five characters, 3 to 99 becomes start 3, length 2; 4 to 1 gives length -3, which selects
    // backwards. An empty range selects nothing and puts the caret there, which insertText()
    // relies on.
    startOffset = std::clamp(startOffset, 0, count);
    endOffset = std::clamp(endOffset, 0, count);
    lineEdit()->setSelection(startOffset, endOffset - startOffset);
}

int AccessibleLineEdit::cursorPosition() const
{
    return lineEdit()->cursorPosition();
}

void AccessibleLineEdit::setCursorPosition(int position)
{
    lineEdit()->setCursorPosition(position);
}

QString AccessibleLineEdit::text(int startOffset, int endOffset) const
{
    // A reversed range must stop here: 5 to 4 would give length -1, which mid() takes as
    // everything up to the end.
    if (lineEdit()->echoMode() == QLineEdit::NoEcho || startOffset > endOffset)
        return {};
    return lineEdit()->displayText().mid(startOffset, endOffset - startOffset);
}

int AccessibleLineEdit::characterCount() const
{
    return lineEdit()->echoMode() == QLineEdit::NoEcho ? 0 : int(lineEdit()->displayText().size());
}

QRect AccessibleLineEdit::characterRect(int offset) const
{
    // Measured from where the text starts; a text scrolled within a narrow box is not
    // followed, which only shifts the rectangles a magnifier shows.
    const QLineEdit *edit = lineEdit();
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect area = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                           .marginsRemoved(edit->textMargins());
    const QString shown = edit->displayText();
    if (offset < 0 || offset >= shown.size())
        return {};
    const QFontMetrics metrics = edit->fontMetrics();
    const int x = metrics.horizontalAdvance(shown.left(offset));
    const int width = metrics.horizontalAdvance(shown.at(offset));
    const int top = area.top() + (area.height() - metrics.height()) / 2;
    const QRect local(area.left() + 1 + x, top, width, metrics.height());
    return QRect(edit->mapToGlobal(local.topLeft()), local.size());
}

int AccessibleLineEdit::offsetAtPoint(const QPoint &point) const
{
    return lineEdit()->cursorPositionAt(lineEdit()->mapFromGlobal(point));
}

void AccessibleLineEdit::scrollToSubstring(int startIndex, int endIndex)
{
    // The end comes first, so the start, shown last, wins when the box is too narrow for both. The
    // caret stays at the start.
    lineEdit()->setCursorPosition(endIndex);
    lineEdit()->setCursorPosition(startIndex);
}

QString AccessibleLineEdit::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = offset;
    return {};
}

void AccessibleLineEdit::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void AccessibleLineEdit::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

void AccessibleLineEdit::replaceText(int startOffset, int endOffset, const QString &text)
{
    // Through the edit's own editing, so the box's validator and handlers see the change.
    QLineEdit *edit = lineEdit();
    if (edit->isReadOnly())
        return;
    // The range is selected first, as insert() and del() act on the selection: replacing 1 to 4 of
    // "hello" by "ipp" gives "hippo".
    setSelection(0, startOffset, endOffset);
    if (text.isEmpty()) {
        // With nothing selected del() would remove the character after the caret, so an empty
        // range with empty text has to do nothing.
        if (edit->hasSelectedText())
            edit->del();
    } else {
        edit->insert(text);
    }
}

} // namespace zv::ui
