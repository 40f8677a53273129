/*
 * Presents an UpDown to assistive technology as a single spin box. Reads come straight from the
 * control, and steps or new values go through its setValue, so they are clamped and emit
 * valueChanged as a click would. A disabled control lists no step actions and ignores changes,
 * while its value and bounds stay readable.
 */
#include "Objects/shared/forms/entry/UpDownAccessible.h"

#include "Objects/shared/forms/entry/UpDown.h"
#include "platform/ui/Accessibility.h"

namespace modShared {

UpDownAccessible::UpDownAccessible(UpDown *upDown)
    : QAccessibleWidget(upDown, QAccessible::SpinBox)
{
}

UpDown *UpDownAccessible::upDown() const
{
    return static_cast<UpDown *>(widget());
}

QString UpDownAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name)
        return zv::ui::accessibleNameOf(upDown());
    if (t == QAccessible::Value)
        return QString::number(upDown()->value());
    return QAccessibleWidget::text(t);
}

void *UpDownAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // The cast moves the pointer to the value interface's own base; a pointer to the whole object
    // would be misread by the caller.
    if (t == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

QStringList UpDownAccessible::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    if (upDown()->isEnabled())
        names << increaseAction() << decreaseAction();
    return names;
}

void UpDownAccessible::doAction(const QString &actionName)
{
    // Asked again here, because a client may use an action it listed before the control was
    // disabled.
    if (!upDown()->isEnabled())
        return;
    if (actionName == increaseAction())
        upDown()->setValue(upDown()->value() + 1);
    else if (actionName == decreaseAction())
        upDown()->setValue(upDown()->value() - 1);
    else
        QAccessibleWidget::doAction(actionName);
}

QVariant UpDownAccessible::currentValue() const
{
    return upDown()->value();
}

void UpDownAccessible::setCurrentValue(const QVariant &value)
{
    if (upDown()->isEnabled())
        upDown()->setValue(value.toInt());
}

QVariant UpDownAccessible::maximumValue() const
{
    return upDown()->maximum();
}

QVariant UpDownAccessible::minimumValue() const
{
    return upDown()->minimum();
}

QAccessibleInterface *makeUpDownAccessible(QWidget *widget)
{
    return new UpDownAccessible(static_cast<UpDown *>(widget));
}

} // namespace modShared
