/*
 * Checks the rows behind a list grid without any window: their count, cells, attached objects,
 * selection, sorting and column changes. Cells are addressed by column first and then by row.
 * Selection, font and objects belong to a row and have to move with it when rows are sorted, while
 * an object also follows its column when columns are inserted or removed. The tests build their
 * rows with fill or directly and compare whole columns or rows afterwards.
 */
#include "controls/grids/ListGridRows.h"

#include "platform/Error.h"

#include <gtest/gtest.h>

#include <random>

using namespace zv;

namespace {

// Rows whose first cell is its text, one row per text.
void fill(ListGridRows &rows, const QStringList &texts)
{
    // Two columns, of which only the first is filled. The second stays blank for tests that want
    // to mark a row.
    rows.SetColumnCount(2);
    rows.SetCount(int(texts.size()));
    for (int i = 0; i < texts.size(); ++i)
        rows.SetCell(0, i, texts[i]);
}

QStringList column(const ListGridRows &rows, int col)
{
    QStringList out;
    for (int i = 0; i < rows.Count(); ++i)
        out << rows.Cell(col, i);
    return out;
}

} // namespace

TEST(ListGridRows, RowCountRefusesNegativeValuesAndKeepsTheRows)
{
    ListGridRows rows;
    fill(rows, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    try {
        // The count is checked before anything is changed, so all three rows are still there after
        // the error.
        rows.SetCount(-1);
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Bad value for RowCount."));
    }
    EXPECT_EQ(rows.Count(), 3);
    rows.SetCount(1); // from the end
    EXPECT_EQ(column(rows, 0), QStringList{QStringLiteral("a")});
    // Growing again brings blank rows. The texts cut off by the smaller count do not come back.
    rows.SetCount(3);
    EXPECT_EQ(column(rows, 0), (QStringList{QStringLiteral("a"), QString(), QString()}));
    EXPECT_EQ(rows.Cells(2).size(), 2); // padded to the columns
    // With three rows the valid indexes are 0 to 2.
    EXPECT_THROW(rows.Row(3), Error);
}

TEST(ListGridRows, ClicksFollowTheSelectionRules)
{
    struct Click
    {
        int row;
        bool shift;
        bool ctrl;
    };
    // An anchor of -1 means none. In the third case the click on 1 sets the anchor, Shift on 3
    // selects 1 to 3, and Shift on 0 replaces that with 0 to 1, still measured from 1.
    struct Case
    {
        const char *name;
        bool multi;
        std::vector<Click> clicks;
        QList<int> selected;
        int anchor;
    } cases[] = {
        {"a plain click selects one row", true, {{1, false, false}, {3, false, false}}, {3}, 3},
        {"Shift without an anchor selects only the row", true, {{2, true, false}}, {2}, 2},
        {"Shift extends from the anchor, which stays", true, {{1, false, false}, {3, true, false}, {0, true, false}}, {0, 1}, 1},
        {"Ctrl toggles and moves the anchor", true, {{1, false, false}, {3, false, true}}, {1, 3}, 3},
        {"Ctrl off a selected row clears the anchor", true, {{1, false, false}, {1, false, true}}, {}, -1},
        {"without MultiSelect Shift and Ctrl are plain clicks", false, {{1, false, false}, {3, true, true}}, {3}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from new rows, so no selection or anchor is carried over.
        ListGridRows rows;
        fill(rows, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
        for (const Click &click : c.clicks)
            rows.Click(click.row, c.multi, click.shift, click.ctrl);
        EXPECT_EQ(rows.SelectedRows(), c.selected);
        EXPECT_EQ(rows.SelCount(), c.selected.size());
        EXPECT_EQ(rows.Anchor(), c.anchor);
    }
}

TEST(ListGridRows, FreeingASelectedRowLowersTheCount)
{
    ListGridRows rows;
    fill(rows, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    rows.Click(0, true, false, false);
    rows.Click(2, true, true, false);
    EXPECT_EQ(rows.SelCount(), 3);
    // The deleted row was inside the selected range 0 to 2, so the count has to drop from 3 to 2
    // with it.
    rows.Delete(1);
    EXPECT_EQ(rows.SelCount(), 2);
    rows.SetCount(0);
    EXPECT_EQ(rows.SelCount(), 0);
    EXPECT_EQ(rows.Anchor(), -1);
}

TEST(ListGridRows, ACompareReadsTheRowsByTheirIndexesBeforeTheSort)
{
    // The compare looks cells up by index, as an OnCustomSort handler does; the rows must
    // not move under it while the sort runs.
    ListGridRows rows;
    // A fixed seed gives the same 200 numbers on each run, so a failure can be repeated.
    std::mt19937 random(7);
    QStringList texts;
    for (int i = 0; i < 200; ++i)
        texts << QString::number(random() % 1000);
    fill(rows, texts);
    // Row 5 gets a selection, a font and a second cell, so that it can be found after the sort and
    // checked for all three.
    rows.Row(5)->SetSelected(true);
    QFont big;
    big.setPointSize(20);
    rows.Row(5)->SetFont(big);
    const QString markedText = rows.Cell(0, 5);
    rows.SetCell(1, 5, QStringLiteral("marked"));

    int calls = 0;
    rows.Sort(
        [&](int a, int b) {
            ++calls;
            return rows.Cell(0, a).toInt() - rows.Cell(0, b).toInt();
        },
        false);
    EXPECT_GT(calls, 0);
    const QStringList sorted = column(rows, 0);
    // Numbers below 1000 may repeat among 200 rows, so equal neighbours are allowed.
    for (int i = 1; i < sorted.size(); ++i)
        ASSERT_LE(sorted[i - 1].toInt(), sorted[i].toInt()) << i;

    // The row took its look, selection and other cells along.
    const int marked = int(column(rows, 1).indexOf(QStringLiteral("marked")));
    // indexOf gives -1 when the text is not found; stopping here keeps that from being used as a
    // row.
    ASSERT_GE(marked, 0);
    EXPECT_EQ(rows.Cell(0, marked), markedText);
    EXPECT_TRUE(rows.Row(marked)->Selected());
    EXPECT_EQ(rows.Row(marked)->Font().pointSize(), 20);
    EXPECT_EQ(rows.SelCount(), 1);

    rows.Sort([&](int a, int b) { return rows.Cell(0, a).toInt() - rows.Cell(0, b).toInt(); }, true);
    const QStringList descending = column(rows, 0);
    for (int i = 1; i < descending.size(); ++i)
        ASSERT_GE(descending[i - 1].toInt(), descending[i].toInt()) << i;
}

TEST(ListGridRows, ASortStartedInsideACompareDoesNothing)
{
    ListGridRows rows;
    fill(rows, {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")});
    int nested = 0;
    rows.Sort(
        [&](int a, int b) {
            // This inner sort has to return without calling its compare. If it moved rows, the
            // indexes held by the outer sort would point at other cells.
            rows.Sort([&](int, int) { ++nested; return 0; }, false);
            return rows.Cell(0, a).compare(rows.Cell(0, b));
        },
        false);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(column(rows, 0), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

TEST(ListGridRows, ColumnsComeAndGoInRowsThatHaveTheCell)
{
    ListGridRows rows;
    rows.SetColumnCount(2);
    rows.SetCount(2);
    rows.SetCells(0, {QStringLiteral("a0"), QStringLiteral("a1")});
    rows.SetCell(0, 1, QStringLiteral("b0"));
    rows.SetObject(1, 0, 42);

    // The cell and the object in column 1 both move to column 2. Row 1 was given only its first
    // cell and is filled up with blanks.
    rows.InsertColumn(1);
    EXPECT_EQ(rows.Cells(0), (QStringList{QStringLiteral("a0"), QString(), QStringLiteral("a1")}));
    EXPECT_EQ(rows.Object(2, 0), QVariant(42));
    EXPECT_EQ(rows.Cells(1), (QStringList{QStringLiteral("b0"), QString(), QString()}));

    // Now everything moves one to the left: the object goes from 2 back to 1, and the column count
    // from 3 to 2.
    rows.RemoveColumn(0);
    EXPECT_EQ(rows.Cells(0), (QStringList{QString(), QStringLiteral("a1")}));
    EXPECT_EQ(rows.Object(1, 0), QVariant(42));
    EXPECT_EQ(rows.ColumnCount(), 2);
}
