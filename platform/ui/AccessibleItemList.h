#pragma once

#include "platform/Export.h"

#include <QAccessibleWidget>
#include <QHash>

class QListView;
class QModelIndex;

namespace zv::ui {

// A plain list view as a screen reader reads it: a list of the rows shown under its root (the
// folder a file list shows), each named by the text of its column. Qt's own counts the rows
// at the top of the model and the columns it does not show, so a list of one folder's files
// read as entries that were not there. Given by the suite's factory for a QListView itself
// (not a QListWidget nor any other class made from it).
class ZV_PLATFORM_EXPORT AccessibleItemList : public QAccessibleWidget
{
public:
    explicit AccessibleItemList(QListView *view);
    ~AccessibleItemList() override;

    QListView *view() const;

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    // The current item, while the view has the focus.
    QAccessibleInterface *focusChild() const override;

    // The child index of a model index of the view; -1 when it is not shown.
    static int childIndexOf(const QListView &view, const QModelIndex &index);

private:
    mutable QHash<int, QAccessible::Id> m_items; // by model row
};

} // namespace zv::ui
