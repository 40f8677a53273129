/*
 * Checks what Qt's accessibility interface tells a screen reader about a QListView. The fixture
 * shows a window with a labelled list whose root is one folder of a four-column model, and fetches
 * the list's interface once model and root are set. The tests go from there to the items and back,
 * then change the view and read the interface, or act on an item and read the view.
 */
#include "platform/ui/AccessibleItemList.h"

#include "testkit/AccessibleTree.h"
#include "testkit/WaitFor.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A file list as the capture window shows one: a folder's entries of a model of four columns
// whose top holds the folders, the list showing one folder.
class AccessibleItemListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.setColumnCount(4);
        auto *folder = new QStandardItem(QStringLiteral("scans"));
        model.appendRow(folder);
        for (const char *name : {"consent.png", "wound.jpg", "letter.tif"}) {
            QList<QStandardItem *> row;
            // Four cells in each of three rows: counting cells instead of rows would give 12
            // children, not 3.
            for (int c = 0; c < 4; ++c)
                row << new QStandardItem(c == 0 ? QString::fromLatin1(name) : QStringLiteral("col %1").arg(c));
            // The toggle action in the second test needs a checkable item.
            row.first()->setCheckable(true);
            folder->appendRow(row);
        }
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        auto *label = new QLabel(QStringLiteral("&Files"), window.get());
        view = new QListView(window.get());
        label->setBuddy(view);
        layout->addWidget(label);
        layout->addWidget(view);
        view->setModel(&model);
        // Must follow setModel(), which resets the root. At the model's own root the list would
        // show one row, "scans".
        view->setRootIndex(model.index(0, 0));
        window->show();
        list = QAccessible::queryAccessibleInterface(view);
        ASSERT_TRUE(list);
    }

    // Declared before the window, so that it is destroyed after the view that reads it.
    QStandardItemModel model;
    std::unique_ptr<QWidget> window;
    QListView *view = nullptr;
    QAccessibleInterface *list = nullptr;
};

} // namespace

TEST_F(AccessibleItemListTest, TheRowsOfItsFolderByTheirNamesAndNoneOfTheOtherColumns)
{
    EXPECT_EQ(list->role(), QAccessible::List);
    // The name comes from the buddy label, without the access key's "&".
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Files"));
    ASSERT_EQ(list->childCount(), 3);
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface *item = list->child(i);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->parent(), list);
        EXPECT_EQ(list->indexOfChild(item), i);
        names << item->text(QAccessible::Name);
    }
    EXPECT_EQ(names, (QStringList{"consent.png", "wound.jpg", "letter.tif"}));

    // Children are counted over the visible rows: with row 1 hidden, row 2 becomes child 1.
    view->setRowHidden(1, true);
    ASSERT_EQ(list->childCount(), 2);
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), QStringLiteral("letter.tif"));
    EXPECT_EQ(zv::testkit::findAccessibilityProblems(window.get()).problems, QStringList());
}

TEST_F(AccessibleItemListTest, ThePressedItemIsTheCurrentOneAndTheFocusIsOnIt)
{
    QAccessibleInterface *letter = list->child(2);
    ASSERT_TRUE(letter->actionInterface());
    letter->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(view->currentIndex().data().toString(), QStringLiteral("letter.tif"));
    EXPECT_TRUE(letter->state().checkable);
    letter->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(letter->state().checked);

    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    view->setFocus();
    // Focus may arrive only after events have run, so the checks below wait for it.
    ASSERT_TRUE(zv::testkit::waitFor([&] { return view->hasFocus(); }));
    // Compares pointers: the row must still answer with the interface object fetched at the start.
    EXPECT_EQ(list->focusChild(), letter);
    EXPECT_TRUE(letter->state().focused);
    EXPECT_EQ(zv::ui::AccessibleItemList::childIndexOf(*view, view->currentIndex()), 2);
}
