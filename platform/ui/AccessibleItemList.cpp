/*
 * Reads a QListView out as a flat list whose children are the rows not hidden under the view's
 * root. Two numberings meet here: a child index counts shown rows only, while entries and the
 * m_items cache go by model row. child() turns the first into the second and makes an entry on
 * first request; childAt() and focusChild() start from a model index, pass it through
 * childIndexOf() and end in child(). An entry keeps only the view and its row, and asks the model
 * afresh on each call.
 */
#include "platform/ui/AccessibleItemList.h"

#include "platform/ui/Accessibility.h"

#include <QItemSelectionModel>
#include <QListView>
#include <QPointer>
#include <QWindow>

namespace zv::ui {

namespace {

// The row counts from the view's root, not from the top of the model; without a model the index is
// invalid.
QModelIndex rowIndex(const QListView &view, int row)
{
    return view.model() ? view.model()->index(row, view.modelColumn(), view.rootIndex()) : QModelIndex();
}

// The model rows shown, in order.
QList<int> shownRows(const QListView &view)
{
    QList<int> rows;
    if (!view.model())
        return rows;
    const int count = view.model()->rowCount(view.rootIndex());
    // The position in the result is the child index, the value the model row: of four rows with
    // row 1 hidden this gives 0, 2, 3, so child 1 is model row 2. It is built anew on each call,
    // as rows can be hidden or shown at any time.
    for (int r = 0; r < count; ++r) {
        if (!view.isRowHidden(r))
            rows << r;
    }
    return rows;
}

// One row of the list: read from the view each time, by its row.
class ItemListEntry : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    ItemListEntry(QListView *view, int row)
        : m_view(view)
        , m_row(row)
    {
    }

    int row() const { return m_row; }
    // An invalid index covers both a view that is gone and a model with no such row, so the
    // methods below test it before they touch m_view.
    QModelIndex index() const { return m_view ? rowIndex(*m_view, m_row) : QModelIndex(); }

