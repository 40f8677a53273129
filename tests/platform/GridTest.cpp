/*
 * Checks the grid control from the outside: filling it from delimited text, sorting, selection,
 * outline, hiding, widths and heights, editing, colours, focus and saving, together with the date,
 * number and tab text helpers it is used with. Tests on the fixture get a new grid, fill it, act
 * on it by calls or by simulated mouse and keys, and read back cells, signals and the view. The
 * grid counts its header as row 0, while its model and Qt's view functions count data rows from 0,
 * so a test that uses both must shift by one.
 */
#include "platform/grid/Grid.h"
#include "platform/grid/GridCompare.h"
#include "platform/grid/TabText.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScopeGuard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include "platform/ui/PaletteColours.h"
#include "testkit/Contrast.h"
#include "testkit/SortArrow.h"
#include "testkit/WaitFor.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace zv::grid;

namespace {

// Owns one grid per test and helps to fill and read it. Tests that run several cases put a new
// Grid into the pointer, so that settings of one case don't reach the next.
class GridFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid = std::make_unique<Grid>();
        grid->resize(600, 400);
    }

    // Header plus one data row per entry, the texts in column 0 and the row number in column 1.
    void fillColumn(const QStringList &texts)
    {
        grid->setCols(2);
        grid->setHeaders({QStringLiteral("Text"), QStringLiteral("Pos")});
        for (int i = 0; i < texts.size(); ++i)
            grid->addRow({texts[i], QString::number(i)});
    }

    // Reads the stored texts of a column from top to bottom. It starts at row 1 because row 0
    // holds the header.
    QStringList column(int col) const
    {
        QStringList out;
        for (int r = 1; r < grid->rows(); ++r)
            out.append(grid->textMatrix(r, col));
        return out;
    }

    // Takes a row as the grid counts it and gives a point in the viewport's coordinates, so mouse
    // events must go to grid->viewport() and not to the grid. Row 1 is model row 0, hence the
    // minus one.
    QPoint cellCenter(int row, int col) const
    {
        return grid->visualRect(grid->model()->index(row - 1, col)).center();
    }

    std::unique_ptr<Grid> grid;
};

} // namespace

TEST_F(GridFixture, FillFromReplyMapsPiecesAndDropsTheTextAfterTheLastLineEnd)
{
    grid->setCols(4);
    // The list says which "^" piece each column takes, counted from 1: column 0 gets piece 2,
    // column 1 piece 1, column 2 none, column 3 piece 3. The last argument makes piece 3 the row
    // data as well. "G^H^I" has no line end after it, so it is dropped and 2 rows are added, not
    // 3.
    const int added = grid->fillFromText(QStringLiteral("A^B^C\r\nD^E^F\r\nG^H^I"), {2, 1, 0, 3}, 3);
    EXPECT_EQ(added, 2);
    ASSERT_EQ(grid->rows(), 3);
    EXPECT_EQ(grid->textMatrix(1, 0), "B");
    EXPECT_EQ(grid->textMatrix(1, 1), "A");
    EXPECT_EQ(grid->textMatrix(1, 2), ""); // piece 0 leaves the column empty
    EXPECT_EQ(grid->textMatrix(2, 3), "F");
    EXPECT_EQ(grid->rowData(2).toString(), "F");
    EXPECT_EQ(grid->textMatrix(1, 3), "C");

    // Missing trailing pieces read as empty; the whole record can be the row data.
    Grid other;
    other.setCols(3);
    // Column 2 asks for piece 5 of a record that has two, which reads as empty and is no error.
    other.fillFromText(QStringLiteral("X^Y\r\n"), {1, 2, 5}, Grid::WholeRecord);
    EXPECT_EQ(other.rows(), 2);
    EXPECT_EQ(other.textMatrix(1, 2), "");
    EXPECT_EQ(other.rowData(1).toString(), "X^Y");
}

TEST_F(GridFixture, WritingACellOfALoadedRowReplacesOnlyThatCell)
{
    grid->setCols(3);
    grid->fillFromText(QStringLiteral("a^b^c\r\n"), {1, 2, 3});
    grid->setTextMatrix(1, 1, QStringLiteral("B!"));
    // Writing a null string must count as a written value. If it were taken for "not set", the
    // cell would show "c" from the loaded record again.
    grid->setTextMatrix(1, 2, QString());
    EXPECT_EQ(grid->textMatrix(1, 0), "a");
    EXPECT_EQ(grid->textMatrix(1, 1), "B!");
    EXPECT_EQ(grid->textMatrix(1, 2), ""); // an emptied cell does not fall back to the reply
}

TEST_F(GridFixture, ValueTextsGivenAsPairsShowWholeWhateverTheyHold)
{
    grid->setCols(1);
    grid->addRow({QStringLiteral("77")});
    grid->addRow({QStringLiteral("78")});
    // The first text holds both "|" and ";", the signs that divide entries and values in the
    // one-string form. Given as pairs, the texts need no splitting and so show whole. The value 77
    // comes twice, and the first pair is the one shown.
    grid->setColValueTexts(0, {{QStringLiteral("77"), QStringLiteral("Fracture | Left; Closed")},
                               {QStringLiteral("78"), QStringLiteral("#80;Chest Pain")},
                               {QStringLiteral("77"), QStringLiteral("Second Of 77")}});
    EXPECT_EQ(grid->displayText(1, 0), "Fracture | Left; Closed");
    EXPECT_EQ(grid->displayText(2, 0), "#80;Chest Pain");
    EXPECT_EQ(grid->textMatrix(1, 0), "77");
    // Reading the list back joins the pairs as "#value;text" with "|" between them. In that string
    // the "|" within the first text looks like a divider, so it can't be split back into the same
    // pairs.
    EXPECT_EQ(grid->colValueList(0), "#77;Fracture | Left; Closed|#78;#80;Chest Pain|#77;Second Of 77");
    // An empty list ends the translation, and the cell shows its stored value again.
    grid->setColValueTexts(0, {});
    EXPECT_EQ(grid->displayText(1, 0), "77");
}

TEST_F(GridFixture, AColumnValueListShowsTheTextOfAListedValueAndKeepsTheValue)
{
    grid->setCols(2);
    grid->setHeaders({QStringLiteral("Diagnosis"), QStringLiteral("Other")});
    grid->addRow({QStringLiteral("77"), QStringLiteral("77")});
    grid->addRow({QStringLiteral("Asthma"), QString()});
    grid->addRow({QStringLiteral("78"), QString()});
    grid->addRow({QString(), QString()});
    // Entries are divided by "|", and each is "#", the value, ";" and the text. Only the first ";"
    // divides, so "78" has the text "Chest Pain; Atypical".
    const QString list = QStringLiteral("#77;Diabetes Mellitus|#78;Chest Pain; Atypical|#77;Second Of 77");
    grid->setColValueList(0, list);
    EXPECT_EQ(grid->colValueList(0), list);

    EXPECT_EQ(grid->displayText(1, 0), "Diabetes Mellitus"); // the first entry of a value counts
    EXPECT_EQ(grid->textMatrix(1, 0), "77");
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "Diabetes Mellitus");
    EXPECT_EQ(grid->displayText(2, 0), "Asthma");              // not listed: its own text
    EXPECT_EQ(grid->displayText(3, 0), "Chest Pain; Atypical"); // text after the first ";"
    EXPECT_EQ(grid->displayText(4, 0), "");
    EXPECT_EQ(grid->displayText(1, 1), "77"); // other columns are not translated
    EXPECT_EQ(grid->displayText(0, 0), "Diagnosis");

    // Widths follow what is shown.
    grid->autoSize(0, 0);
    const int listed = grid->colWidth(0);
    grid->setColValueList(0, QString());
    EXPECT_EQ(grid->displayText(1, 0), "77");
    grid->autoSize(0, 0);
    // The column was sized to texts such as "Chest Pain; Atypical". Without the list it shows "77"
    // and "78", so a fresh sizing must come out narrower.
    EXPECT_LT(grid->colWidth(0), listed);
}

