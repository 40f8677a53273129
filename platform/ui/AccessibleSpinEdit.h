#pragma once

#include "platform/ui/AccessibleLineEdit.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class QLineEdit;

namespace zv::ui {

// A text box read as a spin box whose arrows are another widget beside it (a scroll bar, an
// up-down; see readAsSpinBox): its value is the box's text, or the arrows' value while the box
// shows none, and the screen reader's increase and decrease step the arrows.
class ZV_PLATFORM_EXPORT AccessibleSpinEdit : public AccessibleLineEdit, public QAccessibleValueInterface
{
public:
    AccessibleSpinEdit(QLineEdit *box, QWidget *arrows);

    QString text(QAccessible::Text t) const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

    // QAccessibleValueInterface
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override { return 1; }

private:
    bool canStep() const;

    QPointer<QWidget> m_arrows;
};

} // namespace zv::ui
