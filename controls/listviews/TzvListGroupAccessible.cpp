/*
 * Presents a TzvListGroup to assistive technology as one flat list of headings and items, read
 * from the widget anew at each call. entries() fixes the order, and a child index is a position in
 * it, so the index sent by tell() matches what child() then returns. Child interfaces are made on
 * demand, registered with QAccessible and remembered by id under a key built from the group or the
 * row. The registry holds them until the destructor, or a change of group, removes them.
 */
#include "controls/listviews/TzvListGroupAccessible.h"

#include "controls/listviews/TzvListGroup.h"
#include "platform/ui/Accessibility.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QSet>
#include <QTreeWidgetItem>
#include <QWindow>

namespace zv {

namespace {

// A group's heading or an item of the list, read from the list each time it is asked.
class ListGroupEntryAccessible : public QAccessibleInterface
{
public:
    ListGroupEntryAccessible(TzvListGroup *list, TzvListGroupAccessible::Entry entry)
        : m_list(list)
        , m_entry(entry)
    {
    }

    const TzvListGroupAccessible::Entry &entry() const { return m_entry; }
    bool isHeading() const { return m_entry.row < 0; }

    // An entry may outlive what it was made for, so the list as it is now decides: a heading is
    // valid while its group id exists, an item while its row is below the item count. With 5
    // items, an entry for row 5 is invalid. text(), rect() and state() check this before they use
    // the row or the group.
    bool isValid() const override
    {
        if (!m_list)
            return false;
        return isHeading() ? m_list->GroupIds().contains(m_entry.groupId) : m_entry.row < m_list->topLevelItemCount();
    }
    // There is no QObject behind an entry, which is why tell() raises events on the list with a
    // child index.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_list.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::Role role() const override { return isHeading() ? QAccessible::Heading : QAccessible::ListItem; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (isHeading())
            return t == QAccessible::Name ? m_list->GroupHeader(m_entry.groupId) : QString();
        QTreeWidgetItem *item = m_list->topLevelItem(m_entry.row);
        if (t == QAccessible::Description)
            return item->toolTip(0);
        if (t != QAccessible::Name)
            return {};
        if (m_list->IsTileView())
            return m_list->TileText(item).join(QStringLiteral(", "));
        QStringList texts;
        // Columns are read in logical order, whatever order the user has dragged them into. Hidden
        // and empty ones are left out, so "A", "" and "C" read as "A, C".
        for (int c = 0; c < m_list->columnCount(); ++c) {
            if (!m_list->header()->isSectionHidden(c) && !item->text(c).isEmpty())
                texts << item->text(c);
        }
        return texts.join(QStringLiteral(", "));
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // Both rectangles are taken as viewport coordinates. Mapping the top left corner is
        // enough, since the size is the same on the screen.
        const QRect local = isHeading() ? m_list->GroupHeaderRect(m_entry.groupId)
                                        : m_list->visualRect(m_list->model()->index(m_entry.row, 0));
        return QRect(m_list->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const QRect shown = rect();
        // An entry that is even partly inside the viewport counts as on screen; one with an empty
        // rectangle does not.
        if (shown.isEmpty() || !QRect(m_list->viewport()->mapToGlobal(QPoint(0, 0)), m_list->viewport()->size()).intersects(shown))
            s.offscreen = true;
        // A heading reports no focus, selection or disabled state.
        if (isHeading())
            return s;
        const QModelIndex index = m_list->model()->index(m_entry.row, 0);
        s.focusable = m_list->focusPolicy() != Qt::NoFocus;
        s.focused = m_list->hasFocus() && m_list->currentIndex().row() == m_entry.row;
        if (m_list->selectionMode() != QAbstractItemView::NoSelection) {
            s.selectable = true;
            s.selected = m_list->selectionModel()->isSelected(index);
        }
        s.disabled = !m_list->isEnabled();
        return s;
    }

private:
    QPointer<TzvListGroup> m_list;
    TzvListGroupAccessible::Entry m_entry;
};

// Items are keyed by row, from 0 up, and headings by a negative number, so the two cannot collide.
// The offset of 2^40 keeps heading keys negative even for a negative group id: id 3 gives
// -1099511627779 and id -1 gives -1099511627775. An item's group is not part of its key, so
// child() has to compare it.
qint64 entryKey(const TzvListGroupAccessible::Entry &entry)
{
    return entry.row < 0 ? -(qint64(entry.groupId) + (qint64(1) << 40)) : entry.row;
}

} // namespace

TzvListGroupAccessible::TzvListGroupAccessible(TzvListGroup *list)
    : QAccessibleWidget(list, QAccessible::List)
{
}

TzvListGroupAccessible::~TzvListGroupAccessible()
{
    // Registered interfaces stay in QAccessible's registry until they are deleted by id, so they
    // would otherwise outlast the list's own interface.
    for (const QAccessible::Id id : std::as_const(m_children))
        QAccessible::deleteAccessibleInterface(id);
}

TzvListGroup *TzvListGroupAccessible::list() const
{
    // The cast holds because the constructor takes nothing but a TzvListGroup.
    return static_cast<TzvListGroup *>(widget());
}

// Lists each group's heading followed by its items, then the items whose group is not listed. With
// groups 1 and 2, and rows 0, 1 and 2 in group 2, group 1 and an unlisted one, the result is
// {1,-1}, {1,1}, {2,-1}, {2,0}, {NoGroup,2}. A group without items still gives its heading.
QList<TzvListGroupAccessible::Entry> TzvListGroupAccessible::entries(const TzvListGroup &list)
{
    QList<Entry> out;
    const QList<QTreeWidgetItem *> items = list.Items(); // in the order shown
    const QList<int> groups = list.ShowGroups() ? list.GroupIds() : QList<int>();
    const QSet<int> grouped(groups.begin(), groups.end());
    // The row is the item's top-level index, which need not equal its place in the order shown.
    const auto rowOf = [&list](QTreeWidgetItem *item) { return list.indexOfTopLevelItem(item); };
    for (const int id : groups) {
        out << Entry{id, -1};
        for (QTreeWidgetItem *item : items) {
            if (list.GetGroup(item) == id)
                out << Entry{id, rowOf(item)};
        }
    }
    // With groups switched off the set is empty, so this loop takes all items and there are no
    // headings.
    for (QTreeWidgetItem *item : items) {
        if (!grouped.contains(list.GetGroup(item)))
            out << Entry{TzvListGroup::NoGroup, rowOf(item)};
    }
    return out;
}

QString TzvListGroupAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name)
        return ui::accessibleNameOf(list());
    return QAccessibleWidget::text(t);
}