// Sizing measures only a list's longest texts, however long it is: the column still fits the
// longest text it shows, wherever that row is (a mapped value by the text shown for it).
TEST_F(GridFixture, AutoSizeFitsTheLongestTextShownAtEveryLength)
{
    const QString longest = QStringLiteral("Chronic obstructive pulmonary disease, severe");
    struct Case
    {
        const char *name;
        int rows;
        int at;          // the row holding the longest text
        bool mapped;     // held as the value 77, shown through the column's value list
    } const cases[] = {
        {"a few rows", 5, 2, false},
        {"a thousand, the longest last", 1000, 999, false},
        {"ten thousand, the longest first", 10000, 0, false},
        {"three thousand, the longest a mapped value", 3000, 1500, true},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // A new grid for each case, so that a value list or a width from the case before can't
        // help this one pass.
        grid = std::make_unique<Grid>();
        QStringList texts;
        // In the mapped case the row holds only "77", shorter than "Item number 0" around it.
        // Sizing that picked its candidates by the stored text would miss the row with the longest
        // text shown.
        for (int r = 0; r < row.rows; ++r)
            texts << (r == row.at ? (row.mapped ? QStringLiteral("77") : longest) : QStringLiteral("Item number %1").arg(r));
        fillColumn(texts);
        if (row.mapped)
            grid->setColValueList(0, QStringLiteral("#77;") + longest);
        grid->autoSize(0, 0);
        // The column's width is in twips and the font's measure in pixels, so the width is
        // converted first. It must be greater, not equal, because a cell needs some room around
        // its text.
        EXPECT_GT(grid->twipsToPixels(grid->colWidth(0)), grid->fontMetrics().horizontalAdvance(longest));
    }
}

TEST_F(GridFixture, HeaderRowIsRowZeroAndRowsCountsIt)
{
    fillColumn({"x", "y"});
    EXPECT_EQ(grid->rows(), 3);
    EXPECT_EQ(grid->textMatrix(0, 0), "Text");
    grid->setTextMatrix(0, 1, QStringLiteral("Position"));
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Position");
    // One row means the header alone: the data rows go and the header texts stay. Setting 4 rows
    // then adds three empty data rows.
    grid->setRows(1);
    EXPECT_EQ(grid->rows(), 1);
    EXPECT_EQ(grid->header(0), "Text");
    grid->setRows(4);
    EXPECT_EQ(grid->rows(), 4);
    EXPECT_EQ(grid->textMatrix(3, 0), "");
    // Clearing goes further than setRows(1): the header texts go too, but the number of columns
    // stays.
    grid->clear();
    EXPECT_EQ(grid->rows(), 1);
    EXPECT_EQ(grid->cols(), 2);
    EXPECT_EQ(grid->header(0), "");
}

