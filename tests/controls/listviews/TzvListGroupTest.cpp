/*
 * Exercises TzvListGroup, a tree widget that draws its top-level items under group headers, as
 * rows or as tiles, while the items keep their own row numbers. The helpers build small lists and
 * turn the rectangles the list reports into labels in screen order, so that a whole layout can be
 * compared with one expected list. Later tests send mouse and key events, watch paint events, or
 * grab the viewport and look at its pixels. Where window focus matters, the window has to be
 * exposed and activated before the list is asked to take it.
 */
#include "controls/listviews/TzvListGroup.h"

#include "platform/ui/FrameFocusMark.h"
#include "testkit/Contrast.h"

#include <QApplication>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace zv;

namespace {

// Passing the list as parent appends the item as the last top-level row and makes the list its
// owner. Without a date, column 1 holds an empty text.
QTreeWidgetItem *addItem(TzvListGroup &list, const QString &caption, const QString &date = {})
{
    auto *item = new QTreeWidgetItem(&list);
    item->setText(0, caption);
    item->setText(1, date);
    return item;
}

// What the list shows, read from where it draws: "[header]" bands and item captions, from the
// top down and left to right.
QStringList shown(const TzvListGroup &list)
{
    struct Drawn
    {
        QRect rect;
        QString label;
    };
    QList<Drawn> drawn;
    for (int id : list.GroupIds()) {
        // An empty rectangle stands for something that is not drawn, here and for the items below,
        // so such entries are left out.
        const QRect r = list.GroupHeaderRect(id);
        if (!r.isEmpty())
            drawn.push_back({r, QLatin1Char('[') + list.GroupHeader(id) + QLatin1Char(']')});
    }
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = list.topLevelItem(i);
        const QRect r = list.visualItemRect(item);
        if (!r.isEmpty())
            drawn.push_back({r, item->text(0)});
    }
    // Tiles side by side share a top, so the left edge decides between them: tops 20, 20, 84 with
    // lefts 100, 0, 0 come out as second, first, third. The sort is stable, so entries at the very
    // same place keep the order in which they were collected, headers first.
    std::stable_sort(drawn.begin(), drawn.end(), [](const Drawn &a, const Drawn &b) {
        return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top() : a.rect.left() < b.rect.left();
    });
    QStringList rows;
    for (const Drawn &d : drawn)
        rows << d.label;
    return rows;
}

// Keeps the order it is given, so it shows the order of Items() itself, where shown() works from
// positions. The pointers are dereferenced unchecked and must not be null.
QStringList captions(const QList<QTreeWidgetItem *> &items)
{
    QStringList texts;
    for (QTreeWidgetItem *item : items)
        texts << item->text(0);
    return texts;
}

// The literals are read as Latin-1, which is enough for the plain ASCII captions used here; a text
// beyond that would come out garbled and needs QStringLiteral.
QStringList names(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *t : texts)
        list << QString::fromLatin1(t);
    return list;
}

// A tile view wide enough for two and a half tiles: two tiles a row.
void makeTwoTilesWide(TzvListGroup &list, int rows)
{
    list.setColumnCount(4);
    list.setIconSize(QSize(64, 64));
    list.SetTileLines(3);
    list.SetTileView();
    // Read only after icon size, line count and tile view are set, so that the window is sized for
    // the tiles that will really be drawn.
    const QSize tile = list.TileSize();
    // A scroll bar that came and went with the content would change the viewport's width, and with
    // it the number of tiles in a row.
    list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list.show();
    // What the frame and the scroll bar take from the width. It is measured once the list is
    // shown, when the viewport has its real geometry.
    const int chrome = list.width() - list.viewport()->width();
    // With tiles 200 wide the viewport becomes 500 wide: two tiles fit and the half left over
    // cannot hold a third. The height allows 8 pixels more than a tile for each row, and 60 on
    // top.
    list.resize(chrome + tile.width() * 5 / 2, list.frameWidth() * 2 + rows * (tile.height() + 8) + 60);
    // The assertion returns from this helper alone, which is why the helper returns void; the
    // calling test goes on after a failure here.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
}

} // namespace

