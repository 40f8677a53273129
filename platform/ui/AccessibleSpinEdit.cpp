/*
 * Reads and steps a number kept by a second widget, reached through its "value", "minimum" and
 * "maximum" properties, while the text comes from the box. Increase and decrease go from
 * doAction() through setCurrentValue() into the "value" property, under the condition canStep()
 * sets. Once the arrows are destroyed the QPointer is null: the value, minimum and maximum come
 * back as invalid QVariants and stepping does nothing.
 */
#include "platform/ui/AccessibleSpinEdit.h"

#include <QLineEdit>
#include <QStringList>
#include <QVariant>

namespace zv::ui {

AccessibleSpinEdit::AccessibleSpinEdit(QLineEdit *box, QWidget *arrows)
    : AccessibleLineEdit(box, QAccessible::SpinBox)
    , m_arrows(arrows)
{
}

QString AccessibleSpinEdit::text(QAccessible::Text t) const
{
    if (t != QAccessible::Value)
        return AccessibleLineEdit::text(t);
    // A box left blank for the lowest value (no stage) still reads a number.
    const QString shown = AccessibleLineEdit::text(t).trimmed();
    return shown.isEmpty() && m_arrows ? currentValue().toString() : shown;
}

void *AccessibleSpinEdit::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface *>(this);
    return AccessibleLineEdit::interface_cast(t);
}

bool AccessibleSpinEdit::canStep() const
{
    return m_arrows && m_arrows->isEnabled() && lineEdit()->isEnabled();
}

QStringList AccessibleSpinEdit::actionNames() const
{
    QStringList names = AccessibleLineEdit::actionNames();
    if (canStep())
        names << increaseAction() << decreaseAction();
    return names;
}

void AccessibleSpinEdit::doAction(const QString &actionName)
{
    // Handled even when no step is possible, so the two actions end here and do not reach the
    // base. From 7, increase asks for 8.
    if (actionName == increaseAction() || actionName == decreaseAction()) {
        if (canStep())
            setCurrentValue(currentValue().toInt() + (actionName == increaseAction() ? 1 : -1));
        return;
    }
    AccessibleLineEdit::doAction(actionName);
}

QVariant AccessibleSpinEdit::currentValue() const
{
    // A widget without this property gives an invalid QVariant, which toInt() reads as 0.
    return m_arrows ? m_arrows->property("value") : QVariant();
}

void AccessibleSpinEdit::setCurrentValue(const QVariant &value)
{
    // The arrows keep it within their range and show it in the box, as a click on them does.
    if (canStep())
        m_arrows->setProperty("value", value.toInt());
}

QVariant AccessibleSpinEdit::maximumValue() const
{
    return m_arrows ? m_arrows->property("maximum") : QVariant();
}

QVariant AccessibleSpinEdit::minimumValue() const
{
    return m_arrows ? m_arrows->property("minimum") : QVariant();
}

} // namespace zv::ui