TEST_F(GridFixture, SortOrdersFollowTheColumnTypeAndTheOrderCode)
{
    struct Case
    {
        const char *name;
        QStringList input;
        DataType type;
        SortOrder order;
        QStringList expected;
    };
    // The inputs are picked so that a wrong rule gives another order. As plain text "10" would
    // come before "9", and "01/10/2019" after "01/02/2020". "b" and "B" are equal without case, so
    // they keep the order they came in. In the numeric case "x" counts as 0 and lands between "-2"
    // and "5".
    const Case cases[] = {
        {"generic: empty, numbers by value, then text without case",
         {"b", "10", "", "9", "A", "-1.5"}, DataType::Text, SortOrder::GenericAscending,
         {"", "-1.5", "9", "10", "A", "b"}},
        {"generic descending", {"2", "10", "a"}, DataType::Text, SortOrder::GenericDescending, {"a", "10", "2"}},
        {"dates: non-dates first, then by date", {"03/01/2005", "", "12/31/2004 10:00", "MAR 14, 2005@08:00"},
         DataType::Date, SortOrder::GenericAscending, {"", "12/31/2004 10:00", "03/01/2005", "MAR 14, 2005@08:00"}},
        {"dates descending: newest first", {"01/02/2020", "01/10/2019", "12/01/2020"}, DataType::Date,
         SortOrder::GenericDescending, {"12/01/2020", "01/02/2020", "01/10/2019"}},
        {"case-sensitive string order", {"b", "B", "a", "A"}, DataType::Text, SortOrder::StringAscending,
         {"A", "B", "a", "b"}},
        {"no-case order keeps equal texts in place", {"b", "B", "a"}, DataType::Text, SortOrder::NoCaseAscending,
         {"a", "b", "B"}},
        {"numeric order reads non-numbers as 0", {"5", "x", "-2"}, DataType::Text, SortOrder::NumericAscending,
         {"-2", "x", "5"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        grid->clear();
        fillColumn(c.input);
        // Set for each case, plain text included, because the grid is shared and clearing it is
        // not relied on to reset the type a date case left behind.
        grid->setColDataType(0, c.type);
        grid->sort(0, c.order);
        EXPECT_EQ(column(0), c.expected);
    }
}

TEST_F(GridFixture, SortOnAColumnRangeUsesTheColumnsAsKeysLeftToRight)
{
    // A category tree: a category row has an empty key column and so heads its topics.
    grid->setCols(3);
    grid->addRow({"Diet", "", ""});
    grid->addRow({"Diet", "Diet", "Salt"});
    grid->addRow({"Care", "Care", "Wound"});
    grid->addRow({"Diet", "Diet", "Fat"});
    grid->addRow({"Care", "", ""});
    // Columns 0 to 2 are compared in turn until one differs. Both "Care" rows tie on column 0,
    // then the empty key in column 1 puts the category row before "Wound". Under "Diet" the two
    // topics tie on columns 0 and 1, and column 2 puts "Fat" before "Salt".
    grid->sort(0, 2, SortOrder::GenericAscending);
    EXPECT_EQ(column(2), QStringList({"", "Wound", "", "Fat", "Salt"}));
    EXPECT_EQ(column(0), QStringList({"Care", "Care", "Diet", "Diet", "Diet"}));
}

TEST_F(GridFixture, CustomSortAsksTheComparerWithRowsAsTheyStoodBefore)
{
    fillColumn({"3", "1", "2"});
    // The comparer gets row numbers and reads the cells through the grid, so the rows must not
    // move until the sort has its whole order. A result above 0 puts b first: for "1" and "3" it
    // is 3 - 1 = 2, so "3" leads and the order is descending.
    grid->setComparer([this](int a, int b) {
        return grid->textMatrix(b, 0).toInt() - grid->textMatrix(a, 0).toInt();
    });
    grid->sort(0, SortOrder::Custom);
    EXPECT_EQ(column(0), QStringList({"3", "2", "1"}));
}

TEST_F(GridFixture, CustomSortPreparesItsKeysOncePerSort)
{
    fillColumn({"3", "1", "2", "5", "4"});
    std::vector<int> keys;
    int prepared = 0;
    // The second function runs before the comparisons and fills the keys that the first one reads.
    // Rows count from 1 and the vector from 0, hence the minus one.
    grid->setComparer([&](int a, int b) { return keys[size_t(a - 1)] - keys[size_t(b - 1)]; },
                      [&] {
                          ++prepared;
                          keys.clear();
                          for (int r = 1; r < grid->rows(); ++r)
                              keys.push_back(grid->textMatrix(r, 0).toInt());
                      });
    grid->sort(0, SortOrder::Custom);
    EXPECT_EQ(column(0), QStringList({"1", "2", "3", "4", "5"}));
    EXPECT_EQ(prepared, 1);
    grid->sort(0, SortOrder::StringDescending); // no custom sort: nothing prepared
    // The rows now stand as 5, 4, 3, 2, 1, while the keys from the first sort are still 3, 1, 2,
    // 5, 4. Without preparing again, the comparer would order the rows by keys that belong to
    // other rows.
    grid->sort(0, SortOrder::Custom);           // the keys of the rows as they now stand
    EXPECT_EQ(column(0), QStringList({"1", "2", "3", "4", "5"}));
    EXPECT_EQ(prepared, 2);
}

TEST_F(GridFixture, ACustomHeaderSortShowsTheDirectionTheColumnRemembers)
{
    fillColumn({"b", "a"});
    grid->setHeaderSort(true);
    // The comparer stays the same for both sorts below, so the rows come out in the same order
    // each time. The header arrow therefore can't be taken from the comparer: it follows the order
    // set for the column.
    grid->setComparer([this](int a, int b) { return grid->textMatrix(b, 0).compare(grid->textMatrix(a, 0)); });
    grid->setColSort(0, SortOrder::GenericDescending);
    grid->sort(0, SortOrder::Custom);
    EXPECT_EQ(grid->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    grid->setColSort(0, SortOrder::GenericAscending);
    grid->sort(0, SortOrder::Custom);
    EXPECT_EQ(grid->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST_F(GridFixture, BackgroundColoursFollowThePaletteUntilSet)
{
    EXPECT_EQ(grid->backColor(), grid->palette().color(QPalette::Base));
    EXPECT_EQ(grid->backColorAlternate(), grid->palette().color(QPalette::AlternateBase));
    grid->setBackColor(QColor(250, 250, 240));
    grid->setBackColorAlternate(QColor(230, 240, 250));
    EXPECT_EQ(grid->backColor(), QColor(250, 250, 240));
    EXPECT_EQ(grid->backColorAlternate(), QColor(230, 240, 250));
    // The colour set is also the palette's Base, so code that paints from the palette agrees with
    // backColor().
    EXPECT_EQ(grid->palette().color(QPalette::Base), QColor(250, 250, 240));
}

TEST_F(GridFixture, HeaderClickSortsTogglesDirectionAndReportsTheOrder)
{
    fillColumn({"b", "c", "a"});
    grid->setHeaderSort(true);
    grid->show();
    QSignalSpy after(grid.get(), &Grid::afterSort);
    QHeaderView *header = grid->horizontalHeader();
    // A point a little inside the first section, in the coordinates of the header's viewport,
    // where the clicks are sent.
    const QPoint at(header->sectionViewportPosition(0) + 5, header->height() / 2);

    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(column(0), QStringList({"a", "b", "c"}));
    ASSERT_EQ(after.count(), 1);
    EXPECT_EQ(after[0][0].toInt(), 0);
    // The first click on a column sorts it ascending and the next click on the same column turns
    // it round. The signal carries the column and the order that was used.
    EXPECT_EQ(after[0][1].value<SortOrder>(), SortOrder::GenericAscending);
    EXPECT_EQ(zv::testkit::shownSortArrow(header), zv::testkit::ShownArrow::Up);

    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(column(0), QStringList({"c", "b", "a"}));
    EXPECT_EQ(after[1][1].value<SortOrder>(), SortOrder::GenericDescending);
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_EQ(zv::testkit::shownSortArrow(header), zv::testkit::ShownArrow::Down);

    // A slot may replace the proposed order before the sort.
    QObject::connect(grid.get(), &Grid::beforeSort, grid.get(), [](int, SortOrder *order) { *order = SortOrder::StringAscending; });
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(column(0), QStringList({"a", "b", "c"}));
    EXPECT_EQ(after[2][1].value<SortOrder>(), SortOrder::StringAscending);
}

TEST_F(GridFixture, CurrentRowIsNoneForTheHeaderAndFollowsItsRowThroughASort)
{
    fillColumn({"b", "a", "c"});
    EXPECT_EQ(grid->row(), -1);
    grid->setRow(1);
    EXPECT_EQ(grid->row(), 1);
    EXPECT_EQ(grid->selectedRows(), QList<int>({1}));
    // Current is the row and not its position: "b" goes from row 1 to row 2, and row() goes with
    // it.
    grid->sort(0, SortOrder::GenericAscending);
    EXPECT_EQ(grid->row(), 2);
    EXPECT_EQ(grid->textMatrix(grid->row(), 0), "b");
    // Row 0 is the header, which can't be current. Setting it is a way to have no current row,
    // reported as -1, and it takes the selection away as well.
    grid->setRow(0);
    EXPECT_EQ(grid->row(), -1);
    EXPECT_TRUE(grid->selectedRows().isEmpty());
}

TEST_F(GridFixture, ChangesWhileRedrawIsOffKeepTheCurrentRowAndSelection)
{
    fillColumn({"b", "a"});
    grid->setMultiSelect(true);
    grid->setRedraw(false);
    // The new row "c" is row 3. With "b" current at row 1 and "c" selected too, the descending
    // sort gives c, b, a: the selected rows become 1 and 2, and the current one is 2. The same
    // must hold once the redraw is on again.
    grid->addRow({"c", "2"});
    grid->setRow(1);
    grid->setRowSelected(3, true);
    grid->sort(0, SortOrder::GenericDescending); // c b a
    EXPECT_EQ(grid->row(), 2);
    grid->setRedraw(true);
    EXPECT_EQ(grid->row(), 2);
    EXPECT_EQ(grid->textMatrix(grid->row(), 0), "b");
    EXPECT_EQ(grid->selectedRows(), QList<int>({1, 2}));
    EXPECT_EQ(grid->model()->rowCount(), 3);
}

TEST_F(GridFixture, MultiSelectionTakesCtrlClickedRows)
{
    fillColumn({"a", "b", "c"});
    grid->setMultiSelect(true);
    grid->show();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(1, 0));
    // Ctrl adds the row to the selection where a plain click would replace it, so row 1 stays
    // selected.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCenter(3, 0));
    EXPECT_EQ(grid->selectedRows(), QList<int>({1, 3}));
    EXPECT_TRUE(grid->isRowSelected(3));
}

TEST_F(GridFixture, OutlineNodesCollapseExpandAndExpandToAChild)
{
    grid->setCols(1);
    grid->addRow({"orphan"});  // 1: before any node, always shown
    grid->addRow({"Care"});    // 2: node
    grid->addRow({"Wound"});   // 3
    grid->addRow({"Diet"});    // 4: node
    grid->addRow({"Low fat"}); // 5: node level 2
    grid->addRow({"Fat"});     // 6
    grid->setNode(2, true, 1);
    grid->setNode(4, true, 1);
    grid->setNode(5, true, 2);
    // Nodes of level 1 stay shown and are closed. Row 3 is hidden under node 2, and rows 5 and 6
    // under node 4, where row 5 is itself a node of level 2. Row 1 stands before the first node
    // and belongs to none, so nothing hides it.
    grid->outline(1);
    auto hidden = [this] {
        QList<int> out;
        for (int r = 1; r < grid->rows(); ++r)
            if (grid->isRowHidden(r))
                out.append(r);
        return out;
    };
    EXPECT_EQ(hidden(), QList<int>({3, 5, 6}));
    EXPECT_TRUE(grid->isCollapsed(4));
    // The node of a row is the nearest one it stands under: row 6 is under node 5, which is under
    // node 4. A row under no node gives -1.
    EXPECT_EQ(grid->nodeOf(6), 5);
    EXPECT_EQ(grid->nodeOf(5), 4);
    EXPECT_EQ(grid->nodeOf(1), -1);

    // Row 6 lies two levels down, so both node 4 and node 5 have to open for it to show. Node 2 is
    // left closed, and row 3 stays hidden.
    grid->expandTo(6);
    EXPECT_EQ(hidden(), QList<int>({3}));
    // Closing node 4 hides all that is under it, row 6 in the inner node included.
    grid->toggleNode(4);
    EXPECT_EQ(hidden(), QList<int>({3, 5, 6}));
    grid->toggleNode(2);
    EXPECT_EQ(hidden(), QList<int>({5, 6}));
    EXPECT_EQ(grid->outlineLevel(5), 2);
}

TEST_F(GridFixture, HiddenRowsStayHiddenThroughRedrawAndSort)
{
    fillColumn({"c", "a", "b"});
    grid->setRedraw(false);
    grid->setRowHidden(1, true); // "c"
    grid->setRedraw(true);
    // The qualified call asks Qt's view itself, which counts data rows from 0: grid row 1 is view
    // row 0. Both are checked, because the grid's own record and the view could come apart in a
    // redraw or a sort.
    EXPECT_TRUE(grid->QTableView::isRowHidden(0));
    // "c" moves from row 1 to row 3 and stays hidden there. View row 0 now holds "a" and must be
    // shown.
    grid->sort(0, SortOrder::GenericAscending); // a b c
    EXPECT_TRUE(grid->isRowHidden(3));
    EXPECT_TRUE(grid->QTableView::isRowHidden(2));
    EXPECT_FALSE(grid->QTableView::isRowHidden(0));
    grid->setRowHidden(3, false);
    EXPECT_FALSE(grid->QTableView::isRowHidden(2));
}

TEST_F(GridFixture, HidingARowDeselectsItAndLeavesNoRowCurrentWhenItWasCurrent)
{
    // Run once with the redraw on and once with it off, as the selection has to come out the same
    // whether the hiding is applied at once or when the redraw returns.
    for (const bool redraw : {true, false}) {
        SCOPED_TRACE(redraw ? "redraw on" : "redraw off");
        grid = std::make_unique<Grid>();
        fillColumn({"a", "b", "c", "d"});
        grid->setMultiSelect(true);
        grid->setRow(2);
        // All four rows are now selected, with row 2 current. Hiding rows 2 and 3 leaves 1 and 4
        // selected, and no other row becomes current in place of row 2.
        for (int r : {1, 3, 4})
            grid->setRowSelected(r, true);
        grid->setRedraw(redraw);
        grid->setRowHidden(2, true);
        grid->setRowHidden(3, true);
        grid->setRowHidden(4, false); // showing a shown row changes nothing
        grid->setRedraw(true);
        EXPECT_EQ(grid->selectedRows(), QList<int>({1, 4}));
        EXPECT_EQ(grid->row(), -1);
        // Shown again, a row does not come back selected.
        grid->setRowHidden(3, false);
        EXPECT_EQ(grid->selectedRows(), QList<int>({1, 4}));
        // A row hidden while another is current leaves that one current.
        grid->setRow(1);
        grid->setRowHidden(4, true);
        EXPECT_EQ(grid->row(), 1);
    }
}

TEST_F(GridFixture, FindsByValueByRowDataAndByCaseBlindPrefix)
{
    grid->setCols(2);
    // Piece 1 goes into column 0 and is the row data too, so a row can be found by either.
    grid->fillFromText(QStringLiteral("10^Diabetes\r\n20^diet\r\n30^Dental\r\n"), {1, 2}, 1);
    EXPECT_EQ(grid->findRow(u"20", 0), 2);
    // A value must match the whole cell: "2" does not find "20". The prefix search below takes the
    // start of a text and ignores case.
    EXPECT_EQ(grid->findRow(u"2", 0), -1);
    EXPECT_EQ(grid->findRowData(QStringLiteral("30")), 3);
    EXPECT_EQ(grid->findRowPrefix(u"DIE", 1), 2);
    // The search starts at row 3, so it finds "Dental" there, though "Diabetes" and "diet" above
    // it also begin with "d".
    EXPECT_EQ(grid->findRowPrefix(u"d", 1, 3), 3);
    EXPECT_EQ(grid->findRowPrefix(u"x", 1), -1);
}

TEST_F(GridFixture, CheckCellClickReportsBeforeApplyingAndCanBeRefused)
{
    grid->setCols(3);
    grid->setColDataType(1, DataType::Boolean);
    grid->addRow({"row", "1", ""});
    grid->addRow({"row", "False", ""});
    grid->setCellChecked(2, 2, CheckState::Grayed);
    grid->setEditable(true);
    grid->show();

    QList<QString> seen;
    QObject::connect(grid.get(), &Grid::beforeEdit, grid.get(), [&](int row, int col, bool *cancel) {
        seen.append(QStringLiteral("before %1,%2 text %3").arg(row).arg(col).arg(grid->textMatrix(row, col)));
        *cancel = row == 2 && col == 1 && seen.size() > 2;
    });
    QSignalSpy after(grid.get(), &Grid::afterEdit);

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(1, 1));
    EXPECT_EQ(grid->textMatrix(1, 1), "0");
    EXPECT_FALSE(grid->isChecked(1, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(2, 1));
    // The toggle keeps the way the cell is written: "False" becomes "True", while "1" in the row
    // above became "0".
    EXPECT_EQ(grid->textMatrix(2, 1), "True");
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], "before 1,1 text 1"); // reported before the change
    EXPECT_EQ(after.count(), 2);

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(2, 1)); // refused
    EXPECT_EQ(grid->textMatrix(2, 1), "True");
    EXPECT_EQ(after.count(), 2);

    // A greyed cell does not change on a click, even in an editable grid, and counts as checked.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(2, 2)); // greyed: fixed
    EXPECT_EQ(grid->cellChecked(2, 2), CheckState::Grayed);
    EXPECT_TRUE(grid->isChecked(2, 2));
    // Greyed reads as ticked for good (drawn as a dimmed check), never as half ticked.
    const QModelIndex fixed = grid->model()->index(1, 2);
    EXPECT_EQ(fixed.data(Qt::CheckStateRole), QVariant(Qt::Checked));
    EXPECT_TRUE(fixed.data(FixedCheckRole).toBool());
    EXPECT_FALSE(grid->model()->index(0, 1).data(FixedCheckRole).toBool());

    // With editing off the click changes nothing, so the cell keeps the "0" from the first click.
    grid->setEditable(false);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(1, 1));
    EXPECT_EQ(grid->textMatrix(1, 1), "0");
}