TEST(TzvListGroup, GroupsShowInReverseOrderOfAddingWithTheirItems)
{
    TzvListGroup list;
    list.setColumnCount(2);
    list.resize(300, 400);
    QTreeWidgetItem *a = addItem(list, QStringLiteral("chest"));
    QTreeWidgetItem *b = addItem(list, QStringLiteral("knee"));
    QTreeWidgetItem *c = addItem(list, QStringLiteral("scan"));
    QTreeWidgetItem *d = addItem(list, QStringLiteral("loose"));
    list.AddGroup(1, QStringLiteral("One"));
    list.AddGroup(2, QStringLiteral("Two"));
    list.AddGroup(3, QStringLiteral("Three"));
    // Adding an id a second time changes neither its place nor its header, which still reads "Two"
    // below.
    list.AddGroup(2, QStringLiteral("Two again")); // already there
    list.SetGroup(a, 1);
    list.SetGroup(b, 3);
    list.SetGroup(c, 1);
    list.SetGroup(d, 7); // no such group yet
    EXPECT_EQ(list.GroupIds(), (QList<int>{3, 2, 1}));
    // Group 2 has no items and shows its header all the same. The item with the unknown id 7 comes
    // after the last group, without a header of its own.
    EXPECT_EQ(shown(list), names({"[Three]", "knee", "[Two]", "[One]", "chest", "scan", "loose"}));
    EXPECT_EQ(list.GetGroup(b), 3);
    EXPECT_EQ(list.GetGroup(d), 7);
    // Items() follows the drawn order, not the order of adding: b from group 3, then a and c from
    // group 1, then the ungrouped d.
    EXPECT_EQ(list.Items(), (QList<QTreeWidgetItem *>{b, a, c, d}));

    // The item kept the id 7 it was given earlier, so it moves under the new header without
    // another SetGroup call.
    list.AddGroup(7, QStringLiteral("Seven"));
    EXPECT_EQ(shown(list).mid(0, 2), names({"[Seven]", "loose"}));
}

TEST(TzvListGroup, GroupedItemsKeepTheirIndexesAndTheirSelection)
{
    TzvListGroup list;
    list.setColumnCount(2);
    list.resize(300, 400);
    QList<QTreeWidgetItem *> added;
    for (const char *name : {"a", "b", "c", "d"})
        added << addItem(list, QString::fromLatin1(name));
    // Selected before there are any groups, to show that grouping afterwards does not disturb the
    // selection.
    added[2]->setSelected(true);
    list.AddGroup(1, QStringLiteral("Odd"));
    list.AddGroup(2, QStringLiteral("Even"));
    // Counted from one, a and c are the odd ones: i = 0 and 2 go to group 1, i = 1 and 3 to group
    // 2.
    for (int i = 0; i < added.size(); ++i)
        list.SetGroup(added[i], i % 2 ? 2 : 1);

    // What callers index by (an image list slot, a record) still finds the item it added.
    ASSERT_EQ(list.topLevelItemCount(), 4);
    for (int i = 0; i < added.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.topLevelItem(i), added[i]);
        EXPECT_EQ(list.indexOfTopLevelItem(added[i]), i);
    }
    // Only the drawing is regrouped: b is drawn first but is still row 1 of the list, as the loop
    // above checks.
    EXPECT_EQ(shown(list), names({"[Even]", "b", "d", "[Odd]", "a", "c"}));
    EXPECT_EQ(list.selectedItems(), QList<QTreeWidgetItem *>{added[2]});

    // A header is no item: nothing is found on it, and every item is found where it is drawn.
    EXPECT_EQ(list.itemAt(list.GroupHeaderRect(2).center()), nullptr);
    for (QTreeWidgetItem *item : added)
        EXPECT_EQ(list.itemAt(list.visualItemRect(item).center()), item);

    // The index is the item's own row, so 1 takes b out although it is drawn at the top. Taking an
    // item hands it back to the caller, who has to delete it. The rows after it close up, which
    // puts c in row 1.
    delete list.takeTopLevelItem(1);
    EXPECT_EQ(shown(list), names({"[Even]", "d", "[Odd]", "a", "c"}));
    EXPECT_EQ(list.topLevelItem(1), added[2]);
}

