/*
 * Presents a list box to screen readers as a list object with one child object for each item
 * shown, made when first asked for. Two numberings meet here: the box's item index, and the child
 * index, which leaves out items of no height while synonyms are hidden. childIndexOf and itemOf
 * translate between them, and child, childAt, focusChild and tellCaret go through them. An item
 * object holds just the box and an item index, so its answers follow the box's present contents.
 * The constant at the end registers the factory when the program loads.
 */
#include "controls/lists/TzvListBoxAccessible.h"

#include "controls/lists/TzvComboBox.h"
#include "controls/lists/TzvListBox.h"
#include "platform/ui/Accessibility.h"

#include <QPointer>
#include <QWindow>

namespace zv {

namespace {

// One item of the box: read from the box each time, by its index.
class TzvListItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    TzvListItemAccessible(TzvListBox *list, int item)
        : m_list(list)
        , m_item(item)
    {
    }

    // Qt may still hold this object after the box is gone, when the QPointer reads null, or after
    // the list has shrunk below the index. The object stands for a position, not a record: after a
    // deletion above it, it speaks for the record that moved up.
    bool isValid() const override { return m_list && m_item < m_list->Count(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_list.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    int item() const { return m_item; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        // Tab stops line the pieces up on screen; read out, a blank parts them.
        return m_list->GetDisplayText(m_item).replace(u'\t', u' ').simplified();
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = TzvListBoxAccessible::itemRect(*m_list, m_item);
        return QRect(m_list->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.selected = m_list->Selected(m_item);
        s.multiSelectable = m_list->MultiSelect();
        // A combo's drop-down list counts as focusable even when its own policy takes no focus.
        s.focusable = m_list->focusPolicy() != Qt::NoFocus || m_list->ParentCombo();
        s.focused = m_list->hasFocus() && m_list->CaretIndex() == m_item;
        s.disabled = !m_list->isEnabled();
        // The rectangle is already cut to the viewport, so a partly visible item is not marked
        // offscreen.
        if (TzvListBoxAccessible::itemRect(*m_list, m_item).isEmpty())
            s.offscreen = true;
        if (m_list->CheckBoxes()) {
            s.checkable = true;
            const TCheckBoxState check = m_list->GetCheckedState(m_item);
            // A grayed mark sets both flags, checked and mixed; a plain check sets the first
            // alone.
            s.checked = check != cbUnchecked;
            s.checkStateMixed = check == cbGrayed;
        }
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The action interface is the second base class, so its address differs from this; without
        // the cast the void pointer would lead the caller to the wrong part of the object.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    // A press chooses the item as a click does; a check list's item toggles its mark.
    QStringList actionNames() const override
    {
        if (!isValid())
            return {};
        QStringList names{pressAction()};
        if (m_list->CheckBoxes())
            names << toggleAction();
        return names;
    }
    void doAction(const QString &name) override
    {
        if (!isValid())
            return;
        if (name == toggleAction() && m_list->CheckBoxes()) {
            m_list->ToggleCheckBox(m_item);
        } else if (name == pressAction()) {
            // The selection comes first, because Click runs OnClick and then the change rule,
            // which compares the selected index with the one last reported.
            m_list->SetItemIndex(m_item);
            m_list->Click();
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<TzvListBox> m_list;
    int m_item;
};

} // namespace

TzvListBoxAccessible::TzvListBoxAccessible(TzvListBox *list)
    : QAccessibleWidget(list, QAccessible::List)
{
}

TzvListBoxAccessible::~TzvListBoxAccessible()
{
    // The item objects belong to Qt's accessibility registry, not to this object, so they are
    // removed there by the ids kept in child.
    for (const QAccessible::Id id : std::as_const(m_items))
        QAccessible::deleteAccessibleInterface(id);
}

TzvListBox *TzvListBoxAccessible::list() const
{
    return static_cast<TzvListBox *>(widget());
}

QString TzvListBoxAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name) {
        const TzvListBox *box = list();
        // This asks for the combo the box is part of, not ParentCombo, which is for the drop-down
        // state; a name given to the box itself wins.
        if (const TzvComboBox *combo = box->m_owningCombo; combo && box->accessibleName().isEmpty())
            return ui::accessibleNameOf(combo);
        return ui::accessibleNameOf(box);
    }
    return QAccessibleWidget::text(t);
}

QAccessible::State TzvListBoxAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.multiSelectable = list()->MultiSelect();
    return s;
}

QAccessibleInterface *TzvListBoxAccessible::parent() const
{
    // Dropped down, the list stands in a window of its own; it still is the combo's.
    if (TzvComboBox *combo = list()->ParentCombo())
        return QAccessible::queryAccessibleInterface(combo);
    return QAccessibleWidget::parent();
}

int TzvListBoxAccessible::childCount() const
{
    const TzvListBox &box = *list();
    if (!box.HideSynonyms())
        return box.Count();
    int shown = 0;
    // Adds 1 for each item with a height, so the cost grows with the length of the list.
    for (int i = 0; i < box.Count(); ++i)
        shown += box.ItemHeightOf(i) > 0;
    return shown;
}

QAccessibleInterface *TzvListBoxAccessible::child(int index) const
{
    const int item = itemOf(*list(), index);
    if (item < 0)
        return nullptr;
    // Objects are kept by item index, not child index, so they stay right when hiding synonyms
    // changes the child numbering. The registry may have dropped an id since; then a new object
    // takes its place.
    if (const auto it = m_items.constFind(item); it != m_items.cend()) {
        if (QAccessibleInterface *known = QAccessible::accessibleInterface(*it))
            return known;
    }
    auto *made = new TzvListItemAccessible(list(), item);
    m_items.insert(item, QAccessible::registerAccessibleInterface(made));
    return made;
}

int TzvListBoxAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *item = dynamic_cast<const TzvListItemAccessible *>(child);
    // A null or foreign interface fails the cast and gives -1, as does an item past the end.
    return item && item->isValid() ? childIndexOf(*list(), item->item()) : -1;
}

QAccessibleInterface *TzvListBoxAccessible::childAt(int x, int y) const
{
    const QPoint at = list()->viewport()->mapFromGlobal(QPoint(x, y));
    if (!list()->viewport()->rect().contains(at))
        return nullptr;
    // A point below the last item needs no test here: an index outside the list becomes -1 in
    // childIndexOf, and child answers null for it.
    return child(childIndexOf(*list(), list()->GetIndexFromY(at.y())));
}

int TzvListBoxAccessible::childIndexOf(const TzvListBox &list, int item)
{
    if (item < 0 || item >= list.Count() || list.ItemHeightOf(item) <= 0)
        return -1;
    if (!list.HideSynonyms())
        return item;
    // The child index is the number of shown items before this one: with heights 16, 0, 16, item 2
    // is child 1, and item 1 has already returned -1.
    int index = 0;
    for (int i = 0; i < item; ++i)
        index += list.ItemHeightOf(i) > 0;
    return index;
}

int TzvListBoxAccessible::itemOf(const TzvListBox &list, int childIndex)
{
    if (childIndex < 0)
        return -1;
    if (!list.HideSynonyms())
        return childIndex < list.Count() ? childIndex : -1;
    for (int i = 0; i < list.Count(); ++i) {
        // The countdown runs on shown items only, as the height is tested first. With heights 16,
        // 0, 16 and child 1, item 0 lowers it to 0, item 1 is passed over and item 2 is returned.
        if (list.ItemHeightOf(i) > 0 && childIndex-- == 0)
            return i;
    }
    return -1;
}

QRect TzvListBoxAccessible::itemRect(const TzvListBox &list, int item)
{
    return list.itemRect(item).intersected(list.viewport()->rect());
}

QAccessibleInterface *TzvListBoxAccessible::focusChild() const
{
    TzvListBox *box = list();
    return box->hasFocus() ? child(childIndexOf(*box, box->CaretIndex())) : nullptr;
}

void TzvListBoxAccessible::tellCaret(TzvListBox &list)
{
    // Asked first so that moving the caret costs no walk through the list when no assistive
    // program is listening.
    if (!QAccessible::isActive() || !list.hasFocus())
        return;
    const int index = childIndexOf(list, list.CaretIndex());
    // An event with child -1 would speak of the box itself, so nothing is told when the caret is
    // on no shown item.
    if (index < 0)
        return;
    QAccessibleEvent event(&list, QAccessible::Focus);
    event.setChild(index);
    QAccessible::updateAccessibility(&event);
}

namespace {

QAccessibleInterface *makeListBoxAccessible(QWidget *widget)
{
    // The cast is unchecked and relies on the factory being registered for TzvListBox's
    // meta-object alone.
    return new TzvListBoxAccessible(static_cast<TzvListBox *>(widget));
}

// The constant exists for its initialiser, whose call does the registering.
const bool listBoxAccessibleRegistered = ui::registerAccessible(TzvListBox::staticMetaObject, &makeListBoxAccessible);

} // namespace

} // namespace zv