TEST_F(GridFixture, InPlaceEditRaisesBeforeAndAfterAndCanBeCancelled)
{
    grid->setCols(2);
    grid->addRow({"fixed", "old"});
    grid->setEditable(true);
    grid->show();
    // Column 0 is refused and column 1 allowed, so the same click and double click can be tried on
    // both.
    QObject::connect(grid.get(), &Grid::beforeEdit, grid.get(), [](int, int col, bool *cancel) { *cancel = col == 0; });
    QSignalSpy after(grid.get(), &Grid::afterEdit);

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(1, 0));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(1, 0));
    EXPECT_EQ(grid->findChild<QLineEdit *>(), nullptr); // refused by the slot

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(1, 1));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(1, 1));
    auto *editor = grid->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    // Selecting all makes the typed text replace "old" instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("new"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits the editor's text through the event loop.
    EXPECT_TRUE(zv::testkit::waitFor([&] { return grid->textMatrix(1, 1) == "new"; }));
    ASSERT_EQ(after.count(), 1);
    EXPECT_EQ(after[0][0].toInt(), 1);
    EXPECT_EQ(after[0][1].toInt(), 1);
}

TEST_F(GridFixture, WidthsAreTwipsAndHiddenIsApartFromZeroWidth)
{
    // The long text makes the last comparison certain: sized to it, column 0 must become wider
    // than the 1500 twips set first.
    fillColumn({"a somewhat long text in the cell", "b"});
    grid->setColWidth(0, 1500);
    EXPECT_EQ(grid->columnWidth(0), grid->twipsToPixels(1500));
    EXPECT_EQ(grid->colWidth(0), 1500);
    // No width and hidden are kept apart: a column of width 0 does not report itself hidden. That
    // is why the sizing below can give column 1 a width again while it stays hidden.
    grid->setColWidth(1, 0);
    EXPECT_FALSE(grid->colHidden(1));
    EXPECT_EQ(grid->colWidth(1), 0);
    grid->setColHidden(1, true);
    EXPECT_TRUE(grid->isColumnHidden(1));
    grid->autoSize(0, 1);
    EXPECT_GT(grid->colWidth(0), 1500);
    EXPECT_GT(grid->colWidth(1), 0);
    EXPECT_TRUE(grid->colHidden(1)); // sizing keeps a hidden column hidden

    // Column settings survive a redraw cycle, which resets the view.
    grid->setRedraw(false);
    grid->setRedraw(true);
    EXPECT_TRUE(grid->isColumnHidden(1));
    EXPECT_EQ(grid->columnWidth(0), grid->twipsToPixels(grid->colWidth(0)));
}