TEST(TzvListGroup, GroupsCanBeSwitchedOffAndRemovedWithoutLosingTheItems)
{
    TzvListGroup list;
    list.setColumnCount(2);
    list.resize(300, 400);
    QTreeWidgetItem *a = addItem(list, QStringLiteral("a"));
    QTreeWidgetItem *b = addItem(list, QStringLiteral("b"));
    QTreeWidgetItem *c = addItem(list, QStringLiteral("c"));
    list.AddGroup(1, QStringLiteral("Odd"));
    list.AddGroup(2, QStringLiteral("Even"));
    list.SetGroup(a, 1);
    list.SetGroup(b, 2);
    list.SetGroup(c, 1);
    b->setSelected(true);
    EXPECT_TRUE(list.ShowGroups());

    // Switching the groups off hides the headers and goes back to row order; the groups and each
    // item's id are kept, so switching on again restores the same picture.
    list.SetShowGroups(false);
    EXPECT_EQ(shown(list), names({"a", "b", "c"}));
    EXPECT_EQ(list.selectedItems(), QList<QTreeWidgetItem *>{b});
    list.SetShowGroups(true);
    EXPECT_EQ(shown(list), names({"[Even]", "b", "[Odd]", "a", "c"}));
    EXPECT_TRUE(b->isSelected());

    list.RemoveAllGroups();
    EXPECT_EQ(shown(list), names({"a", "b", "c"}));
    // Removing the groups leaves the ids on the items. Adding group 2 again therefore picks up b
    // at once, while a and c still carry id 1, which no group has now, and so follow the last
    // group.
    EXPECT_EQ(list.GetGroup(b), 2);
    list.AddGroup(2, QStringLiteral("Even"));
    EXPECT_EQ(shown(list), names({"[Even]", "b", "a", "c"}));
}

TEST(TzvListGroup, SortingOrdersTheItemsInsideTheirGroups)
{
    TzvListGroup list;
    list.setColumnCount(2);
    list.resize(300, 400);
    list.SetColumnSortType(0, cstText);
    const QStringList texts = names({"delta", "alpha", "charlie", "bravo"});
    list.AddGroup(1, QStringLiteral("First"));
    list.AddGroup(2, QStringLiteral("Second"));
    // i % 2 + 1 gives 1, 2, 1, 2: delta and charlie go to the first group, alpha and bravo to the
    // second.
    for (int i = 0; i < texts.size(); ++i)
        list.SetGroup(addItem(list, texts[i]), i % 2 + 1);
    // Emitting the header's signal stands in for a click, so the list need not be shown. The first
    // click sorts upwards.
    Q_EMIT list.header()->sectionClicked(0);
    EXPECT_EQ(shown(list), names({"[Second]", "alpha", "bravo", "[First]", "charlie", "delta"}));
    // A second click on the same column turns the order round inside each group; the groups
    // themselves stay where they are.
    Q_EMIT list.header()->sectionClicked(0);
    EXPECT_EQ(shown(list), names({"[Second]", "bravo", "alpha", "[First]", "delta", "charlie"}));
}

TEST(TzvListGroup, TilesShowTheCaptionAndTheChosenColumns)
{
    TzvListGroup list;
    list.setColumnCount(4);
    list.setIconSize(QSize(64, 64));
    QTreeWidgetItem *item = addItem(list, QStringLiteral("Chest X-ray"), QStringLiteral("05-Jan-2004 10:15"));
    item->setText(2, QStringLiteral("Image Type: .jpg"));
    item->setText(3, QStringLiteral("Captured: 06-Jan-2004"));
    // The list has four columns, 0 to 3, so 9 is out of range. It is stored and handed back as
    // given, and passed over when the tile's text is put together.
    list.SetTileColumns(item, {1, 2, 3, 9});
    EXPECT_EQ(list.TileColumns(item), (QList<int>{1, 2, 3, 9}));

    list.SetTileLines(2);
    // The line count does not include the caption: two lines give the caption and the first two
    // chosen columns, and column 3 is dropped.
    EXPECT_EQ(list.TileText(item), names({"Chest X-ray", "05-Jan-2004 10:15", "Image Type: .jpg"}));
    list.SetTileLines(4);
    // Four lines are allowed, but only three of the chosen columns exist, so there is the caption
    // and three more.
    EXPECT_EQ(list.TileText(item).size(), 4); // column 9 does not exist

    list.resize(600, 400);
    list.SetTileView();
    EXPECT_TRUE(list.IsTileView());
    EXPECT_TRUE(list.header()->isHidden());
    list.show();
    const QRect tile = list.visualItemRect(item);
    EXPECT_EQ(tile.size(), list.TileSize());
    EXPECT_GE(tile.height(), 64 + 8);
    // Five lines of text: the caption and the four set by SetTileLines(4), counted whether or not
    // this item fills them.
    EXPECT_GE(tile.height(), 5 * list.fontMetrics().lineSpacing());
    EXPECT_FALSE(list.grab().isNull());
}

