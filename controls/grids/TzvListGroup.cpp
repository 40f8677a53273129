/*
 * Arranges a tree widget's rows under group header rows and can draw them as tiles. The group list
 * lives in the widget, while an item's group id, arrival number and tile columns live in its own
 * column 0 data. Changes to groups and clicks on a column header end in Regroup, which rebuilds
 * the tree with new header rows, so a pointer to a header row is good only until then. The
 * delegate takes both the size and the content of a tile from TileText.
 */
#include "controls/grids/TzvListGroup.h"

#include <QHash>
#include <QHeaderView>
#include <QPainter>
#include <QSet>
#include <QStyledItemDelegate>

#include <algorithm>

namespace zv {
namespace {

// These roles are set on column 0. Item data stays with an item while Regroup moves it, and
// callers' own data must keep clear of the four values.
constexpr int GroupRole = Qt::UserRole + 101;
constexpr int SequenceRole = Qt::UserRole + 102;
constexpr int TileColumnsRole = Qt::UserRole + 103;
constexpr int HeaderRole = Qt::UserRole + 104;

// Paints group headers and, in tile view, the tiles.
class ListGroupDelegate : public QStyledItemDelegate
{
public:
    explicit ListGroupDelegate(TzvListGroup *view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QTreeWidgetItem *item = itemOf(index);
        if (!item || !m_view->IsTileView() || m_view->IsGroupHeader(item))
            return QStyledItemDelegate::sizeHint(option, index);
        const QFontMetrics fm(option.font);
        const int lines = int(m_view->TileText(item).size());
        // The added 8 is the 4 pixels paint leaves free above and below. With a 32-pixel icon and
        // three lines of 15 pixels, max(32, 45) + 8 gives 53.
        const int height = std::max(m_view->iconSize().height(), lines * fm.lineSpacing());
        return QSize(m_view->viewport()->width(), height + 8);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QTreeWidgetItem *item = itemOf(index);
        if (item && m_view->IsGroupHeader(item)) {
            paintHeader(painter, option, item);
            return;
        }
        if (!item || !m_view->IsTileView()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        if (selected)
            painter->fillRect(option.rect, option.palette.highlight());
        const QRect area = option.rect.adjusted(4, 4, -4, -4);
        const QSize iconSize = m_view->iconSize();
        const QIcon icon = item->icon(0);
        if (!icon.isNull())
            icon.paint(painter, QRect(area.topLeft(), iconSize));
        // The icon's width stays free even when the item has no icon, so captions line up from
        // tile to tile.
        const QRect textArea = area.adjusted(iconSize.width() + 8, 0, 0, 0);
        const QFontMetrics fm(option.font);
        const QStringList lines = m_view->TileText(item);
        int y = textArea.top();
        for (int i = 0; i < lines.size(); ++i) {
            QColor color = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
            if (i > 0 && !selected)
                color = option.palette.color(QPalette::PlaceholderText);
            painter->setPen(color);
            painter->setFont(option.font);
            painter->drawText(QRect(textArea.left(), y, textArea.width(), fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
                              fm.elidedText(lines[i], Qt::ElideRight, textArea.width()));
            y += fm.lineSpacing();
        }
        painter->restore();
    }

private:
    QTreeWidgetItem *itemOf(const QModelIndex &index) const
    {
        return m_view->itemFromIndex(index);
    }

    static void paintHeader(QPainter *painter, const QStyleOptionViewItem &option, QTreeWidgetItem *item)
    {
        painter->save();
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(option.palette.color(QPalette::Link));
        const QRect r = option.rect.adjusted(4, 0, -4, 0);
        const QString text = item->text(0);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
        // Measured in the bold font the text was drawn with. With r.left() at 4 and a text 60
        // wide, the line starts at 4 + 60 + 8 = 72.
        const int x = r.left() + QFontMetrics(bold).horizontalAdvance(text) + 8;
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(x, r.center().y(), r.right(), r.center().y());
        painter->restore();
    }

    TzvListGroup *m_view;
};

} // namespace

TzvListGroup::TzvListGroup(QWidget *parent)
    : TRzListViewEx(parent)
{
    setIndentation(0);
    // Stops the user from folding a group; Regroup can still expand it by code.
    setItemsExpandable(false);
    setUniformRowHeights(false);
    setItemDelegate(new ListGroupDelegate(this));
    // After the base class has sorted: the groups keep their order, their items are sorted.
    connect(header(), &QHeaderView::sectionClicked, this, [this] { Regroup(); });
}

bool TzvListGroup::IsGroupHeader(const QTreeWidgetItem *item) const
{
    return item && item->data(0, HeaderRole).toBool();
}

QTreeWidgetItem *TzvListGroup::HeaderOf(int groupId) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = topLevelItem(i);
        if (IsGroupHeader(item) && item->data(0, GroupRole).toInt() == groupId)
            return item;
    }
    return nullptr;
}

// Numbers an item on the first call and keeps that number. Regroup calls this in display order, so
// three new items get 0, 1 and 2, and one added later gets 3.
qint64 TzvListGroup::Sequence(QTreeWidgetItem *item)
{
    if (!item->data(0, SequenceRole).isValid())
        item->setData(0, SequenceRole, m_nextSequence++);
    return item->data(0, SequenceRole).toLongLong();
}

void TzvListGroup::AddGroup(int groupId, const QString &header)
{
    for (const Group &g : std::as_const(m_groups)) {
        if (g.id == groupId)
            return;
    }
    // Newest first: adding groups 1, 2 and 3 in turn shows 3, 2, 1.
    m_groups.prepend({groupId, header});
    Regroup();
}

void TzvListGroup::RemoveAllGroups()
{
    m_groups.clear();
    Regroup();
}

QList<int> TzvListGroup::GroupIds() const
{
    QList<int> ids;
    for (const Group &g : m_groups)
        ids << g.id;
    return ids;
}

QString TzvListGroup::GroupHeader(int groupId) const
{
    for (const Group &g : m_groups) {
        if (g.id == groupId)
            return g.header;
    }
    return {};
}

int TzvListGroup::GetGroup(QTreeWidgetItem *item) const
{
    if (!item || IsGroupHeader(item))
        return NoGroup;
    const QVariant id = item->data(0, GroupRole);
    // Without the isValid test an item with no id would read as 0, which may be a real group.
    return id.isValid() ? id.toInt() : NoGroup;
}

// The id need not name a known group; the item is then listed with the ungrouped ones. Each call
// rebuilds the whole tree.
void TzvListGroup::SetGroup(QTreeWidgetItem *item, int groupId)
{
    if (!item || IsGroupHeader(item))
        return;
    item->setData(0, GroupRole, groupId);
    Regroup();
}

void TzvListGroup::SetShowGroups(bool show)
{
    if (show == m_showGroups)
        return;
    m_showGroups = show;
    Regroup();
}

void TzvListGroup::SetTileView()
{
    m_tileView = true;
    header()->hide();
    // Hides the columns present now, so the column count must be set before this call. Hidden
    // columns keep their texts, which TileText still reads.
    for (int c = 1; c < columnCount(); ++c)
        setColumnHidden(c, true);
    header()->setStretchLastSection(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // a tile cuts its texts short instead
    scheduleDelayedItemsLayout();
}

void TzvListGroup::SetTileColumns(QTreeWidgetItem *item, const QList<int> &columns)
{
    if (!item || IsGroupHeader(item))
        return;
    item->setData(0, TileColumnsRole, QVariant::fromValue(columns));
    scheduleDelayedItemsLayout();
}

QList<int> TzvListGroup::TileColumns(QTreeWidgetItem *item) const
{
    return item ? item->data(0, TileColumnsRole).value<QList<int>>() : QList<int>();
}

void TzvListGroup::SetTileLines(int lines)
{
    m_tileLines = std::max(lines, 0);
    scheduleDelayedItemsLayout();
}

QStringList TzvListGroup::TileText(QTreeWidgetItem *item) const
{
    if (!item || IsGroupHeader(item))
        return {};
    QStringList lines{item->text(0)};
    // The caption is already in lines, so a size above m_tileLines means the tile is full. With
    // two tile lines and columns 3, 0, 1, 2 of a four-column list, 3 and 1 are taken, 0 is skipped
    // without using a line, and the loop stops at 2.
    for (int column : TileColumns(item)) {
        if (lines.size() > m_tileLines)
            break;
        if (column > 0 && column < columnCount())
            lines << item->text(column);
    }
    return lines;
}

// Goes one level below a header and no deeper; children of a caller's own item are not listed and
// move with their parent.
QList<QTreeWidgetItem *> TzvListGroup::Items() const
{
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = topLevelItem(i);
        if (!IsGroupHeader(top)) {
            items << top;
            continue;
        }
        for (int k = 0; k < top->childCount(); ++k)
            items << top->child(k);
    }
    return items;
}

void TzvListGroup::Regroup()
{
    // Take everything out, then put the items back in group order: each group's items in
    // the order they came (or sorted, once a column sorts), then the ungrouped ones.
    QList<QTreeWidgetItem *> items = Items();
    // Taking rows out of the tree drops their selection, so it is remembered here and put back at
    // the end.
    const QList<QTreeWidgetItem *> selected = selectedItems();
    QTreeWidgetItem *current = currentItem();
    for (QTreeWidgetItem *item : items)
        Sequence(item);
    // Returns to arrival order, whatever an earlier sort left. The next sort is stable, so items
    // that DoCompare finds equal stay in that order.
    std::stable_sort(items.begin(), items.end(), [](QTreeWidgetItem *a, QTreeWidgetItem *b) {
        return a->data(0, SequenceRole).toLongLong() < b->data(0, SequenceRole).toLongLong();
    });
    if (SortColumn() >= 0)
        std::stable_sort(items.begin(), items.end(), [this](QTreeWidgetItem *a, QTreeWidgetItem *b) { return DoCompare(a, b) < 0; });

    // Runs from the end so that removing row i leaves the lower indexes valid. A header's children
    // are detached before it is deleted, because a QTreeWidgetItem deletes the children it still
    // has.
    for (int i = topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *top = topLevelItem(i);
        if (IsGroupHeader(top))
            top->takeChildren();
        takeTopLevelItem(i);
        if (IsGroupHeader(top))
            delete top;
    }

    QHash<int, QList<QTreeWidgetItem *>> members;
    QList<QTreeWidgetItem *> rest;
    QSet<int> shown;
    if (m_showGroups) {
        for (const Group &g : std::as_const(m_groups))
            shown.insert(g.id);
    }
    for (QTreeWidgetItem *item : std::as_const(items)) {
        // An item whose id is not among the shown groups goes to rest. With groups switched off,
        // shown is empty and the result is a flat list.
        if (shown.contains(GetGroup(item)))
            members[GetGroup(item)] << item;
        else
            rest << item;
    }
    if (m_showGroups) {
        for (const Group &g : std::as_const(m_groups)) {
            auto *head = new QTreeWidgetItem;
            head->setText(0, g.header);
            head->setData(0, HeaderRole, true);
            head->setData(0, GroupRole, g.id);
            head->setFlags(Qt::ItemIsEnabled);
            addTopLevelItem(head);
            // Spanning and expanding act through the view, so both must wait until the header is
            // in the tree. A group with no members still gets its header.
            head->setFirstColumnSpanned(true);
            head->addChildren(members.value(g.id));
            head->setExpanded(true);
        }
    }
    addTopLevelItems(rest);
    for (QTreeWidgetItem *item : selected) {
        if (!IsGroupHeader(item))
            item->setSelected(true);
    }
    if (current && !IsGroupHeader(current))
        setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
}

} // namespace zv