TEST_F(GridFixture, TheLastColumnShownTakesTheRoomTheOthersLeaveAndKeepsItsOwnWidth)
{
    grid->setCols(4);
    grid->setHeaders({QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Date"), QStringLiteral("Key")});
    grid->addRow({QStringLiteral("99213"), QStringLiteral("OFFICE VISIT"), QStringLiteral("12/16/2026"), QStringLiteral("7")});
    for (int c = 0; c < 3; ++c)
        grid->setColWidth(c, 1000);
    grid->setColHidden(3, true); // a hidden key column after it takes nothing
    grid->setExtendLastCol(true);
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    // Worked out anew at each call, since the viewport and the first two columns change width
    // during the test.
    const auto room = [&] { return grid->viewport()->width() - grid->columnWidth(0) - grid->columnWidth(1); };
    EXPECT_EQ(grid->columnWidth(2), room());
    // Here colWidth() gives the width that was set, in twips, and columnWidth() what the view
    // shows, in pixels. The stretching changes only the second.
    EXPECT_EQ(grid->colWidth(2), 1000); // its own width stays what was set

    // Wider, or another column wider: the last column follows; the others keep their widths.
    grid->resize(900, 400);
    EXPECT_EQ(grid->columnWidth(2), room());
    grid->setColWidth(1, 3000);
    EXPECT_EQ(grid->columnWidth(1), grid->twipsToPixels(3000));
    EXPECT_EQ(grid->columnWidth(2), room());

    // No room left: the column keeps its own width, and the grid scrolls.
    grid->setColWidth(1, 20000);
    EXPECT_EQ(grid->columnWidth(2), grid->twipsToPixels(1000));

    // A zero-width column is not the last one shown; without the setting each keeps its own.
    grid->setColWidth(1, 1000);
    // Column 2 has no width and column 3 is hidden, so column 1 is the last one shown and takes
    // the rest.
    grid->setColWidth(2, 0);
    EXPECT_EQ(grid->columnWidth(1), grid->viewport()->width() - grid->columnWidth(0));
    EXPECT_EQ(grid->columnWidth(2), 0);
    grid->setExtendLastCol(false);
    EXPECT_EQ(grid->columnWidth(1), grid->twipsToPixels(1000));
}

TEST_F(GridFixture, WrappedTextMakesItsRowTallerWhenRowsAreFitted)
{
    fillColumn({"short", "a long narrative that cannot stand on one line of a narrow column"});
    grid->setColWidth(0, 1200);
    grid->setWordWrap(true);
    grid->fitRowHeights(0, 0);
    EXPECT_GT(grid->rowHeightTwips(2), grid->rowHeightTwips(1));
    // The view counts from 0, so its row 1 is grid row 2, the one with the long text.
    EXPECT_EQ(grid->rowHeight(1), grid->twipsToPixels(grid->rowHeightTwips(2)));
    // "a long narrative" sorts before "short", so the tall row is now the first, view row 0.
    // Heights kept by position would leave it low and the short row tall.
    grid->sort(0, SortOrder::GenericAscending); // heights move with their rows
    EXPECT_EQ(grid->textMatrix(1, 0).left(6), "a long");
    EXPECT_GT(grid->rowHeight(0), grid->rowHeight(1));
}

TEST_F(GridFixture, FittedColumnsTakeTheirWholeTextsAsFarAsTheViewHasRoom)
{
    const QString diagnosis = QStringLiteral("DIABETES MELLITUS TYPE II WITHOUT COMPLICATION");
    const QString modifier = QStringLiteral("25 - SIGNIFICANT, SEPARATELY IDENTIFIABLE E/M SERVICE");
    grid->setCols(5);
    grid->setHeaders({QStringLiteral("Code"), QStringLiteral("Diagnosis"), QStringLiteral("Modifier"), QStringLiteral("Key"),
                      QStringLiteral("Date")});
    grid->addRow({QStringLiteral("99213"), diagnosis, modifier, QStringLiteral("7"), QStringLiteral("12/16/2026")});
    grid->addRow({QStringLiteral("82962"), QStringLiteral("HYPERTENSION"), QString(), QStringLiteral("8"), QString()});
    for (int c = 0; c < 5; ++c)
        grid->setColWidth(c, 600);
    grid->setColHidden(3, true);
    grid->setWordWrap(true);
    grid->setExtendLastCol(true);
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    const QFontMetrics fm(grid->font());
    // True when the column is wider than the text on one line, that is, when the text is neither
    // cut nor wrapped.
    const auto whole = [&](int col, const QString &text) { return grid->columnWidth(col) > fm.horizontalAdvance(text); };
    const auto shown = [&] {
        int sum = 0;
        for (int c = 0; c < 5; ++c)
            sum += grid->isColumnHidden(c) ? 0 : grid->columnWidth(c);
        return sum;
    };

    // Room for everything: each text on one line, the last column taking the rest.
    grid->resize(1600, 400);
    // Called once for columns 0 to 3. The resizes that follow fit the columns again without
    // another call. Column 4 is outside the range and only takes up the room left over.
    grid->fitToView(0, 3);
    EXPECT_TRUE(whole(0, QStringLiteral("99213")));
    EXPECT_TRUE(whole(1, diagnosis));
    EXPECT_TRUE(whole(2, modifier));
    EXPECT_EQ(grid->columnWidth(3), 0) << "a hidden column stays hidden";
    EXPECT_EQ(shown(), grid->viewport()->width());
    EXPECT_EQ(grid->rowHeight(0), grid->rowHeight(1)) << "nothing wraps";

    // Narrower: the two long texts share the room left at one width and wrap; the code and
    // the date keep theirs, and nothing goes past the view.
    grid->resize(500, 400);
    EXPECT_TRUE(whole(0, QStringLiteral("99213")));
    EXPECT_FALSE(whole(1, diagnosis));
    // Equal widths show that the room is shared evenly and not in proportion to the lengths of the
    // two texts.
    EXPECT_EQ(grid->columnWidth(1), grid->columnWidth(2));
    EXPECT_GE(grid->columnWidth(1), grid->twipsToPixels(600));
    EXPECT_EQ(grid->columnWidth(4), grid->twipsToPixels(600));
    EXPECT_LE(shown(), grid->viewport()->width());
    EXPECT_GT(grid->rowHeight(0), grid->rowHeight(1)) << "the long texts wrap";

    // Too narrow even for that: no column goes below the width it had.
    grid->resize(150, 400);
    EXPECT_EQ(grid->columnWidth(1), grid->twipsToPixels(600));

    // A width the user gives is kept through later resizes, and through the next fit.
    grid->resize(1600, 400);
    EXPECT_TRUE(whole(1, diagnosis));
    // Resizing the section through the header stands for the user dragging its edge. From then on
    // column 1 is left out of the fitting, while column 2 is still fitted.
    grid->horizontalHeader()->resizeSection(1, 120);
    grid->resize(1200, 400);
    EXPECT_EQ(grid->columnWidth(1), 120);
    grid->fitToView(0, 3);
    EXPECT_EQ(grid->columnWidth(1), 120);
    EXPECT_TRUE(whole(2, modifier));
}

TEST_F(GridFixture, SavesAndLoadsTabTextWithItsTitleRow)
{
    grid->setCols(3);
    grid->setHeaders({"Freq", "Narrative", "Assoc"});
    // The cells hold what the file format itself uses, line ends here and a tab and quotes in the
    // next row, so a plain join and split would break the rows apart.
    grid->addRow({"1", "Office visit", "10^A\r\n11^B\r\n"});
    grid->addRow({"2", "tab\there \"quoted\"", ""});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bill.zgs"));
    ASSERT_TRUE(grid->saveGrid(file)) << grid->errorString().toStdString();

    // No columns are set on the second grid: it gets their number and titles from the first row of
    // the file.
    Grid loaded;
    ASSERT_TRUE(loaded.loadGrid(file));
    ASSERT_EQ(loaded.rows(), 3);
    ASSERT_EQ(loaded.cols(), 3);
    EXPECT_EQ(loaded.header(1), "Narrative");
    EXPECT_EQ(loaded.textMatrix(1, 2), "10^A\r\n11^B\r\n");
    EXPECT_EQ(loaded.textMatrix(2, 1), "tab\there \"quoted\"");

    // A file that can't be read gives false and leaves the reason in errorString().
    EXPECT_FALSE(loaded.loadGrid(dir.filePath(QStringLiteral("missing.zgs"))));
    EXPECT_FALSE(loaded.errorString().isEmpty());
}

TEST(TabText, ReadsPlainFilesWithEitherLineEndAndOldCharacterSets)
{
    // Both "\r\n" and "\n" end a row. The second "\n" in a row ends an empty line, which is kept
    // as a row with one empty cell, and nothing is added after the last line end.
    const auto rows = fromTabText(u"Freq\tName\r\n3\tCaf\u00e9\n\n");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1], QStringList({"3", QStringLiteral("Caf\u00e9")}));
    EXPECT_EQ(rows[2], QStringList({""}));
    // The lone byte E9 is not valid UTF-8, so the bytes are read in the older character set.
    EXPECT_EQ(decodeTextFile(QByteArray("Caf\xe9")), QStringLiteral("Caf\u00e9")); // Windows-1252
    // The same text in UTF-8 with a byte order mark, which must not end up in the text. The
    // literal is in two parts because "C", "a" and "f" are hex digits and would be read as part of
    // the escape before them.
    EXPECT_EQ(decodeTextFile(QByteArray("\xef\xbb\xbf" "Caf\xc3\xa9")), QStringLiteral("Caf\u00e9"));
}

