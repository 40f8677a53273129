/*
 * Checks a tree list that files its items under header rows according to a group id kept for each
 * item. The tests build a list with addItem, set groups and ids in varying order, and compare the
 * flattened rows from shown() with the expected ones. Group and item are tied only by the id, so
 * either can be set first, and the id outlives the removal of its group. Sorting and the tile view
 * are checked on lists built the same way.
 */
#include "controls/grids/TzvListGroup.h"

#include <QHeaderView>

#include <gtest/gtest.h>

using namespace zv;

namespace {

// The item is appended at the top level and owned by the list, so callers keep a plain pointer and
// must not delete it.
QTreeWidgetItem *addItem(TzvListGroup &list, const QString &caption, const QString &date = {})
{
    auto *item = new QTreeWidgetItem(&list);
    item->setText(0, caption);
    item->setText(1, date);
    return item;
}

// What the list shows from the top: "[header]" rows and item captions.
QStringList shown(const TzvListGroup &list)
{
    QStringList rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = list.topLevelItem(i);
        if (!list.IsGroupHeader(top)) {
            rows << top->text(0);
            continue;
        }
        rows << QLatin1Char('[') + top->text(0) + QLatin1Char(']');
        for (int k = 0; k < top->childCount(); ++k)
            rows << top->child(k)->text(0);
    }
    return rows;
}

} // namespace

TEST(TzvListGroup, GroupsShowInReverseOrderOfAddingWithTheirItems)
{
    TzvListGroup list;
    list.setColumnCount(2);
    QTreeWidgetItem *a = addItem(list, QStringLiteral("chest"));
    QTreeWidgetItem *b = addItem(list, QStringLiteral("knee"));
    QTreeWidgetItem *c = addItem(list, QStringLiteral("scan"));
    QTreeWidgetItem *d = addItem(list, QStringLiteral("loose"));
    list.AddGroup(1, QStringLiteral("One"));
    list.AddGroup(2, QStringLiteral("Two"));
    list.AddGroup(3, QStringLiteral("Three"));
    list.AddGroup(2, QStringLiteral("Two again")); // already there
    list.SetGroup(a, 1);
    list.SetGroup(b, 3);
    list.SetGroup(c, 1);
    list.SetGroup(d, 7); // no such group yet
    // Ids come back in display order, newest group first. The second AddGroup for 2 adds no entry,
    // and the header keeps its first caption.
    EXPECT_EQ(list.GroupIds(), (QList<int>{3, 2, 1}));
    EXPECT_EQ(shown(list), (QStringList{QStringLiteral("[Three]"), QStringLiteral("knee"), QStringLiteral("[Two]"),
                                        QStringLiteral("[One]"), QStringLiteral("chest"), QStringLiteral("scan"),
                                        QStringLiteral("loose")}));
    EXPECT_EQ(list.GetGroup(b), 3);
    EXPECT_EQ(list.GetGroup(d), 7);
    // Items() follows the display as well but leaves out the headers, so the ungrouped item comes
    // last.
    EXPECT_EQ(list.Items(), (QList<QTreeWidgetItem *>{b, a, c, d}));
    EXPECT_FALSE(list.topLevelItem(0)->flags() & Qt::ItemIsSelectable);

    // The id 7 set earlier takes effect now: "loose" moves from the end of the list into the new
    // top group.
    list.AddGroup(7, QStringLiteral("Seven"));
    EXPECT_EQ(shown(list).mid(0, 2), (QStringList{QStringLiteral("[Seven]"), QStringLiteral("loose")}));
}