TEST(TzvListGroup, TilesFillRowsLeftToRightInsideEachGroup)
{
    TzvListGroup list;
    QList<QTreeWidgetItem *> tiles;
    for (int i = 0; i < 7; ++i)
        tiles << addItem(list, QStringLiteral("image %1").arg(i));
    list.AddGroup(1, QStringLiteral("Photos"));
    list.AddGroup(2, QStringLiteral("Scans")); // shown first
    for (int i = 0; i < tiles.size(); ++i)
        list.SetGroup(tiles[i], i < 5 ? 1 : 2);
    makeTwoTilesWide(list, 6);

    // Asks the list afresh on every call, so the same lambda gives the new places after the resize
    // at the end.
    const auto rect = [&](int i) { return list.visualItemRect(tiles[i]); };
    // Scans: 5 and 6 side by side under their header.
    EXPECT_GT(rect(5).top(), list.GroupHeaderRect(2).bottom());
    EXPECT_EQ(rect(5).top(), rect(6).top());
    EXPECT_GT(rect(6).left(), rect(5).right());
    // Photos below them: rows of two, the fifth alone at the left of a third row.
    const QRect photos = list.GroupHeaderRect(1);
    EXPECT_GT(photos.top(), rect(5).bottom());
    EXPECT_GT(rect(0).top(), photos.bottom());
    // The row of each photo. Row r begins with tile r * 2, so tile 3 in row 1 is compared with
    // tile 2, and tile 4 in row 2 with itself.
    const QList<int> rowOf{0, 0, 1, 1, 2};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Both groups use the same columns: even photos line up with tile 5 on the left, odd ones
        // with tile 6 on the right.
        EXPECT_EQ(rect(i).left(), rect(i % 2 ? 6 : 5).left());
        EXPECT_EQ(rect(i).top(), rect(rowOf[i] * 2).top());
        EXPECT_LE(rect(i).right(), list.viewport()->width());
        // The tile above i is i - 2, which the first row does not have.
        if (i >= 2) {
            EXPECT_GT(rect(i).top(), rect(i - 2).bottom());
        }
    }
    EXPECT_EQ(captions(list.Items()), names({"image 5", "image 6", "image 0", "image 1", "image 2", "image 3", "image 4"}));

    // A wider view puts more tiles in a row.
    list.resize(list.width() + list.TileSize().width() + 8, list.height());
    // The view now holds three and a half tiles, so 0, 1 and 2 share the first row and 3 starts
    // the next.
    EXPECT_EQ(rect(2).top(), rect(0).top());
    EXPECT_GT(rect(3).top(), rect(0).bottom());
}