TEST_F(GridFixture, ReportsTheCellUnderTheMouseAndShowsCellToolTips)
{
    fillColumn({"a", "b"});
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    QSignalSpy moved(grid.get(), &Grid::mouseMoved);
    QTest::mouseMove(grid->viewport(), cellCenter(2, 1));
    // The move may arrive through the event loop, so the test waits for the signal before it asks
    // for the cell.
    ASSERT_TRUE(zv::testkit::waitFor([&] { return moved.count() > 0; }));
    EXPECT_EQ(grid->mouseRow(), 2);
    EXPECT_EQ(grid->mouseCol(), 1);

    grid->setCellToolTip(2, 1, QStringLiteral("Diabetes"));
    // The help event is sent straight to the viewport, so the test need not wait for the tip's
    // delay. It carries the point twice, in the viewport's coordinates and on the screen.
    QHelpEvent help(QEvent::ToolTip, cellCenter(2, 1), grid->viewport()->mapToGlobal(cellCenter(2, 1)));
    QApplication::sendEvent(grid->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), "Diabetes");

    grid->setToolTip(QStringLiteral("grid tip")); // cells without their own tip show the grid's
    QHelpEvent other(QEvent::ToolTip, cellCenter(1, 0), grid->viewport()->mapToGlobal(cellCenter(1, 0)));
    QApplication::sendEvent(grid->viewport(), &other);
    EXPECT_EQ(QToolTip::text(), "grid tip");
}

TEST_F(GridFixture, CellLookFollowsCellThenRowThenColumn)
{
    fillColumn({"a", "b"});
    grid->setColForeColor(0, Qt::red);
    // Column -1 means the whole row. The row's blue wins over the column's red in cell 1,0, and
    // the cell's own green wins over both in cell 1,1.
    grid->setCellForeColor(1, -1, QColor(0, 0, 255));
    grid->setCellForeColor(1, 1, Qt::green);
    EXPECT_EQ(grid->cellForeColor(1, 0), QColor(0, 0, 255));
    EXPECT_EQ(grid->cellForeColor(1, 1), QColor(Qt::green));
    EXPECT_EQ(grid->cellForeColor(2, 0), QColor(Qt::red));
    // Order matters: a cell colour set after the row colour wins, but setting the row colour again
    // wipes the cell colours in that row.
    grid->setCellForeColor(1, -1, Qt::black); // a row colour replaces its cells' colours
    EXPECT_EQ(grid->cellForeColor(1, 1), QColor(Qt::black));
    grid->setCellBold(2, 0, true);
    EXPECT_TRUE(grid->cellBold(2, 0));
    EXPECT_FALSE(grid->cellBold(2, 1));
    grid->setColMerge(0, true);
    // Row 2 now has the same text as row 1 in a merged column, so the model gives an empty text to
    // show for it. The stored text stays, and code that reads the cell still gets "a".
    grid->setTextMatrix(2, 0, QStringLiteral("a"));
    EXPECT_EQ(grid->model()->index(1, 0).data().toString(), ""); // shown once, on the first row
    EXPECT_EQ(grid->textMatrix(2, 0), "a");
}

TEST_F(GridFixture, EveryCellReadsAndTheFocusMarkStandsOutInLightAndDarkPalettes)
{
    grid->setCols(3);
    grid->setFixedCols(1); // drawn in the header's colour
    grid->setHeaders({QStringLiteral("#"), QStringLiteral("Text"), QStringLiteral("More")});
    for (const char *text : {"plain", "blue", "black", "on yellow", "red column"})
        grid->addRow({QStringLiteral("1"), QString::fromLatin1(text), QStringLiteral("x")});
    // The calls below each make one row hard to draw in some palette: blue text, fixed black text,
    // and white text on light yellow. The red column crosses them all.
    grid->setCellForeColor(2, -1, zv::ui::openVisitColour());
    grid->setCellForeColor(3, -1, Qt::black); // a caller's fixed colour
    grid->setCellBackColor(4, 1, QColor(255, 255, 160));
    grid->setCellForeColor(4, 1, Qt::white);
    grid->setColForeColor(2, Qt::red);
    // The callback runs for the rows checked and looks only at row 2, where blue must stay the
    // strongest part of the ink. Making the text readable may change its shade but not its hue.
    zv::testkit::expectGridReadableInEveryPalette(*grid, [](int row, const zv::testkit::RowText &text) {
        if (row == 2)
            EXPECT_GT(text.ink.blue(), std::max(text.ink.red(), text.ink.green())) << "still blue";
    });
    // What a caller set reads back as it was set; only the painting keeps it readable.
    EXPECT_EQ(grid->cellForeColor(3, 1), QColor(Qt::black));
}

TEST_F(GridFixture, OutlineMarksAreDrawnInThePalettesTextColour)
{
    fillColumn({"node", "child"});
    grid->setNode(1, true, 1);
    grid->show();
    const auto markColour = [this] {
        const QImage mark = grid->model()->index(0, 0).data(Qt::DecorationRole).value<QPixmap>().toImage();
        for (int y = 0; y < mark.height(); ++y) {
            for (int x = 0; x < mark.width(); ++x) {
                // The first fully opaque pixel gives the mark's colour, as pixels at smoothed
                // edges are partly see-through. With no such pixel the result is an invalid
                // colour, and the comparison fails.
                if (qAlpha(mark.pixel(x, y)) == 255)
                    return QColor(mark.pixel(x, y));
            }
        }
        return QColor();
    };
    for (const zv::testkit::NamedPalette &p : zv::testkit::testPalettes()) {
        SCOPED_TRACE(p.name);
        const zv::testkit::PaletteGuard palette(*grid, p.palette);
        EXPECT_EQ(markColour(), p.palette.color(QPalette::Text));
    }
}

TEST_F(GridFixture, ARowTurnedBoldKeepsItsTextsWholeInColumnsSizedToThem)
{
    const QString longest = QStringLiteral("Influenza vaccine, seasonal, preservative free");
    grid->setCols(3);
    grid->setHeaders({QStringLiteral("Sized"), QStringLiteral("Set"), QStringLiteral("Fitted")});
    grid->addRow({longest, longest, longest});
    grid->addRow({QStringLiteral("short"), QStringLiteral("short"), QStringLiteral("short")});
    grid->resize(1600, 300); // room for the fitted column's whole text
    grid->show();
    // The three columns get their widths in three ways: sized to the text, set to a number, and
    // fitted to the view. Turning the row bold may widen the first and the third but must leave
    // the second alone.
    grid->autoSize(0, 0);
    grid->setColWidth(1, 1500);
    grid->fitToView(2, 2);
    QFont bold = grid->font();
    bold.setBold(true);
    const int boldWidth = QFontMetrics(bold).horizontalAdvance(longest);
    // A condition of the test: if the column already had room for the bold text, the later checks
    // would pass without any widening.
    ASSERT_LT(grid->columnWidth(0), boldWidth) << "bold is wider, or the case shows nothing";
    const int set = grid->columnWidth(1);

    grid->setCellBold(1, -1, true);
    QCoreApplication::processEvents(); // the fitted column is fitted again once
    EXPECT_GT(grid->columnWidth(0), boldWidth);
    EXPECT_GT(grid->columnWidth(2), boldWidth);
    EXPECT_EQ(grid->columnWidth(1), set) << "a width the program set stays";
    // Turning it back leaves the room; the next autoSize measures afresh.
    grid->setCellBold(1, -1, false);
    // Bold is off again, yet the column is still wider than the bold text: nothing shrinks it
    // until it is sized again.
    EXPECT_GT(grid->columnWidth(0), boldWidth);
}