QAccessible::State TzvListGroupAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.multiSelectable = list()->selectionMode() == QAbstractItemView::MultiSelection
                        || list()->selectionMode() == QAbstractItemView::ExtendedSelection;
    return s;
}

int TzvListGroupAccessible::childCount() const
{
    return int(entries(*list()).size());
}

// Repeated calls give the same object for the same entry, as long as its id is still registered.
// If row 4 moves from group 1 to group 2, the key stays 4 but the stored entry says group 1, so
// that interface is deleted and a new one made. The registry owns the result; callers must not
// delete it.
QAccessibleInterface *TzvListGroupAccessible::child(int index) const
{
    const QList<Entry> all = entries(*list());
    if (index < 0 || index >= all.size())
        return nullptr;
    const Entry &entry = all.at(index);
    const qint64 key = entryKey(entry);
    if (const auto it = m_children.constFind(key); it != m_children.cend()) {
        if (QAccessibleInterface *known = QAccessible::accessibleInterface(*it)) {
            if (static_cast<ListGroupEntryAccessible *>(known)->entry().groupId == entry.groupId)
                return known;
            QAccessible::deleteAccessibleInterface(*it); // the item moved to another group
        }
    }
    auto *made = new ListGroupEntryAccessible(list(), entry);
    m_children.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

int TzvListGroupAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // The cast also turns a null pointer or an interface of another kind into -1.
    const auto *entry = dynamic_cast<const ListGroupEntryAccessible *>(child);
    if (!entry)
        return -1;
    const QList<Entry> all = entries(*list());
    for (int i = 0; i < all.size(); ++i) {
        // Items match by row alone, so an entry keeps its index lookup after its item changes
        // group. Headings share row -1 and need the group id as well.
        if (all[i].row == entry->entry().row && (all[i].row >= 0 || all[i].groupId == entry->entry().groupId))
            return i;
    }
    return -1;
}

QAccessibleInterface *TzvListGroupAccessible::childAt(int x, int y) const
{
    // Goes from last to first, so the later child wins where rectangles overlap. The point is in
    // screen coordinates, as rect() is.
    for (int i = childCount() - 1; i >= 0; --i) {
        QAccessibleInterface *entry = child(i);
        if (entry && entry->rect().contains(x, y))
            return entry;
    }
    return nullptr;
}

int TzvListGroupAccessible::childIndexOf(const TzvListGroup &list, const QModelIndex &index)
{
    // An invalid index has row -1, which would match the first heading below.
    if (!index.isValid())
        return -1;
    const QList<Entry> all = entries(list);
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].row == index.row())
            return i;
    }
    return -1;
}

QAccessibleInterface *TzvListGroupAccessible::focusChild() const
{
    TzvListGroup *group = list();
    // Without a current item the index is -1, and child() turns that into null.
    return group->hasFocus() ? child(childIndexOf(*group, group->currentIndex())) : nullptr;
}

void TzvListGroupAccessible::tell(TzvListGroup &list, const QModelIndex &index, QAccessible::Event type)
{
    // Spares building the entries when no assistive client is listening.
    if (!QAccessible::isActive())
        return;
    const int child = childIndexOf(list, index);
    if (child < 0)
        return;
    QAccessibleEvent event(&list, type);
    // The index is counted in the list as it stands now, so call this after the change it reports
    // has been made.
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

namespace {

QAccessibleInterface *makeListGroupAccessible(QWidget *widget)
{
    return new TzvListGroupAccessible(static_cast<TzvListGroup *>(widget));
}

// The constant exists for its initialiser, which registers the factory during static
// initialisation. The factory's cast relies on being registered for TzvListGroup's meta-object.
const bool listGroupAccessibleRegistered = ui::registerAccessible(TzvListGroup::staticMetaObject, &makeListGroupAccessible);

} // namespace

} // namespace zv