TEST(TzvListGroup, MouseAndArrowKeysFindTheTilesWhereTheyAreDrawn)
{
    TzvListGroup list;
    QList<QTreeWidgetItem *> tiles;
    for (int i = 0; i < 5; ++i)
        tiles << addItem(list, QStringLiteral("image %1").arg(i));
    list.AddGroup(1, QStringLiteral("Photos"));
    list.AddGroup(2, QStringLiteral("Scans"));
    for (int i = 0; i < tiles.size(); ++i)
        list.SetGroup(tiles[i], i < 3 ? 1 : 2); // Scans 3 4 / Photos 0 1, 2
    makeTwoTilesWide(list, 4);
    QSignalSpy clicked(&list, &QTreeWidget::itemClicked);
    QSignalSpy doubleClicked(&list, &QTreeWidget::itemDoubleClicked);

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(tiles[1]).center());
    EXPECT_EQ(list.selectedItems(), QList<QTreeWidgetItem *>{tiles[1]});
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked[0][0].value<QTreeWidgetItem *>(), tiles[1]);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(tiles[2]).center());
    // The click before this one makes the tile the pressed item, since QAbstractItemView reports a
    // double click only on the item that was pressed last.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(tiles[2]).center());
    ASSERT_EQ(doubleClicked.size(), 1);
    EXPECT_EQ(doubleClicked[0][0].value<QTreeWidgetItem *>(), tiles[2]);
    // Beside the last tile of a row and on a header there is no tile.
    const QRect last = list.visualItemRect(tiles[2]);
    // Tile 2 is alone in its row, so half a tile to the right of its edge lies the empty place of
    // the second column. A click there clears the selection.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(last.right() + last.width() / 2, last.center().y()));
    EXPECT_TRUE(list.selectedItems().isEmpty());
    EXPECT_EQ(list.itemAt(list.GroupHeaderRect(1).center()), nullptr);

    struct Step
    {
        Qt::Key key;
        int from;
        int to;
    };
    // Keys follow the drawing, which is 3 4, then 0 1, then 2. End therefore goes to tile 2 and
    // Home to tile 3, not to the last and first rows of the list, 4 and 0.
    const Step steps[] = {
        {Qt::Key_Right, 3, 4},
        {Qt::Key_Right, 4, 0}, // on into the next group
        {Qt::Key_Down, 4, 1},  // the tile below, past the header
        {Qt::Key_Down, 1, 2},  // a shorter row: its last tile
        {Qt::Key_Up, 2, 0},
        {Qt::Key_Up, 0, 3},
        {Qt::Key_Left, 0, 4},
        {Qt::Key_End, 3, 2},
        {Qt::Key_Home, 2, 3},
    };
    list.setFocus();
    for (const Step &s : steps) {
        const std::unique_ptr<char[]> keyName(QTest::toString(s.key)); // the caller's to free
        SCOPED_TRACE(keyName.get());
        // Each step sets its own start, so one that goes wrong does not mislead those after it.
        list.setCurrentItem(tiles[s.from]);
        QTest::keyClick(&list, s.key);
        EXPECT_EQ(list.currentItem(), tiles[s.to]);
        EXPECT_EQ(list.selectedItems(), QList<QTreeWidgetItem *>{tiles[s.to]});
    }
}

TEST(TzvListGroup, ScrollingBringsAnyTileIntoView)
{
    TzvListGroup list;
    QList<QTreeWidgetItem *> tiles;
    for (int i = 0; i < 40; ++i)
        tiles << addItem(list, QStringLiteral("image %1").arg(i));
    list.AddGroup(1, QStringLiteral("Photos"));
    for (QTreeWidgetItem *item : tiles)
        list.SetGroup(item, 1);
    // Forty tiles, two in a row, make twenty rows in a view about three rows high.
    makeTwoTilesWide(list, 3);
    // Lets the pending layout run, so that the scroll bar has its range before it is read.
    QCoreApplication::processEvents();
    EXPECT_GT(list.verticalScrollBar()->maximum(), 0);

    list.scrollToItem(tiles.last());
    const QRect viewport = list.viewport()->rect();
    EXPECT_TRUE(viewport.contains(list.visualItemRect(tiles.last())));
    EXPECT_EQ(list.itemAt(list.visualItemRect(tiles.last()).center()), tiles.last());
    // Header rectangles are in viewport coordinates, so scrolled to the end, the only header lies
    // above the visible part.
    EXPECT_FALSE(viewport.intersects(list.GroupHeaderRect(1)));

    list.scrollToItem(tiles.first()); // its group's header comes along
    EXPECT_TRUE(viewport.contains(list.visualItemRect(tiles.first())));
    EXPECT_TRUE(viewport.contains(list.GroupHeaderRect(1)));
}

