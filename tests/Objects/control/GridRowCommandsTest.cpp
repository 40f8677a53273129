/*
 * Drives GridRowCommands, which turns keys, double clicks and right clicks on a grid into edit,
 * delete and context menu commands. The fixture builds a grid of three data rows, and the tests
 * register callbacks that note what ran and which row was current at that moment. For the menu the
 * order matters: the control's permission is asked, the row under the button becomes current, the
 * update callback runs and the menu opens. A last test destroys a focused grid and watches that
 * its commands receive no event from the half-destroyed object.
 */
#include "Objects/shared/control/GridRowCommands.h"

#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/ScriptedPrompts.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using modShared::GridRowCommands;

class GridRowCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid.setCols(2);
        // Row 0 holds the titles, so A, B and C land in rows 1 to 3, the numbers the tests use
        // below.
        for (const char *key : {"A", "B", "C"})
            grid.addRow({QString::fromLatin1(key), QStringLiteral("x")});
        commands = new GridRowCommands(&grid, QStringLiteral("tavTest"));
    }
    // A test that stops early can leave the menu open; it is closed before the members are
    // destroyed.
    void TearDown() override { menu.hide(); }

    zv::grid::Grid grid;
    QMenu menu;
    GridRowCommands *commands = nullptr; // the grid's child
    QStringList ran;
};

TEST_F(GridRowCommandsTest, EnterAndADoubleClickEditAndDeleteDeletesWhereOffered)
{
    commands->setEdit([this] { ran << QStringLiteral("edit"); });
    QTest::keyClick(&grid, Qt::Key_Return);
    QTest::keyClick(&grid, Qt::Key_Enter);
    // Emitting the grid's signal directly needs neither a shown window nor pixel positions.
    Q_EMIT grid.cellDoubleClicked(2, 1);
    QTest::keyClick(&grid, Qt::Key_Delete); // no delete offered: the grid has the key
    EXPECT_EQ(ran, QStringList(3, QStringLiteral("edit")));

    commands->setDelete([this] { ran << QStringLiteral("delete"); });
    QTest::keyClick(&grid, Qt::Key_Delete);
    // Three edits fill indexes 0 to 2, so the delete must be at index 3. If it did not run,
    // value(3) gives an empty string and the check fails without reading past the list.
    EXPECT_EQ(ran.value(3), QStringLiteral("delete"));
}

TEST_F(GridRowCommandsTest, ACommandThatFailsStopsAtTheGuard)
{
    zv::testkit::ScriptedPrompts prompts;
    // One answer for each way in, the Return key and the double click: an exception from either
    // must end in a message instead of leaving the event handler.
    prompts.answer(zv::ui::IDOK, QStringLiteral("broken")).answer(zv::ui::IDOK, QStringLiteral("broken"));
    commands->setEdit([this] {
        ran << QStringLiteral("edit");
        throw std::runtime_error("broken");
    });
    QTest::keyClick(&grid, Qt::Key_Return);
    Q_EMIT grid.cellDoubleClicked(1, 0);
    EXPECT_EQ(ran.size(), 2); // each reported, none past the grid
    EXPECT_TRUE(prompts.unused().isEmpty());
}

TEST_F(GridRowCommandsTest, TheRightButtonChoosesTheRowUnderItThenUpdatesAndOpensTheMenu)
{
    // The grid reports -1 when no row is current, so -2 can only mean that the update callback did
    // not run.
    int rowAtUpdate = -2;
    // The row is read inside the callback, which shows that it was made current before the
    // commands were updated for it.
    commands->setContextMenu(&menu, [&] { rowAtUpdate = grid.row(); });
    Q_EMIT grid.mouseReleased(Qt::RightButton, 2, 1);
    EXPECT_EQ(grid.row(), 2);
    EXPECT_EQ(rowAtUpdate, 2);
    EXPECT_TRUE(menu.isVisible());
    menu.hide();

    // Off the rows (the title row too), no row is current.
    Q_EMIT grid.mouseReleased(Qt::RightButton, 0, 0);
    EXPECT_EQ(rowAtUpdate, -1);
    EXPECT_TRUE(menu.isVisible());
    menu.hide();

    // The left button leaves both alone.
    grid.setRow(3);
    Q_EMIT grid.mouseReleased(Qt::LeftButton, 1, 0);
    EXPECT_EQ(grid.row(), 3);
    EXPECT_FALSE(menu.isVisible());
}

TEST_F(GridRowCommandsTest, NoMenuWhileTheControlSaysNo)
{
    bool allowed = false;
    int updates = 0;
    grid.setRow(1);
    // The third argument is asked at each press, not once at registration: allowed is captured by
    // reference, and changing it below takes effect without another setContextMenu.
    commands->setContextMenu(&menu, [&] { ++updates; }, [&] { return allowed; });
    Q_EMIT grid.mouseReleased(Qt::RightButton, 3, 0);
    // A refused press must leave the current row alone too, not merely withhold the menu.
    EXPECT_EQ(grid.row(), 1);
    EXPECT_EQ(updates, 0);
    EXPECT_FALSE(menu.isVisible());
    allowed = true;
    Q_EMIT grid.mouseReleased(Qt::RightButton, 3, 0);
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(menu.isVisible());
}