TEST(GridCompare, TwoDigitYearsUpTo49AreThisCenturyAndFrom50TheLast)
{
    const struct
    {
        const char *twoDigits;
        const char *fourDigits;
    } rows[] = {
        {"01/01/00", "01/01/2000"},
        {"12/31/49", "12/31/2049"},
        {"01/01/50", "01/01/1950"},
        {"06/15/99 10:30", "06/15/1999 10:30"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.twoDigits);
        const auto key = parseDateKey(QString::fromLatin1(row.twoDigits));
        ASSERT_TRUE(key);
        // Equal keys mean that the short year was read as the full one: 49 as 2049 and 50 as 1950.
        // The last row shows that a time after the year does not get in the way.
        EXPECT_EQ(key, parseDateKey(QString::fromLatin1(row.fourDigits)));
    }
    // Sorted as dates, 49 comes long after 50.
    EXPECT_EQ(compareDates(u"12/31/49", u"01/01/50"), 1);
    EXPECT_FALSE(parseDateKey(u"01/01/200")); // three digits are no year
}

TEST(GridCompare, ReadsTheDateFormsCellsCarry)
{
    EXPECT_TRUE(parseDateKey(u"11/25/2007"));
    EXPECT_TRUE(parseDateKey(u"11/25/2007 14:30"));
    EXPECT_TRUE(parseDateKey(u"2007-11-25"));
    EXPECT_TRUE(parseDateKey(u"NOV 25, 2007@14:30"));
    EXPECT_TRUE(parseDateKey(u"Nov 25,2007"));
    EXPECT_FALSE(parseDateKey(u"02/30/2007")); // no such day
    EXPECT_FALSE(parseDateKey(u"250.00"));
    EXPECT_FALSE(parseDateKey(u""));
    // The time is part of the key: the same day without a time comes before one minute past
    // midnight.
    EXPECT_LT(*parseDateKey(u"11/25/2007"), *parseDateKey(u"11/25/2007 00:01"));
    // A text that is no date sorts before every date. Two such texts are compared as text without
    // case, so "abc" and "ABC" are equal.
    EXPECT_EQ(compareDates(u"", u"01/01/2000"), -1);
    EXPECT_EQ(compareDates(u"abc", u"ABC"), 0);
    EXPECT_FALSE(parseNumber(u"1,5"));
    // The fallback of 0 differs from the expected -0.5, so a text that fails to parse shows up as
    // a failed check and not as a read of an empty optional.
    EXPECT_EQ(parseNumber(u"-.5").value_or(0), -0.5);
}

TEST_F(GridFixture, AValidatedEditStaysOpenWhenRefusedAndEscapeAsksNothing)
{
    grid->setCols(2);
    grid->addRow({"a", "old"});
    grid->addRow({"b", ""});
    grid->setEditable(true);
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    QStringList asked;
    QObject::connect(grid.get(), &Grid::validateEdit, grid.get(), [&](int row, int col, const QString &text, bool *cancel) {
        asked << QStringLiteral("%1,%2 %3").arg(row).arg(col).arg(text);
        *cancel = text == QLatin1String("bad");
    });

    // Opened from code; a refused text keeps the editor and the cell's old text.
    ASSERT_TRUE(grid->editCell(1, 1));
    auto *editor = grid->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("bad"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, QStringList{"1,1 bad"});
    EXPECT_TRUE(grid->isEditing());
    EXPECT_EQ(grid->textMatrix(1, 1), "old");

    // The arrow key the editor passes on checks the text before the move.
    QTest::keyClick(editor, Qt::Key_Down);
    // The text is still "bad", so the move is refused: row 1 stays current and its editor open.
    // This was the second question.
    EXPECT_EQ(grid->row(), 1);
    EXPECT_TRUE(grid->isEditing());

    editor->setText(QStringLiteral("good"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(zv::testkit::waitFor([&] { return grid->textMatrix(1, 1) == "good"; }));
    EXPECT_FALSE(grid->isEditing());

    // Escape leaves without asking. The closed editor is deleted only later, hidden: the
    // open one is the shown one.
    ASSERT_TRUE(grid->editCell(2, 1));
    editor = nullptr;
    for (QLineEdit *open : grid->findChildren<QLineEdit *>()) {
        if (open->isVisible())
            editor = open;
    }
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("bad"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_TRUE(zv::testkit::waitFor([&] { return !grid->isEditing(); }));
    // Three questions in all: Return with "bad", Down with "bad", Return with "good". Escape added
    // none, though the editor held a text that would be refused.
    EXPECT_EQ(asked.size(), 3);
    EXPECT_EQ(grid->textMatrix(2, 1), "");

    // A refused cell from code stays closed.
    QObject::connect(grid.get(), &Grid::beforeEdit, grid.get(), [](int, int col, bool *cancel) { *cancel = col == 0; });
    EXPECT_FALSE(grid->editCell(1, 0));
    // There is no row 9, so the call returns false and opens nothing.
    EXPECT_FALSE(grid->editCell(9, 1));
}

TEST_F(GridFixture, TheUsersMovesAreAskedForFirstAndCanBeKept)
{
    fillColumn({"a", "b", "c"});
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    grid->setRow(1);
    // While this is true the slot refuses the move, and the current row must stay 1 after both the
    // click and the key.
    bool keep = true;
    QStringList asked;
    QObject::connect(grid.get(), &Grid::beforeRowColChange, grid.get(),
                     [&](int oldRow, int oldCol, int newRow, int newCol, bool *cancel) {
                         asked << QStringLiteral("%1,%2>%3,%4").arg(oldRow).arg(oldCol).arg(newRow).arg(newCol);
                         *cancel = keep;
                     });
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(3, 1));
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(grid->row(), 1);
    // The current cell is 1,0 both times, as the refused click did not move it: the click asks for
    // 3,1 and the Down key for 2,0.
    EXPECT_EQ(asked, (QStringList{"1,0>3,1", "1,0>2,0"}));

    keep = false;
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(grid->row(), 2);
    grid->setRow(3); // from code: nothing asked
    // The third question came from the Down key that was allowed. Setting the row from code added
    // none.
    EXPECT_EQ(asked.size(), 3);
}

TEST_F(GridFixture, TheFocusMarksACellWithoutChoosingItsRowAndTheUserChoosesByKeyOrClick)
{
    fillColumn({"a", "b", "c"});
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *before = new QLineEdit(&window);
    layout->addWidget(before);
    grid->setParent(&window);
    // The fixture owns the grid, however the test ends.
    const auto unparent = qScopeGuard([this] { grid->setParent(nullptr); });
    layout->addWidget(grid.get());
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QList<int> told;
    QObject::connect(grid.get(), &Grid::currentCellChanged, grid.get(), [&](int row, int) { told << row; });
    // Puts the focus on the field before the grid and presses Tab, so the grid gets the focus as
    // it does from a user. The ASSERT inside leaves only the lambda, not the test.
    const auto tabIn = [&] {
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(grid->hasFocus());
    };

    // Commands follow the chosen row: the focus alone marks the first cell and chooses nothing.
    tabIn();
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 0)) << "the focus mark";
    // The mark is the view's current index, while row() gives the chosen row. The two can differ:
    // here the first cell is marked and no row is chosen.
    EXPECT_EQ(grid->row(), -1);
    EXPECT_TRUE(grid->selectedRows().isEmpty());
    EXPECT_TRUE(told.isEmpty());

    // Space chooses the marked row; the arrows move and choose.
    QTest::keyClick(grid.get(), Qt::Key_Space);
    EXPECT_EQ(grid->row(), 1);
    EXPECT_EQ(grid->selectedRows(), QList<int>({1}));
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(grid->row(), 2);
    EXPECT_EQ(grid->selectedRows(), QList<int>({2}));
    EXPECT_EQ(told, QList<int>({1, 2})) << "told once each, with the row chosen";

    // A row chosen before stays chosen when the focus comes back.
    tabIn();
    EXPECT_EQ(grid->row(), 2);
    EXPECT_EQ(grid->selectedRows(), QList<int>({2}));

    // From the mark, the first Up or Down chooses the marked row, and the next one moves on.
    const struct
    {
        Qt::Key key;
        int chosen;
        int thenDown; // the row a second Down chooses
    } moves[] = {{Qt::Key_Down, 1, 2}, {Qt::Key_Up, 1, 2}};
    for (const auto &move : moves) {
        SCOPED_TRACE(move.key);
        // Starts each case with no row chosen, so that Tab marks the first row. Both Down and Up
        // then choose row 1 without moving, and only the next Down goes to row 2.
        grid->setRow(-1);
        tabIn();
        ASSERT_EQ(grid->row(), -1);
        QTest::keyClick(grid.get(), move.key);
        EXPECT_EQ(grid->row(), move.chosen);
        EXPECT_EQ(grid->selectedRows(), QList<int>({move.chosen}));
        QTest::keyClick(grid.get(), Qt::Key_Down);
        EXPECT_EQ(grid->row(), move.thenDown);
    }

    // Rows selected without a current one (a reload kept them) stay so, and take the mark.
    grid->setRow(0);
    grid->setRowSelected(3, true);
    tabIn();
    EXPECT_EQ(grid->selectedRows(), QList<int>({3}));
    EXPECT_EQ(grid->row(), 3);

    // A click into the unfocused grid chooses the row under the mouse alone.
    grid->setRow(0);
    // The focus is taken away first, so that the click itself brings it. The row marked by the
    // incoming focus must not end up selected beside the clicked one.
    before->setFocus();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(3, 0));
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(grid->selectedRows(), QList<int>({3}));
    EXPECT_EQ(grid->row(), 3);
}