// A tile is as wide as the longest text of the shown tiles, so a wide view cuts none; short
// texts keep the narrowest tile, a text past a description's 60 characters is cut, and a view
// narrower than a tile narrows it.
TEST(TzvListGroup, TilesAreWideEnoughForTheirTexts)
{
    TzvListGroup list;
    list.setColumnCount(4);
    list.setIconSize(QSize(64, 64));
    list.SetTileLines(3);
    QTreeWidgetItem *short1 = addItem(list, QStringLiteral("Scan"), QStringLiteral("05-Jan-2004"));
    list.SetTileColumns(short1, {1});
    list.SetTileView();
    list.resize(1400, 600);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // Taken while a short text is the only one, so this is the width that tiles do not go below in
    // a wide view.
    const int narrowest = list.TileSize().width();
    EXPECT_EQ(list.visualItemRect(short1).width(), narrowest);

    QTreeWidgetItem *study = addItem(list, QStringLiteral("Chest X-ray study of both lungs (PACS)"),
                                     QStringLiteral("16-Dec-2026 09:30"));
    study->setText(3, QStringLiteral("Captured: 16-Dec-2026 09:31 at the outpatient clinic"));
    // Column 3 holds the longest text of the tile. Its 52 characters are under the limit of 60, so
    // it has to fit uncut beside the 64 pixel picture.
    list.SetTileColumns(study, {1, 3});
    const QFontMetrics fm(list.font());
    const int text = fm.horizontalAdvance(study->text(3));
    const QRect tile = list.visualItemRect(study);
    EXPECT_GE(tile.width(), 64 + text);
    EXPECT_EQ(list.visualItemRect(short1).width(), tile.width()); // every tile has one size

    study->setText(0, QString(200, QLatin1Char('x')));
    // 200 characters would be far wider than this: the bound is the picture, 20 pixels, and 60
    // characters of average width.
    EXPECT_LE(list.visualItemRect(study).width(), 64 + 20 + 60 * fm.averageCharWidth());

    // A larger font measures the texts again.
    study->setText(0, QStringLiteral("Chest X-ray study"));
    QFont larger = list.font();
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    // Widths measured in the old font would leave the tile too narrow, and column 3, once more the
    // longest text, would be cut.
    list.setFont(larger);
    EXPECT_GE(list.visualItemRect(study).width(), 64 + QFontMetrics(larger).horizontalAdvance(study->text(3)));

    list.resize(300, 600);
    // 300 pixels are less than the tile wants, so here the view sets the width and not the text.
    EXPECT_LE(list.visualItemRect(study).right(), list.viewport()->width());
}

TEST(TzvListGroup, TextsAddedBeforeTheWidthIsAskedForAreAllMeasured)
{
    TzvListGroup list;
    list.setColumnCount(2);
    list.setIconSize(QSize(64, 64));
    list.SetTileView();
    addItem(list, QStringLiteral("Scan"));
    list.resize(1400, 600);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const int narrowest = list.TileSize().width();

    // A long caption at the end, then a row put in before it, before the list is laid out
    // again: the long one has moved down a row and is still measured.
    QTreeWidgetItem *study = addItem(list, QStringLiteral("Chest X-ray study of both lungs (PACS)"));
    // Made without a parent, the item belongs to the list from this call on. The study moves from
    // row 1 to row 2 while its text has yet to be measured.
    list.insertTopLevelItem(0, new QTreeWidgetItem(QStringList{QStringLiteral("Ankle")}));
    // Asking for a rectangle has to bring the layout up to date first, with both new rows taken
    // in.
    const int wide = list.visualItemRect(study).width();
    EXPECT_GE(wide, 64 + QFontMetrics(list.font()).horizontalAdvance(study->text(0)));
    EXPECT_GT(wide, narrowest);
    // And so is a caption changed in place.
    const QString longer = study->text(0) + QStringLiteral(" and heart");
    // Row 0 is the ankle inserted above. The study's own text stays the same, yet its tile must
    // grow, because all tiles share the width of the longest text.
    list.topLevelItem(0)->setText(0, longer);
    EXPECT_GE(list.visualItemRect(study).width(), 64 + QFontMetrics(list.font()).horizontalAdvance(longer));
    EXPECT_GT(list.visualItemRect(study).width(), wide);
}

