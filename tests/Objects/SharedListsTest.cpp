/*
 * Checks the modShared helpers for combo boxes and list boxes on real Qt widgets, without a host.
 * The two combo tests share the entries built by sites and check both the returned index and the
 * resulting selection, since a failed search must also clear it. The two list tests go the
 * opposite way from the helpers: they take a point inside an entry, convert it to twips and expect
 * that entry back.
 */
#include "Objects/shared/SharedLists.h"

#include <QComboBox>
#include <QListWidget>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace modShared;

namespace {

// Two entries differ only in case, and one item value is 0, which must be told apart from text
// that is no number. The parent owns the combo and frees it.
QComboBox *sites(QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->addItem(QStringLiteral("Left Thigh IM"), 10);
    combo->addItem(QStringLiteral("ORAL"), 20);
    combo->addItem(QStringLiteral("Oral"), 4);
    combo->addItem(QStringLiteral("Intranasal"), 0);
    return combo;
}

} // namespace

TEST(SelectComboByText, SelectsTheFirstEntryEqualWithoutCase)
{
    QWidget owner;
    QComboBox *combo = sites(&owner);
    // The first addItem already made entry 0 current before the spy was attached, so the search
    // produces two real changes: 0 to -1, then -1 to 1.
    QSignalSpy changes(combo, &QComboBox::currentIndexChanged);
    EXPECT_EQ(SelectComboByText(combo, QStringLiteral("oral")), 1);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(changes.count(), 2); // cleared, then selected
    EXPECT_EQ(SelectComboByText(combo, QStringLiteral("left thigh im")), 0);
    EXPECT_EQ(changes.count(), 4);
    // No match, a part of a text, an empty text: nothing stays selected.
    for (const QString &text : {QStringLiteral("Left"), QStringLiteral("Right Arm SQ"), QString()}) {
        SCOPED_TRACE(text.toStdString());
        // Starts from a real selection, so that -1 afterwards shows the search cleared it.
        combo->setCurrentIndex(2);
        EXPECT_EQ(SelectComboByText(combo, text), -1);
        EXPECT_EQ(combo->currentIndex(), -1);
    }
    QComboBox empty;
    EXPECT_EQ(SelectComboByText(&empty, QStringLiteral("Oral")), -1);
}

TEST(SelectComboByItemData, ReadsTheValueAsANumber)
{
    QWidget owner;
    QComboBox *combo = sites(&owner);
    // The whole text must be a number: 4x matches nothing, while 4.5 lands on the item value 4 at
    // index 2. The empty text and x must not pass as 0, which would select index 3, and
    // 99999999999 is beyond a 32-bit int.
    const struct
    {
        const char *value;
        int expected;
    } rows[] = {
        {"4", 2}, {" 4 ", 2}, {"20", 1}, {"0", 3}, {"4.5", 2}, {"5", -1}, {"", -1}, {"x", -1}, {"4x", -1},
        {"99999999999", -1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.value);
        combo->setCurrentIndex(0);
        EXPECT_EQ(SelectComboByItemData(combo, QString::fromUtf8(row.value)), row.expected);
        EXPECT_EQ(combo->currentIndex(), row.expected);
    }
    QComboBox empty;
    EXPECT_EQ(SelectComboByItemData(&empty, QStringLiteral("4")), -1);
}

TEST(ListItemFromPoint, GivesTheNearestEntryInsideTheClientAreaOnly)
{
    QListWidget list;
    list.addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    list.resize(200, 300);
    list.show();
    const int dpiX = list.logicalDpiX();
    const int dpiY = list.logicalDpiY();
    auto twips = [&](QPoint viewportPoint) {
        // Item rectangles are relative to the viewport, but the helper takes coordinates of the
        // list itself, frame included. An inch has 1440 twips: at 96 dpi, 10 pixels become 150.
        const QPoint onList = list.viewport()->mapTo(&list, viewportPoint);
        return QPoint(onList.x() * 1440 / dpiX, onList.y() * 1440 / dpiY);
    };
    const QRect second = list.visualItemRect(list.item(1));
    const QPoint inSecond = twips(second.center());
    EXPECT_EQ(ListItemFromPoint(&list, inSecond.x(), inSecond.y()), 1);
    // Inside the client area below the last entry: the last entry.
    const QPoint below = twips(QPoint(10, list.viewport()->height() - 5));
    EXPECT_EQ(ListItemFromPoint(&list, below.x(), below.y()), 2);
    // Outside: beyond the right edge, above the top.
    EXPECT_EQ(ListItemFromPoint(&list, 400 * 1440 / dpiX, inSecond.y()), -1);
    // At 96 dpi, -300 twips is 20 pixels above the list.
    EXPECT_EQ(ListItemFromPoint(&list, inSecond.x(), -300), -1);

    QListWidget empty;
    empty.resize(100, 100);
    empty.show();
    EXPECT_EQ(ListItemFromPoint(&empty, 200, 200), -1);
}

TEST(ListTooltipFromPoint, NamesTheLineUnderThePointWithItsTabsJoined)
{
    QListWidget list;
    list.addItems({QStringLiteral("A\tB\tC"), QStringLiteral("second")});
    list.resize(200, 300);
    list.show();
    const int dpiX = list.logicalDpiX();
    const int dpiY = list.logicalDpiY();
    auto twips = [&](QPoint viewportPoint) {
        const QPoint onList = list.viewport()->mapTo(&list, viewportPoint);
        return QPointF(onList.x() * 1440.0 / dpiX, onList.y() * 1440.0 / dpiY);
    };
    const QPointF first = twips(list.visualItemRect(list.item(0)).center());
    ListTooltipFromPoint(&list, float(first.x()), float(first.y()));
    EXPECT_EQ(list.toolTip(), QStringLiteral("A - B - C"));
    const QPointF second = twips(list.visualItemRect(list.item(1)).center());
    ListTooltipFromPoint(&list, float(second.x()), float(second.y()));
    EXPECT_EQ(list.toolTip(), QStringLiteral("second"));
    // Below the last line the tooltip goes, though the nearest line is still found there.
    const QPointF below = twips(QPoint(10, list.viewport()->height() - 5));
    EXPECT_EQ(ListItemFromPoint(&list, int(below.x()), int(below.y())), 1);
    ListTooltipFromPoint(&list, float(below.x()), float(below.y()));
    EXPECT_EQ(list.toolTip(), QString());

    QListWidget empty;
    empty.resize(100, 100);
    empty.show();
    // Set beforehand to show that an empty list also removes an old tooltip.
    empty.setToolTip(QStringLiteral("old"));
    ListTooltipFromPoint(&empty, 200, 200);
    EXPECT_EQ(empty.toolTip(), QString());
}
