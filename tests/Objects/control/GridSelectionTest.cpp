#include "Objects/shared/control/GridSelection.h"

#include "platform/grid/Grid.h"

#include <gtest/gtest.h>

using zv::grid::SortOrder;

namespace {

// A two-column grid whose rows carry their first cell as key.
void fill(zv::grid::Grid &grid, const QStringList &keys)
{
    grid.setRows(1);
    for (const QString &key : keys) {
        const int row = grid.addRow({key, QStringLiteral("x")});
        grid.setRowData(row, key);
    }
}

} // namespace

class GridSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid.setCols(2);
        fill(grid, {"B", "A", "C"});
    }

    zv::grid::Grid grid;
    modShared::GridSelection selection;
};

TEST_F(GridSelectionTest, TheRowWithTheSavedKeyIsCurrentAgainAfterAReload)
{
    grid.setRow(3);
    grid.setCol(1);
    selection.save(grid);
    EXPECT_EQ(selection.selectedKey(), QStringLiteral("C"));

    fill(grid, {"C", "B"});
    EXPECT_EQ(selection.restore(grid), 1);
    EXPECT_EQ(grid.row(), 1);
    EXPECT_EQ(grid.col(), 0); // the found row is entered at its first cell
}

TEST_F(GridSelectionTest, NoRowIsCurrentWhenTheKeyIsGoneOrNoneWasSaved)
{
    grid.setRow(2);
    selection.save(grid);
    fill(grid, {"B", "C"});
    EXPECT_EQ(selection.restore(grid), 0);
    EXPECT_EQ(grid.row(), -1);

    selection.save(grid); // no current row: no key
    EXPECT_TRUE(selection.selectedKey().isEmpty());
    grid.setRow(1);
    EXPECT_EQ(selection.restore(grid), 0);
    EXPECT_EQ(grid.row(), -1);
}

TEST_F(GridSelectionTest, TheUsersLastSortComesBackBeforeTheRowIsFound)
{
    selection.setUserSort(0, SortOrder::GenericDescending);
    grid.setRow(2); // "A"
    selection.save(grid);

    fill(grid, {"A", "C", "B"});
    EXPECT_EQ(selection.restore(grid), 3);
    EXPECT_EQ(grid.textMatrix(1, 0), QStringLiteral("C"));
    EXPECT_EQ(grid.textMatrix(3, 0), QStringLiteral("A"));
}

TEST_F(GridSelectionTest, WithoutAUserSortTheLoadedOrderStays)
{
    fill(grid, {"C", "A", "B"});
    selection.restore(grid);
    EXPECT_EQ(grid.textMatrix(1, 0), QStringLiteral("C"));
    EXPECT_EQ(grid.textMatrix(2, 0), QStringLiteral("A"));
}

TEST_F(GridSelectionTest, AKeptEntryOutlivesAReloadThatLostTheCurrentRowOnce)
{
    grid.setRow(2);
    selection.keep(QStringLiteral("A")); // being edited
    fill(grid, {"B", "C", "A"});         // a reload that left no row current
    selection.save(grid);
    EXPECT_EQ(selection.selectedKey(), QStringLiteral("A"));
    fill(grid, {"A", "B", "C"});
    EXPECT_EQ(selection.restore(grid), 1);

    // Let go once restored: no row current then means none.
    grid.setRow(-1);
    selection.save(grid);
    EXPECT_TRUE(selection.selectedKey().isEmpty());

    // A row the user made current meanwhile wins over the kept one.
    selection.keep(QStringLiteral("A"));
    grid.setRow(3);
    selection.save(grid);
    EXPECT_EQ(selection.selectedKey(), QStringLiteral("C"));
}

TEST_F(GridSelectionTest, AnEntryIsFoundAgainByItsKeyAfterAQuestionOrNothingIsCurrent)
{
    grid.setRow(2);
    EXPECT_EQ(modShared::CurrentRowKey(grid), "A");
    // The list reloaded behind the question, the entry moved.
    fill(grid, {"C", "B", "A"});
    EXPECT_EQ(modShared::FindRowAgain(grid, QStringLiteral("A")), 3);
    EXPECT_EQ(grid.row(), 3);
    // Hidden or gone: nothing is current.
    grid.setRowHidden(3, true);
    EXPECT_EQ(modShared::FindRowAgain(grid, QStringLiteral("A")), 0);
    EXPECT_EQ(grid.row(), -1);
    EXPECT_EQ(modShared::FindRowAgain(grid, QStringLiteral("Z")), 0);
    EXPECT_EQ(modShared::FindRowAgain(grid, QString()), 0);
    EXPECT_EQ(modShared::CurrentRowKey(grid), "");
}

TEST_F(GridSelectionTest, AReloadKeepsTheEntryAndSortUnlessTheControlEndedDuringIt)
{
    selection.setUserSort(0, SortOrder::StringDescending);
    grid.setRow(2); // "A"
    bool ended = false;
    EXPECT_TRUE(selection.reload(grid, [&] { fill(grid, {"A", "C", "B"}); }, [&] { return ended; }));
    EXPECT_EQ(grid.textMatrix(1, 0), QStringLiteral("C"));
    EXPECT_EQ(modShared::CurrentRowKey(grid), QStringLiteral("A"));

    // Ended while the list was asked for: the grid stays as the load left it.
    grid.setRow(1); // "C"
    EXPECT_FALSE(selection.reload(grid, [&] {
        fill(grid, {"B", "C"});
        ended = true;
    }, [&] { return ended; }));
    EXPECT_EQ(grid.textMatrix(1, 0), QStringLiteral("B"));
    EXPECT_EQ(grid.row(), -1);
}

TEST_F(GridSelectionTest, TheCurrentCellIsTheCurrentDataRowsTextOrNone)
{
    grid.setRow(2);
    EXPECT_EQ(modShared::CurrentCell(grid, 0), QStringLiteral("A"));
    EXPECT_EQ(modShared::CurrentCell(grid, 1), QStringLiteral("x"));
    EXPECT_EQ(modShared::CurrentCell(grid, 5), QString()); // no such column
    grid.setRow(-1);
    EXPECT_EQ(modShared::CurrentCell(grid, 0), QString());
}