TEST(TzvListGroup, ATilesNewPictureRepaintsThePictureAlone)
{
    TzvListGroup list;
    makeTwoTilesWide(list, 2);
    QTreeWidgetItem *first = addItem(list, QStringLiteral("Scan"), QStringLiteral("05-Jan-2004"));
    addItem(list, QStringLiteral("Wound"));
    list.SetTileColumns(first, {1});
    // Layout and painting still pending from the set-up have to be done before the filter goes in,
    // or they would be counted as caused by the new picture.
    QTest::qWait(0);
    QCoreApplication::processEvents();

    // What the viewport is asked to paint, in its own coordinates.
    struct Painted : QObject
    {
        QRegion region;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Regions are added up, because one change may reach the viewport in several paint
            // events.
            if (event->type() == QEvent::Paint)
                region += static_cast<QPaintEvent *>(event)->region();
            // False passes the event on, so the viewport still paints itself.
            return false;
        }
    } painted;
    list.viewport()->installEventFilter(&painted);
    QPixmap picture(64, 64);
    picture.fill(Qt::darkBlue);
    first->setIcon(0, QIcon(picture));
    // Updates are delivered through the event loop, so the paint comes some time after setIcon
    // returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !painted.region.isEmpty(); }));
    const QRect tile = list.visualItemRect(first);
    // Equality, not mere containment: a repaint of the whole tile would also cover the picture and
    // must fail here.
    EXPECT_EQ(painted.region.boundingRect(), list.TileIconRect(tile));
    EXPECT_TRUE(tile.contains(list.TileIconRect(tile)));

    // A new text paints the whole tile again.
    painted.region = QRegion();
    first->setText(1, QStringLiteral("06-Jan-2004"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !painted.region.isEmpty(); }));
    EXPECT_TRUE(painted.region.boundingRect().contains(tile));
}

TEST(TzvListGroup, ATilesPictureMayBeAnImageDrawnAsItsIconWouldBe)
{
    TzvListGroup list;
    makeTwoTilesWide(list, 2);
    QTreeWidgetItem *small = addItem(list, QStringLiteral("Small"));
    QTreeWidgetItem *large = addItem(list, QStringLiteral("Large"));
    QImage square(32, 32, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::red);
    // The image itself goes in under the decoration role, where setIcon would have stored a QIcon.
    small->setData(0, Qt::DecorationRole, square);
    QImage wide(256, 128, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::blue);
    large->setData(0, Qt::DecorationRole, wide);
    const QImage shot = list.viewport()->grab().toImage();

    // At its own size, centred in the picture's place; larger, fitted into it.
    const QRect smallArea = list.TileIconRect(list.visualItemRect(small));
    // 32 pixels in a place of 64 leave a margin of 16 on each side, so the centre is red and a
    // point 2 pixels in from the corner is not.
    EXPECT_EQ(shot.pixelColor(smallArea.center()), QColor(Qt::red));
    EXPECT_NE(shot.pixelColor(smallArea.topLeft() + QPoint(2, 2)), QColor(Qt::red));
    const QRect largeArea = list.TileIconRect(list.visualItemRect(large));
    // Scaled into 64 by 64 with its proportions kept, 256 by 128 becomes 64 by 32: blue reaches
    // the left edge, but 16 pixels above and below it stay free.
    EXPECT_EQ(shot.pixelColor(largeArea.left() + 1, largeArea.center().y()), QColor(Qt::blue));
    EXPECT_NE(shot.pixelColor(largeArea.center().x(), largeArea.top() + 2), QColor(Qt::blue));
}