    bool isValid() const override { return index().isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QString text(QAccessible::Text t) const override
    {
        const QModelIndex at = index();
        if (!at.isValid())
            return {};
        if (t == QAccessible::Name) {
            const QString name = at.data(Qt::AccessibleTextRole).toString();
            return name.isEmpty() ? at.data(Qt::DisplayRole).toString() : name;
        }
        if (t == QAccessible::Description) {
            const QString description = at.data(Qt::AccessibleDescriptionRole).toString();
            return description.isEmpty() ? at.data(Qt::ToolTipRole).toString() : description;
        }
        return {};
    }

    QRect rect() const override
    {
        const QModelIndex at = index();
        if (!at.isValid())
            return {};
        // visualRect() answers in viewport coordinates, so the mapping goes through the viewport;
        // going through the view would shift the rectangle by the frame.
        const QRect local = m_view->visualRect(at);
        return QRect(m_view->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        const QModelIndex at = index();
        if (!at.isValid()) {
            s.invalid = true;
            return s;
        }
        const Qt::ItemFlags flags = at.flags();
        s.selectable = flags.testFlag(Qt::ItemIsSelectable);
        s.selected = m_view->selectionModel() && m_view->selectionModel()->isSelected(at);
        s.multiSelectable = m_view->selectionMode() == QAbstractItemView::MultiSelection
            || m_view->selectionMode() == QAbstractItemView::ExtendedSelection;
        s.focusable = m_view->focusPolicy() != Qt::NoFocus;
        s.focused = m_view->hasFocus() && m_view->currentIndex() == at;
        s.disabled = !flags.testFlag(Qt::ItemIsEnabled) || !m_view->isEnabled();
        s.editable = flags.testFlag(Qt::ItemIsEditable);
        if (!m_view->viewport()->rect().intersects(m_view->visualRect(at)))
            s.offscreen = true;
        if (flags.testFlag(Qt::ItemIsUserCheckable)) {
            s.checkable = true;
            const auto check = Qt::CheckState(at.data(Qt::CheckStateRole).toInt());
            s.checked = check != Qt::Unchecked;
            s.checkStateMixed = check == Qt::PartiallyChecked;
        }
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    // A press makes the item the current one, as a click does; a check item toggles its mark.
    QStringList actionNames() const override
    {
        const QModelIndex at = index();
        if (!at.isValid())
            return {};
        QStringList names{pressAction()};
        if (at.flags().testFlag(Qt::ItemIsUserCheckable))
            names << toggleAction();
        return names;
    }

    void doAction(const QString &name) override
    {
        const QModelIndex at = index();
        if (!at.isValid())
            return;
        if (name == pressAction()) {
            m_view->setCurrentIndex(at);
        } else if (name == toggleAction() && at.flags().testFlag(Qt::ItemIsUserCheckable)) {
            // Any mark but Unchecked counts as checked, so a partly checked item goes to Unchecked
            // first and to Checked on the next toggle.
            const bool checked = Qt::CheckState(at.data(Qt::CheckStateRole).toInt()) != Qt::Unchecked;
            m_view->model()->setData(at, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QListView> m_view;
    int m_row;
};

} // namespace

AccessibleItemList::AccessibleItemList(QListView *view)
    : QAccessibleWidget(view, QAccessible::List)
{
}

AccessibleItemList::~AccessibleItemList()
{
    // The entries have no QObject to be freed with; child() registered them with Qt's
    // accessibility cache, which owns them, so they are removed by id.
    for (const QAccessible::Id id : std::as_const(m_items))
        QAccessible::deleteAccessibleInterface(id);
}

QListView *AccessibleItemList::view() const
{
    return static_cast<QListView *>(widget());
}

QString AccessibleItemList::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name)
        return accessibleNameOf(view());
    return QAccessibleWidget::text(t);
}

QAccessible::State AccessibleItemList::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    const QAbstractItemView::SelectionMode mode = view()->selectionMode();
    s.multiSelectable = mode == QAbstractItemView::MultiSelection || mode == QAbstractItemView::ExtendedSelection;
    return s;
}

int AccessibleItemList::childCount() const
{
    return int(shownRows(*view()).size());
}

QAccessibleInterface *AccessibleItemList::child(int index) const
{
    const QList<int> rows = shownRows(*view());
    // childIndexOf() gives -1 for what is not shown, and this test turns it into null for
    // childAt() and focusChild().
    if (index < 0 || index >= rows.size())
        return nullptr;
    const int row = rows[index];
    // Reuse goes by model row, so a row keeps its one interface while rows before it are hidden or
    // shown. A stored id may no longer lead to an interface; then a new entry is made and its id
    // replaces the old one.
    if (const auto it = m_items.constFind(row); it != m_items.cend()) {
        if (QAccessibleInterface *known = QAccessible::accessibleInterface(*it))
            return known;
    }
    auto *made = new ItemListEntry(view(), row);
    m_items.insert(row, QAccessible::registerAccessibleInterface(made));
    return made;
}

int AccessibleItemList::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *entry = dynamic_cast<const ItemListEntry *>(child);
    // An entry of another list has a row number that could fit here too; the parent check refuses
    // it.
    if (!entry || entry->parent() != this)
        return -1;
    return childIndexOf(*view(), entry->index());
}

QAccessibleInterface *AccessibleItemList::childAt(int x, int y) const
{
    const QModelIndex at = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return child(childIndexOf(*view(), at));
}

QAccessibleInterface *AccessibleItemList::focusChild() const
{
    return view()->hasFocus() ? child(childIndexOf(*view(), view()->currentIndex())) : nullptr;
}

int AccessibleItemList::childIndexOf(const QListView &view, const QModelIndex &index)
{
    // The parent is compared because row numbers repeat under each parent: row 2 of another folder
    // must not pass for row 2 of this one. A hidden row is missing from the list, so indexOf()
    // gives -1 for it.
    if (!index.isValid() || index.parent() != view.rootIndex())
        return -1;
    return int(shownRows(view).indexOf(index.row()));
}

} // namespace zv::ui