TEST_F(GridRowCommandsTest, InAGridOfSeveralRowsAHeldModifierAddsTheRowUnderTheRightButton)
{
    grid.setMultiSelect(true);
    grid.resize(300, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    commands->setContextMenu(&menu, [] {});
    // Finds a point inside a row by walking down the viewport until rowAt names that row, then
    // going two pixels further to be clear of its top edge. A row that is not in view gives a null
    // point.
    const auto pointOf = [this](int row) {
        for (int y = 0; y < grid.viewport()->height(); ++y) {
            if (grid.rowAt(QPoint(5, y)) == row)
                return QPoint(5, y + 2);
        }
        return QPoint();
    };
    grid.setRow(1);
    for (Qt::KeyboardModifier held : {Qt::ControlModifier, Qt::ShiftModifier, Qt::AltModifier}) {
        SCOPED_TRACE(int(held));
        // Each pass starts from row 1 again, so that this press has to add row 3 and cannot profit
        // from the pass before.
        grid.setRow(1);
        QTest::mouseClick(grid.viewport(), Qt::RightButton, held, pointOf(3));
        EXPECT_EQ(grid.selectedRows(), (QList<int>{1, 3}));
        menu.hide();
    }
    // Without one the row under the button is the only one.
    QTest::mouseClick(grid.viewport(), Qt::RightButton, Qt::NoModifier, pointOf(2));
    EXPECT_EQ(grid.selectedRows(), QList<int>{2});
}

TEST_F(GridRowCommandsTest, ShiftF10AndTheMenuKeyOpenTheMenuUnderTheCurrentRow)
{
    bool allowed = true;
    int rowAtUpdate = -2;
    commands->setContextMenu(&menu, [&] { rowAtUpdate = grid.row(); }, [&] { return allowed; });
    grid.resize(300, 200);
    grid.show();
    grid.setRow(2);
    // Taken once the grid is shown and row 2 is current; the menu's expected position is worked
    // out from this rectangle.
    const QRect cell = grid.visualRect(grid.currentIndex());
    struct Key
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"Shift+F10", Qt::Key_F10, Qt::ShiftModifier}, {"Menu", Qt::Key_Menu, Qt::NoModifier}};
    for (const Key &k : keys) {
        SCOPED_TRACE(k.name);
        // Reset for each key, or the 2 left by Shift+F10 would pass for an update by the menu key.
        rowAtUpdate = -2;
        QTest::keyClick(&grid, k.key, k.modifiers);
        EXPECT_EQ(rowAtUpdate, 2) << "the commands updated for the row as it is";
        EXPECT_EQ(grid.row(), 2);
        ASSERT_TRUE(menu.isVisible());
        // The menu opens at the current cell's lower left corner, moved right by half the cell's
        // height so that the cell stays visible: for a cell 20 pixels high that is 10 pixels.
        EXPECT_EQ(menu.pos(), grid.viewport()->mapToGlobal(cell.bottomLeft() + QPoint(cell.height() / 2, 0)));
        menu.hide();
    }
    // F10 alone, or with Ctrl, is no menu key; nor is any key while the control says no.
    QTest::keyClick(&grid, Qt::Key_F10);
    QTest::keyClick(&grid, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(menu.isVisible());
    allowed = false;
    QTest::keyClick(&grid, Qt::Key_Menu);
    EXPECT_FALSE(menu.isVisible());
}

namespace {

// Row commands that note each event reaching them from a grid already torn down to a plain
// widget (or from its viewport then): what they would have asked of it is undefined.
class TeardownWatch : public GridRowCommands
{
public:
    TeardownWatch(zv::grid::Grid *grid, QStringList *late)
        : GridRowCommands(grid, QStringLiteral("tavTest"))
        , m_gridObject(grid)
        , m_late(late)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool fromGrid = watched == m_gridObject || watched->parent() == m_gridObject;
        // Once ~Grid has run and the base destructors are at work, the object's meta-object is
        // that of a base class, so the cast gives null although the address is unchanged. That is
        // what marks an event as late.
        if (fromGrid && !qobject_cast<zv::grid::Grid *>(m_gridObject))
            *m_late << QString::number(int(event->type()));
        // Passed on in either case, so that the commands under test see the same events as without
        // the watch.
        return GridRowCommands::eventFilter(watched, event);
    }

private:
    // Held as a QObject because the cast in eventFilter must ask the object's type at run time;
    // the pointer is used while the grid is being destroyed.
    QObject *m_gridObject;
    QStringList *m_late;
};

} // namespace

TEST(GridRowCommandsTeardown, AGridDestroyedWithTheFocusSendsItsCommandsNothingMore)
{
    QStringList late;
    QWidget window;
    auto *grid = new zv::grid::Grid(&window);
    grid->setCols(2);
    grid->addRow({QStringLiteral("A"), QStringLiteral("x")});
    // Owned by the grid as its child, so it still exists while the grid's destructors run and
    // needs no delete here.
    new TeardownWatch(grid, &late);
    window.show();
    window.activateWindow();
    // Only an active window gives its child the focus, and losing the focus during destruction is
    // what sends the events this test looks for.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    grid->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), grid);
    delete grid; // as a control's destructor or a closing window does
    EXPECT_TRUE(late.isEmpty()) << "events of a grid being destroyed: " << late.join(u',').toStdString();
}