// However the palette, the current tile shows a focus mark that stands out from the tile
// around it and from the picture's margin inside it, chosen or not.
TEST(TzvListGroup, TheCurrentTilesFocusMarkStandsOutInLightAndDarkPalettes)
{
    TzvListGroup list;
    list.setColumnCount(2);
    list.setIconSize(QSize(32, 32));
    list.SetTileLines(2);
    QTreeWidgetItem *first = addItem(list, QStringLiteral("Chest X-ray"), QStringLiteral("05-Jan-2004"));
    list.SetTileColumns(first, {1});
    addItem(list, QStringLiteral("Wound"));
    list.SetTileView();
    list.resize(800, 400);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.activateWindow();
    QApplication::setActiveWindow(&list);
    list.setFocus();
    // Activation may take effect only after a few events, and without the focus there would be no
    // mark to measure.
    ASSERT_TRUE(zv::testkit::waitFor([&] { return list.hasFocus(); }));
    for (const zv::testkit::NamedPalette &p : zv::testkit::testPalettes()) {
        SCOPED_TRACE(p.name);
        // Named so that it lives until the end of this pass; an unnamed guard would be destroyed
        // within the same statement.
        const zv::testkit::PaletteGuard palette(list, p.palette);
        const QModelIndex index = list.model()->index(0, 0);
        list.selectionModel()->clearSelection();
        // NoUpdate moves the current index without selecting it, so the mark is first measured on
        // a tile that is current but not chosen.
        list.selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        const QRect tile = list.visualItemRect(first);
        EXPECT_GE(zv::testkit::frameContrast(list.viewport()->grab().toImage(), tile), zv::ui::MarkContrast) << "not chosen";
        list.selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const QImage chosen = list.viewport()->grab().toImage();
        EXPECT_GE(zv::testkit::frameContrast(chosen, tile), zv::ui::MarkContrast) << "chosen";
        // And from the base a picture's margin shows inside a chosen tile.
        const QColor mark(chosen.pixel(tile.center().x(), tile.top() + 1));
        // The mark's colour is taken one pixel below the tile's top edge, at the middle of its
        // width.
        EXPECT_GE(zv::ui::contrastRatio(mark, p.palette.color(QPalette::Base)), zv::ui::MarkContrast);
    }
}

// A list of rows, with groups or without (as a plain list view), shows where its focus is in
// every palette: on the current row, chosen or not, a mark that stands out from the row; with no
// current row (focus chooses none), along its own edge.
TEST(TzvListGroup, TheFocusShowsOnTheCurrentRowOrOnTheListsEdgeWithOrWithoutGroupsInEveryPalette)
{
    for (const bool groups : {false, true}) {
        SCOPED_TRACE(groups ? "groups" : "no groups");
        QWidget window;
        auto *before = new QPushButton(QStringLiteral("Before"), &window);
        // The window owns the button and the list, so both go with it at the end of each pass and
        // nothing has to be deleted here.
        auto *list = new TzvListGroup(&window);
        list->setColumnCount(2);
        QTreeWidgetItem *first = addItem(*list, QStringLiteral("Chest X-ray"), QStringLiteral("05-Jan-2004"));
        QTreeWidgetItem *second = addItem(*list, QStringLiteral("Wound"), QStringLiteral("06-Jan-2004"));
        if (groups) {
            list->AddGroup(1, QStringLiteral("Radiology"));
            list->SetGroup(first, 1);
            list->SetGroup(second, 1);
            list->SetShowGroups(true);
        }
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(list);
        window.resize(400, 260);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        list->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(zv::testkit::waitFor([&] { return list->hasFocus(); }));
        for (const zv::testkit::NamedPalette &p : zv::testkit::testPalettes()) {
            SCOPED_TRACE(p.name);
            // Set on the window, from which the list inherits its palette.
            const zv::testkit::PaletteGuard palette(window, p.palette);
            // An invalid index with Clear leaves neither a current nor a selected row, so the
            // focus has only the list's edge to show on.
            list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
            ASSERT_TRUE(zv::testkit::waitFor([&] { return zv::ui::showsFocusOnFrame(*list); }));
            EXPECT_GE(zv::testkit::frameFocusContrast(*list), zv::ui::MarkContrast) << "no current row";

            const QModelIndex index = list->indexFromItem(second);
            list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            const QRect row = list->visualItemRect(second);
            // The contrast is measured along this rectangle, and an empty one would leave nothing
            // to measure.
            ASSERT_FALSE(row.isEmpty());
            EXPECT_GE(zv::testkit::frameContrast(list->viewport()->grab().toImage(), row), zv::ui::MarkContrast) << "not chosen";
            list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            EXPECT_GE(zv::testkit::frameContrast(list->viewport()->grab().toImage(), row), zv::ui::MarkContrast) << "chosen";
            // With a row current again, the mark on the edge has to go, so that the focus shows in
            // one place at a time. It may take a moment, hence the wait.
            EXPECT_TRUE(zv::testkit::waitFor([&] { return !zv::ui::showsFocusOnFrame(*list); }));
        }
    }
}