TEST(TzvListGroup, GroupsCanBeSwitchedOffAndRemovedWithoutLosingTheItems)
{
    TzvListGroup list;
    list.setColumnCount(2);
    QTreeWidgetItem *a = addItem(list, QStringLiteral("a"));
    QTreeWidgetItem *b = addItem(list, QStringLiteral("b"));
    QTreeWidgetItem *c = addItem(list, QStringLiteral("c"));
    list.AddGroup(1, QStringLiteral("Odd"));
    list.AddGroup(2, QStringLiteral("Even"));
    list.SetGroup(a, 1);
    list.SetGroup(b, 2);
    list.SetGroup(c, 1);
    // Regrouping changes an item's parent, which in Qt can cost it its selection; b is selected to
    // prove that it survives both switches.
    b->setSelected(true);
    EXPECT_TRUE(list.ShowGroups());

    list.SetShowGroups(false);
    // Without groups the items return to the order they were added in, so b stands between a and c
    // again.
    EXPECT_EQ(shown(list), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(list.selectedItems(), QList<QTreeWidgetItem *>{b});
    list.SetShowGroups(true);
    EXPECT_EQ(shown(list), (QStringList{QStringLiteral("[Even]"), QStringLiteral("b"), QStringLiteral("[Odd]"),
                                        QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_TRUE(b->isSelected());

    list.RemoveAllGroups();
    EXPECT_EQ(shown(list), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // The id stays on the item, which is why adding group 2 again collects b at once. Group 1 does
    // not return, so a and c stay loose below it.
    EXPECT_EQ(list.GetGroup(b), 2);
    list.AddGroup(2, QStringLiteral("Even"));
    EXPECT_EQ(shown(list), (QStringList{QStringLiteral("[Even]"), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
}

TEST(TzvListGroup, SortingOrdersTheItemsInsideTheirGroups)
{
    TzvListGroup list;
    list.setColumnCount(2);
    list.SetColumnSortType(0, cstText);
    const QStringList names{QStringLiteral("delta"), QStringLiteral("alpha"), QStringLiteral("charlie"), QStringLiteral("bravo")};
    list.AddGroup(1, QStringLiteral("First"));
    list.AddGroup(2, QStringLiteral("Second"));
    // The ids alternate: delta and charlie go to group 1, alpha and bravo to group 2.
    for (int i = 0; i < names.size(); ++i)
        list.SetGroup(addItem(list, names[i]), i % 2 + 1);
    // Emitting the header's signal takes the place of a mouse click. The first one sorts ascending
    // within each group and the second reverses that, while the headers keep their places.
    Q_EMIT list.header()->sectionClicked(0);
    EXPECT_EQ(shown(list), (QStringList{QStringLiteral("[Second]"), QStringLiteral("alpha"), QStringLiteral("bravo"),
                                        QStringLiteral("[First]"), QStringLiteral("charlie"), QStringLiteral("delta")}));
    Q_EMIT list.header()->sectionClicked(0);
    EXPECT_EQ(shown(list), (QStringList{QStringLiteral("[Second]"), QStringLiteral("bravo"), QStringLiteral("alpha"),
                                        QStringLiteral("[First]"), QStringLiteral("delta"), QStringLiteral("charlie")}));
}

TEST(TzvListGroup, TilesShowTheCaptionAndTheChosenColumns)
{
    TzvListGroup list;
    list.setColumnCount(4);
    list.setIconSize(QSize(64, 64));
    QTreeWidgetItem *item = addItem(list, QStringLiteral("Chest X-ray"), QStringLiteral("05-Jan-2004 10:15"));
    item->setText(2, QStringLiteral("Image Type: .jpg"));
    item->setText(3, QStringLiteral("Captured: 06-Jan-2004"));
    // Column 9 lies beyond the four columns. It stays in the stored list and is skipped when the
    // tile's text is put together.
    list.SetTileColumns(item, {1, 2, 3, 9});
    EXPECT_EQ(list.TileColumns(item), (QList<int>{1, 2, 3, 9}));

    // The limit does not count the caption: 2 lines give three strings. With 4, the caption and
    // columns 1 to 3 make four.
    list.SetTileLines(2);
    EXPECT_EQ(list.TileText(item), (QStringList{QStringLiteral("Chest X-ray"), QStringLiteral("05-Jan-2004 10:15"),
                                                QStringLiteral("Image Type: .jpg")}));
    list.SetTileLines(4);
    EXPECT_EQ(list.TileText(item).size(), 4); // column 9 does not exist

    list.resize(300, 400);
    list.SetTileView();
    EXPECT_TRUE(list.IsTileView());
    EXPECT_TRUE(list.header()->isHidden());
    list.show();
    const QRect tile = list.visualItemRect(item);
    EXPECT_GE(tile.height(), 64);
    EXPECT_GE(tile.width(), list.viewport()->width() - 1);
    // Grabbing renders the widget, so the tiles are painted here too.
    EXPECT_FALSE(list.grab().isNull());
}
