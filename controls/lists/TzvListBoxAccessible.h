#pragma once

#include "controls/zvControlsExport.h"

#include <QAccessibleWidget>
#include <QHash>

namespace zv {

class TzvListBox;

// A TzvListBox as a screen reader reads it: a list of its items as shown (hidden synonyms are
// not there), each named by its text, with its selection and check mark. A combo box's list
// belongs to the combo box, wherever its drop-down window puts it.
class ZV_CONTROLS_EXPORT TzvListBoxAccessible : public QAccessibleWidget
{
public:
    explicit TzvListBoxAccessible(TzvListBox *list);
    ~TzvListBoxAccessible() override;

    TzvListBox *list() const;

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QAccessibleInterface *parent() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    // The item the caret is on, while the box has the focus.
    QAccessibleInterface *focusChild() const override;

    // The child index of an item, -1 for one not shown; and back.
    static int childIndexOf(const TzvListBox &list, int item);
    static int itemOf(const TzvListBox &list, int childIndex);
    // Where an item is drawn, in the box's viewport; empty when it is not in view.
    static QRect itemRect(const TzvListBox &list, int item);
    // Tells a screen reader the item the caret is on, when the box has the focus.
    static void tellCaret(TzvListBox &list);

private:
    mutable QHash<int, QAccessible::Id> m_items;
};

} // namespace zv
