/*
 * Checks that a list or tree gaining focus leaves every row unchosen until a key or a click picks
 * one. ListWindow builds a window with a button ahead of the view, applies FocusChoosesNothing to
 * the view and puts focus on the button, so a test can enter the view by Tab. The tests then read
 * both the selection and the current index, since a row can be current without being selected.
 */
#include "manager/FocusChoosesNothing.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zvManager::test {
namespace {

// A window with a button and a list of three rows, active so that focus moves as a user moves it.
struct ListWindow
{
    explicit ListWindow(bool tree)
    {
        button = new QPushButton(QStringLiteral("Before"), &window);
        if (tree) {
            auto *t = new QTreeWidget(&window);
            for (const char *name : {"first", "second", "third"})
                new QTreeWidgetItem(t, {QString::fromLatin1(name)});
            view = t;
        } else {
            auto *l = new QListWidget(&window);
            l->addItems({QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")});
            view = l;
        }
        FocusChoosesNothing(view);
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(button);
        layout->addWidget(view);
        window.show();
        window.activateWindow();
        // Kept in a field for the tests to assert on, because a fatal gtest assertion cannot be
        // used in a constructor.
        active = QTest::qWaitForWindowActive(&window);
        button->setFocus();
    }

    // Gives -1 when no row is selected and also when several are, so a row number means exactly
    // one.
    int selectedRow() const
    {
        const QModelIndexList rows = view->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    }

    // Parent of the button and the view, which it deletes with itself; the pointers below own
    // nothing.
    QWidget window;
    QPushButton *button = nullptr;
    QAbstractItemView *view = nullptr;
    bool active = false;
};

TEST(FocusChoosesNothing, FocusMakesNoRowCurrentAndTheFirstKeyChoosesTheFirstRow)
{
    const struct
    {
        const char *name;
        bool tree;
        Qt::Key key;
        int chosen; // the row the key chooses
    } rows[] = {
        {"list, Down", false, Qt::Key_Down, 0},
        {"list, Home", false, Qt::Key_Home, 0},
        {"list, End", false, Qt::Key_End, 2},
        {"tree, Down", true, Qt::Key_Down, 0},
        {"tree, Up", true, Qt::Key_Up, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ListWindow w(row.tree);
        ASSERT_TRUE(w.active);
        QTest::keyClick(w.button, Qt::Key_Tab);
        ASSERT_TRUE(w.view->hasFocus());
        EXPECT_FALSE(w.view->currentIndex().isValid()) << "focus alone chose a row";
        EXPECT_EQ(w.selectedRow(), -1);
        // Space on nothing chooses nothing either.
        QTest::keyClick(w.view, Qt::Key_Space);
        EXPECT_EQ(w.selectedRow(), -1);
        // With no current row, Down must land on row 0 and not step past it to row 1.
        QTest::keyClick(w.view, row.key);
        EXPECT_EQ(w.selectedRow(), row.chosen);
        EXPECT_EQ(w.view->currentIndex().row(), row.chosen);
    }
}

TEST(FocusChoosesNothing, AChosenRowAndAClickAreKept)
{
    ListWindow w(false);
    ASSERT_TRUE(w.active);
    auto *list = static_cast<QListWidget *>(w.view);
    // A click chooses the row clicked, focus or not.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(w.selectedRow(), 1);
    // Back into the list, the row chosen stays, and Down goes on from it.
    w.button->setFocus();
    // Focus is given with the Tab reason, as if the user had tabbed in, and must not disturb row
    // 1, chosen by the click.
    list->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(list->currentRow(), 1);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(w.selectedRow(), 2);
}

} // namespace
} // namespace zvManager::test
