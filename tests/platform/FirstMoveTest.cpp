#include "platform/ui/FirstMove.h"

#include <QItemSelectionModel>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

// A plain list given the rule takes its first arrow as every list and grid does: the row the
// focus marks, the first row with none marked, the last on End; once a row is chosen the keys
// move on as usual.
TEST(FirstMove, APlainListChoosesTheMarkedRowOnItsFirstArrow)
{
    const struct
    {
        const char *name;
        int marked;  // current but not selected; -1: none
        int chosen;  // selected; -1: none
        Qt::Key key;
        int selected; // the row selected after the key
    } cases[] = {
        {"none marked, Down", -1, -1, Qt::Key_Down, 0},
        {"none marked, Up", -1, -1, Qt::Key_Up, 0},
        {"none marked, End", -1, -1, Qt::Key_End, 3},
        {"marked, Down", 2, -1, Qt::Key_Down, 2},
        {"marked, Up", 2, -1, Qt::Key_Up, 2},
        {"marked, End", 1, -1, Qt::Key_End, 3},
        {"chosen, Down", -1, 1, Qt::Key_Down, 2},
        {"chosen, Up", -1, 1, Qt::Key_Up, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QListWidget list;
        list.addItems({QStringLiteral("Cbc"), QStringLiteral("Chest 2 Views"), QStringLiteral("Ecg"), QStringLiteral("Office Visit")});
        for (int i = 0; i < list.count(); ++i) {
            list.item(i)->setFlags(list.item(i)->flags() | Qt::ItemIsUserCheckable);
            list.item(i)->setCheckState(Qt::Unchecked);
        }
        zv::ui::followFirstMoveRule(list);
        list.setCurrentRow(-1);
        if (c.marked >= 0)
            list.selectionModel()->setCurrentIndex(list.model()->index(c.marked, 0), QItemSelectionModel::NoUpdate);
        if (c.chosen >= 0)
            list.setCurrentRow(c.chosen);
        QTest::keyClick(&list, c.key);
        ASSERT_EQ(list.selectedItems().size(), 1);
        EXPECT_EQ(list.row(list.selectedItems().first()), c.selected);
        EXPECT_EQ(list.currentRow(), c.selected);
    }
}
