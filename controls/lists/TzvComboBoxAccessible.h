#pragma once

#include "platform/ui/AccessibleLineEdit.h"

#include <QAccessibleWidget>

class QLineEdit;

namespace zv {

class TzvComboBox;

// A TzvComboBox as a screen reader reads it: one combo box named by its label, its text as
// its value, dropped down or not, with its edit (named as the combo box) and, while shown,
// its list as its children. The drop button is no part of it: the combo box's own action
// drops the list down.
class TzvComboBoxAccessible : public QAccessibleWidget
{
public:
    explicit TzvComboBoxAccessible(TzvComboBox *combo);

    TzvComboBox *combo() const;

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    // The edit while it has the focus.
    QAccessibleInterface *focusChild() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

private:
    bool listShown() const;
};

// The combo box's edit: its parent is the combo box, also while a panel holds it.
class TzvComboEditAccessible : public ui::AccessibleLineEdit
{
public:
    TzvComboEditAccessible(QLineEdit *edit, TzvComboBox *combo);

    QAccessibleInterface *parent() const override;

private:
    TzvComboBox *m_combo; // the edit's owner, which outlives it
};

} // namespace zv
