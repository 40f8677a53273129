#pragma once

#include "controls/zvControlsExport.h"

#include <QAccessibleWidget>
#include <QHash>

class QModelIndex;

namespace zv {

class TzvListGroup;

// A TzvListGroup as a screen reader reads it: a list in the order shown, each group's header
// (a heading) before the group's items, each item named by the texts its tile or row shows.
class ZV_CONTROLS_EXPORT TzvListGroupAccessible : public QAccessibleWidget
{
public:
    explicit TzvListGroupAccessible(TzvListGroup *list);
    ~TzvListGroupAccessible() override;

    TzvListGroup *list() const;

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    // The current item, while the list has the focus.
    QAccessibleInterface *focusChild() const override;

    // One child: a group's heading (row -1) or an item.
    struct Entry
    {
        int groupId = 0;
        int row = -1;
    };
    static QList<Entry> entries(const TzvListGroup &list);
    // The child index of the item at index; -1 when it is not shown.
    static int childIndexOf(const TzvListGroup &list, const QModelIndex &index);
    // Tells a screen reader of the item at index, counted as the children are.
    static void tell(TzvListGroup &list, const QModelIndex &index, QAccessible::Event type);

private:
    mutable QHash<qint64, QAccessible::Id> m_children;
};

} // namespace zv
