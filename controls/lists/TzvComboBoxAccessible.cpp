/*
 * Answers a screen reader's questions about a combo by reading the combo's current state on each
 * call, so nothing is cached that could go stale. Child 0 is the edit and child 1 is the list,
 * which counts only while listShown() is true; the count, lookup, index and hit-test methods all
 * rest on that numbering and must change together. The edit's own interface points back to the
 * combo, which closes the tree in both directions.
 */
#include "controls/lists/TzvComboBoxAccessible.h"

#include "controls/lists/TzvComboBox.h"
#include "platform/ui/Accessibility.h"

#include <QLabel>
#include <QLineEdit>

namespace zv {

TzvComboBoxAccessible::TzvComboBoxAccessible(TzvComboBox *combo)
    : QAccessibleWidget(combo, QAccessible::ComboBox)
{
}

TzvComboBox *TzvComboBoxAccessible::combo() const
{
    return static_cast<TzvComboBox *>(widget());
}

QString TzvComboBoxAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        return ui::accessibleNameOf(combo());
    case QAccessible::Value:
        return combo()->GetText();
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State TzvComboBoxAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    const bool drops = combo()->Style() != orcsSimple;
    // The simple style sets none of these four. A closed drop-down is expandable and collapsed
    // with a popup, and opening it swaps collapsed for expanded.
    s.expandable = drops;
    s.expanded = drops && combo()->DroppedDown();
    s.collapsed = drops && !combo()->DroppedDown();
    s.hasPopup = drops;
    s.editable = !combo()->Edit()->isReadOnly();
    s.readOnly = combo()->Edit()->isReadOnly();
    return s;
}

QList<QPair<QAccessibleInterface *, QAccessible::Relation>> TzvComboBoxAccessible::relations(QAccessible::Relation match) const
{
    // Label is taken out of the base class's search because it is answered below; leaving it in
    // could report the same label twice.
    auto rels = QAccessibleWidget::relations(match & ~QAccessible::Relation(QAccessible::Label));
    if (match & QAccessible::Label) {
        if (QLabel *label = ui::labelOf(combo())) {
            if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(label))
                rels.append({iface, QAccessible::Label});
        }
    }
    return rels;
}

bool TzvComboBoxAccessible::listShown() const
{
    return combo()->Style() == orcsSimple || combo()->DroppedDown();
}

int TzvComboBoxAccessible::childCount() const
{
    return listShown() ? 2 : 1;
}

QAccessibleInterface *TzvComboBoxAccessible::child(int index) const
{
    if (index == 0)
        return QAccessible::queryAccessibleInterface(combo()->Edit());
    // While the drop-down is closed, index 1 gives null, in step with a childCount() of 1.
    if (index == 1 && listShown())
        return QAccessible::queryAccessibleInterface(combo()->List());
    return nullptr;
}

QAccessibleInterface *TzvComboBoxAccessible::focusChild() const
{
    return combo()->Edit()->hasFocus() ? child(0) : nullptr;
}

int TzvComboBoxAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    if (child->object() == combo()->Edit())
        return 0;
    if (child->object() == combo()->List() && listShown())
        return 1;
    return -1;
}

QAccessibleInterface *TzvComboBoxAccessible::childAt(int x, int y) const
{
    // Runs backwards so that the list is tried before the edit and wins where their rectangles
    // overlap.
    for (int i = childCount() - 1; i >= 0; --i) {
        QAccessibleInterface *part = child(i);
        if (part && part->rect().contains(x, y))
            return part;
    }
    return nullptr;
}

QStringList TzvComboBoxAccessible::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    if (combo()->Style() != orcsSimple && combo()->isEnabled())
        names << showMenuAction() << pressAction();
    return names;
}

void TzvComboBoxAccessible::doAction(const QString &actionName)
{
    if ((actionName == showMenuAction() || actionName == pressAction()) && combo()->Style() != orcsSimple) {
        // Both actions toggle, so the same one opens and closes the list.
        combo()->SetDroppedDown(!combo()->DroppedDown());
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

TzvComboEditAccessible::TzvComboEditAccessible(QLineEdit *edit, TzvComboBox *combo)
    : ui::AccessibleLineEdit(edit)
    , m_combo(combo)
{
}

QAccessibleInterface *TzvComboEditAccessible::parent() const
{
    // The default would follow the widget parent, which is the panel while one holds the edit, and
    // would then contradict child(0) of the combo.
    return QAccessible::queryAccessibleInterface(m_combo);
}

} // namespace zv
