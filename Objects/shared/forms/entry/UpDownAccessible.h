#pragma once

#include <QAccessibleWidget>

namespace modShared {

class UpDown;

// An up-down as a screen reader reads it: one spin box, named by its label (or its own
// accessible name), with its number as its value and stepped by its actions; the two arrows
// are part of it, no buttons of their own.
class UpDownAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit UpDownAccessible(UpDown *upDown);

    UpDown *upDown() const;

    QString text(QAccessible::Text t) const override;
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void *interface_cast(QAccessible::InterfaceType t) override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

    // QAccessibleValueInterface
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override { return 1; }
};

// Made for the class's registration in UpDown.cpp.
QAccessibleInterface *makeUpDownAccessible(QWidget *widget);

} // namespace modShared