TEST_F(GridFixture, TheFocusComingBackAfterADialogChoosesNoRow)
{
    fillColumn({"a", "b", "c"});
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLineEdit(&window));
    grid->setParent(&window);
    const auto unparent = qScopeGuard([this] { grid->setParent(nullptr); });
    layout->addWidget(grid.get());
    window.show();
    const auto activate = [](QWidget &w) {
        QApplication::setActiveWindow(&w);
        return QTest::qWaitForWindowActive(&w);
    };
    ASSERT_TRUE(activate(window));
    struct Row
    {
        const char *name;
        // Runs while the dialog is the active window, so the rows change while the grid can't have
        // the focus.
        std::function<void()> behindTheDialog;
    } rows[] = {
        {"nothing changed", [] {}},
        {"the rows loaded again", [&] {
             grid->setRows(1);
             grid->addRow({QStringLiteral("x"), QStringLiteral("0")});
             grid->addRow({QStringLiteral("y"), QStringLiteral("1")});
         }},
        {"the rows loaded again with redraw off", [&] {
             grid->setRedraw(false);
             grid->setRows(1);
             grid->addRow({QStringLiteral("x"), QStringLiteral("0")});
             grid->setRedraw(true);
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        grid->setRow(-1);
        // The grid gets the focus with no row chosen. This is the state that has to come back when
        // the dialog closes.
        grid->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(grid->hasFocus());
        QDialog dialog(&window);
        dialog.show();
        ASSERT_TRUE(activate(dialog));
        // Loading the rows again removes the marked cell. The returning focus then finds no
        // current cell, and must not choose a row to make up for it.
        row.behindTheDialog();
        dialog.close();
        ASSERT_TRUE(activate(window));
        EXPECT_TRUE(grid->hasFocus());
        EXPECT_EQ(grid->row(), -1);
        EXPECT_TRUE(grid->selectedRows().isEmpty());
    }
}

TEST_F(GridFixture, RowsLoadedAgainUnderTheFocusGetTheFocusMarkBackAndNoRowChosen)
{
    fillColumn({"a", "b", "c"});
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    grid->setParent(&window);
    const auto unparent = qScopeGuard([this] { grid->setParent(nullptr); });
    layout->addWidget(grid.get());
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    grid->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(grid->hasFocus());
    grid->setRow(2);
    QList<int> told;
    QObject::connect(grid.get(), &Grid::currentCellChanged, grid.get(), [&](int row, int) { told << row; });

    // The first row is hidden: the mark goes to the first row shown.
    grid->setRedraw(false);
    grid->setRows(1);
    for (const char *text : {"x", "y", "z"})
        grid->addRow({QString::fromLatin1(text), QString()});
    grid->setRowHidden(1, true);
    grid->setRedraw(true);
    // The mark comes back through the event loop after the reload, so the test waits for it.
    EXPECT_TRUE(zv::testkit::waitFor([&] { return grid->currentIndex().isValid(); }));
    // Model row 1 is grid row 2, "y", since grid row 1 was hidden.
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 0));
    EXPECT_EQ(grid->row(), -1);
    EXPECT_TRUE(grid->selectedRows().isEmpty());
    EXPECT_EQ(told, QList<int>({-1})) << "the chosen row is gone; the mark is no choice";
    // The first Down chooses the row marked, the first one shown.
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(grid->row(), 2);

    // Cleared and filled while it has the focus, as a server's event does.
    grid->setRows(1);
    grid->addRow({QStringLiteral("w"), QString()});
    EXPECT_TRUE(zv::testkit::waitFor([&] { return grid->currentIndex().isValid(); }));
    EXPECT_EQ(grid->row(), -1);

    // Without the focus nothing is marked.
    grid->clearFocus();
    grid->setRows(1);
    grid->addRow({QStringLiteral("v"), QString()});
    // Lets a mark that was put off have its turn, so the check below doesn't pass only because it
    // came too early.
    QCoreApplication::processEvents();
    EXPECT_FALSE(grid->currentIndex().isValid());
}

TEST_F(GridFixture, SpaceOnACheckCellReportsAClickWhereAsked)
{
    grid->setCols(2);
    grid->addRow({"", "a"});
    grid->setCellChecked(1, 0, CheckState::Unchecked);
    grid->setEditable(true);
    grid->show();
    QSignalSpy clicks(grid.get(), &Grid::cellClicked);
    grid->setRow(1);
    // Column 0 holds the check cell. Space acts on the current cell, so both row and column have
    // to be set.
    grid->setCol(0);
    QTest::keyClick(grid.get(), Qt::Key_Space);
    EXPECT_EQ(grid->cellChecked(1, 0), CheckState::Checked);
    // By default Space toggles the check without a click signal. With the setting on it toggles
    // and reports the click once, with the row as the first argument.
    EXPECT_EQ(clicks.count(), 0);

    grid->setSpaceClicksChecks(true);
    QTest::keyClick(grid.get(), Qt::Key_Space);
    EXPECT_EQ(grid->cellChecked(1, 0), CheckState::Unchecked) << "toggled before the click is reported";
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].toInt(), 1);
}

// A row chosen by the program while its current column is hidden (the key column of a lookup)
// still moves with the arrows: Down went nowhere from a cell in the hidden column.
TEST_F(GridFixture, TheArrowsMoveFromARowChosenWhileTheCurrentColumnIsHidden)
{
    for (const bool redraw : {true, false}) {
        SCOPED_TRACE(redraw ? "shown at once" : "chosen while the redraw was off");
        grid = std::make_unique<Grid>();
        grid->resize(600, 400);
        fillColumn({"a", "b", "c"});
        // Column 0 is hidden before the row is set, so the current cell would lie in a column that
        // can't be seen.
        grid->setColHidden(0, true);
        grid->setRedraw(redraw);
        grid->setRow(1);
        // Does nothing new in the first case. In the second it ends the pause, and the row chosen
        // meanwhile must then be one the arrows can move from.
        grid->setRedraw(true);
        grid->show();
        grid->setFocus();
        ASSERT_EQ(grid->row(), 1);
        QTest::keyClick(grid.get(), Qt::Key_Down);
        EXPECT_EQ(grid->row(), 2);
        QTest::keyClick(grid.get(), Qt::Key_Up);
        EXPECT_EQ(grid->row(), 1);
        EXPECT_EQ(grid->textMatrix(grid->row(), 0), QStringLiteral("a")) << "the hidden column's text is the row's";
    }
}
