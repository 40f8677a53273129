/*
 * Exercises the list grid widget as a form and its user would: columns built in code, clicks on
 * headers and rows, the header menu, border drags, saved layouts, row heights, scrolling and
 * custom drawing. Input is sent as real mouse and context menu events to the header or the
 * viewport, at points worked out from the present layout, and the result is read back from the
 * grid's own properties. Column widths leave out the grid line, while the view's columnWidth and
 * rowHeight include it, so many checks add GridLineWidth. Layout tests set everything up first and
 * then call Loaded, which reads the kept layout.
 */
#include "controls/grids/TzvListGrid.h"

#include "platform/Error.h"
#include "platform/settings/RegistryStore.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using namespace zv;

namespace {

// Every test starts without kept layouts.
class ListGridTest : public ::testing::Test
{
protected:
    void SetUp() override { QDir(settings::RegistryStore::registryFolder()).removeRecursively(); }
    // Runs after the test's grids are gone, so layouts they saved while being destroyed are
    // removed as well.
    void TearDown() override { QDir(settings::RegistryStore::registryFolder()).removeRecursively(); }

    // A grid with the named columns, 60 wide each, as a form builds one.
    static void addColumns(TzvListGrid &grid, const QStringList &names)
    {
        // A new grid already has one column, which would otherwise stay in front of the named
        // ones.
        grid.Columns().Clear();
        for (const QString &name : names) {
            TGridColumn *column = grid.Columns().Add();
            column->SetColumnName(name);
            column->SetWidth(60);
        }
    }

    static void fill(TzvListGrid &grid, const QList<QStringList> &rows)
    {
        // The rows are created first and then filled one by one.
        grid.SetRowCount(int(rows.size()));
        for (int r = 0; r < rows.size(); ++r)
            grid.SetRows(r, rows[r]);
    }

    static QStringList column(const TzvListGrid &grid, int col)
    {
        QStringList out;
        for (int r = 0; r < grid.RowCount(); ++r)
            out << grid.Cells(col, r);
        return out;
    }

    // A point on a column's header in viewport coordinates. A negative dx means the middle of the
    // section; otherwise dx counts from its left edge, which the drag test uses to hit a border.
    static QPoint headerPoint(TzvListGrid &grid, int col, int dx = -1)
    {
        QHeaderView *header = grid.horizontalHeader();
        const int x = header->sectionViewportPosition(col) + (dx < 0 ? header->sectionSize(col) / 2 : dx);
        return QPoint(x, header->height() / 2);
    }

    static void clickHeader(TzvListGrid &grid, int col)
    {
        QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, headerPoint(grid, col));
    }

    // Rows are counted from 0 without the header, and the point lies in the first column.
    static QPoint cellPoint(TzvListGrid &grid, int row)
    {
        return grid.visualRect(grid.model()->index(row, 0)).center();
    }

    static void clickRow(TzvListGrid &grid, int row, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, mods, cellPoint(grid, row));
    }

    static QStringList menuTexts(const TzvListGrid &grid)
    {
        QStringList texts;
        // Separators have no text of their own, so a dash stands for them in the expected lists.
        for (QAction *action : grid.HeaderMenu()->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }

    // Opening the menu through a context menu event is what fills it for the grid's present state.
    // It is closed again at once, and its actions can still be read and triggered.
    static void openHeaderMenu(TzvListGrid &grid)
    {
        QWidget *viewport = grid.horizontalHeader()->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, headerPoint(grid, 0), viewport->mapToGlobal(headerPoint(grid, 0)));
        QApplication::sendEvent(viewport, &event);
        grid.HeaderMenu()->close();
    }

    static void choose(TzvListGrid &grid, const QString &text)
    {
        // Looks for the text exactly as the menu holds it and triggers the first match. A missing
        // item fails the test, so a misspelt name cannot pass unnoticed.
        for (QAction *action : grid.HeaderMenu()->actions()) {
            if (action->text() == text) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no menu item " << text.toStdString();
    }
};

} // namespace

TEST_F(ListGridTest, AnEmptyGridShowsTheHeaderAndOneBlankRow)
{
    TzvListGrid grid;
    EXPECT_EQ(grid.RowCount(), 0);
    EXPECT_EQ(grid.Columns().Count(), 1);
    EXPECT_EQ(grid.rows(), 2); // the header and one blank row
    grid.MeasureRowHeights();
    // The view's row is one grid line higher than the height the grid keeps for it.
    EXPECT_EQ(grid.rowHeight(0), TzvListGrid::DefaultRowHeight + grid.GridLineWidth());

    try {
        grid.SetRowCount(-1);
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Bad value for RowCount."));
    }
    EXPECT_EQ(grid.RowCount(), 0);
    grid.SetRowCount(3);
    EXPECT_EQ(grid.rows(), 4);
    // With one column only index 0 can be sorted by. -1 is what SortColumn gives when there is no
    // sorting, and anything below it is refused.
    EXPECT_THROW(grid.SetSortColumn(1), Error);
    EXPECT_THROW(grid.SetSortColumn(-2), Error);
    try {
        grid.SetSortColumn(5);
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Bad value for SortColumn."));
    }
    EXPECT_EQ(grid.SortColumn(), -1);
}

TEST_F(ListGridTest, HeaderClicksSortAscendingThenDescendingThenByAnotherColumn)
{
    TzvListGrid grid;
    addColumns(grid, {QStringLiteral("Name"), QStringLiteral("Code")});
    fill(grid, {{QStringLiteral("beta"), QStringLiteral("2")},
                {QStringLiteral("Alpha"), QStringLiteral("3")},
                {QStringLiteral("gamma"), QStringLiteral("1")}});
    grid.resize(300, 200);
    grid.show();

    // The first click on a header sorts ascending and a second one turns the order round.
    clickHeader(grid, 0);
    EXPECT_EQ(grid.SortColumn(), 0);
    EXPECT_FALSE(grid.Descending());
    EXPECT_EQ(column(grid, 0), (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}));
    clickHeader(grid, 0);
    EXPECT_TRUE(grid.Descending());
    EXPECT_EQ(column(grid, 0), (QStringList{QStringLiteral("gamma"), QStringLiteral("beta"), QStringLiteral("Alpha")}));
    // Another column starts ascending again, although the last sort was descending.
    clickHeader(grid, 1);
    EXPECT_EQ(grid.SortColumn(), 1);
    EXPECT_FALSE(grid.Descending());
    EXPECT_EQ(column(grid, 1), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));

    // Pressed on one header, released on another: no sort.
    QWidget *header = grid.horizontalHeader()->viewport();
    QTest::mousePress(header, Qt::LeftButton, {}, headerPoint(grid, 0));
    QTest::mouseRelease(header, Qt::LeftButton, {}, headerPoint(grid, 1));
    EXPECT_EQ(grid.SortColumn(), 1);

    // Clearing also forgets the sort column, not just the rows.
    grid.Clear();
    EXPECT_EQ(grid.SortColumn(), -1);
    EXPECT_EQ(grid.RowCount(), 0);
}

TEST_F(ListGridTest, ACustomSortReadsCellsByTheIndexesItIsGiven)
{
    TzvListGrid grid;
    addColumns(grid, {QStringLiteral("Count")});
    fill(grid, {{QStringLiteral("10")}, {QStringLiteral("9")}, {QStringLiteral("100")}, {QStringLiteral("25")}});
    // The row with 9 is marked so that it can be followed: it goes from index 1 to 0 when
    // ascending and to 3 when descending.
    grid.RowAttributes(1)->SetSelected(true);
    grid.RowAttributes(1)->SetSelBackColor(Qt::red);
    // Compared as text, 100 would come before 25 and 9 last; the handler compares the numbers. It
    // reads cells by index, so the rows have to stay where they are until the sort has finished.
    grid.Columns()[0]->SetOnCustomSort([](TzvListGrid *sender, int index1, int index2, int &result) {
        result = sender->Cells(0, index1).toInt() - sender->Cells(0, index2).toInt();
    });
    // Setting the column or the direction sorts at once, without a separate call.
    grid.SetSortColumn(0);
    EXPECT_EQ(column(grid, 0), (QStringList{QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("25"), QStringLiteral("100")}));
    EXPECT_TRUE(grid.RowAttributes(0)->Selected());
    EXPECT_EQ(grid.RowAttributes(0)->SelBackColor(), QColor(Qt::red));
    grid.SetDescending(true);
    EXPECT_EQ(column(grid, 0), (QStringList{QStringLiteral("100"), QStringLiteral("25"), QStringLiteral("10"), QStringLiteral("9")}));
    EXPECT_EQ(grid.SelectedRows(), QList<int>{3});
}

TEST_F(ListGridTest, ClicksSelectRowsAsTheModifiersSay)
{
    TzvListGrid grid;
    addColumns(grid, {QStringLiteral("Name")});
    fill(grid, {{QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("c")}, {QStringLiteral("d")}, {QStringLiteral("e")}});
    grid.resize(200, 300);
    grid.show();

    clickRow(grid, 3, Qt::ShiftModifier); // no anchor yet, and not MultiSelect
    EXPECT_EQ(grid.SelectedRows(), QList<int>{3});
    grid.SetMultiSelect(true);
    // A plain click sets the anchor, here row 1, from which the Shift click on row 3 then extends.
    clickRow(grid, 1);
    clickRow(grid, 3, Qt::ShiftModifier);
    EXPECT_EQ(grid.SelectedRows(), (QList<int>{1, 2, 3}));
    // Ctrl takes row 2 out of the range and leaves the rows on both sides selected.
    clickRow(grid, 2, Qt::ControlModifier);
    EXPECT_EQ(grid.SelectedRows(), (QList<int>{1, 3}));
    EXPECT_EQ(grid.SelCount(), 2);

    // Pressed on one row, released on another: nothing changes.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, cellPoint(grid, 0));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, cellPoint(grid, 4));
    EXPECT_EQ(grid.SelectedRows(), (QList<int>{1, 3}));

    // Turning MultiSelect off drops the whole selection and does not keep one row of it.
    grid.SetMultiSelect(false);
    EXPECT_EQ(grid.SelCount(), 0);

    int doubleClicks = 0;
    grid.SetOnDblClick([&](TzvListGrid *sender) { doubleClicks += sender == &grid; });
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cellPoint(grid, 2));
    EXPECT_EQ(doubleClicks, 1);
}

TEST_F(ListGridTest, KeptLayoutsScaleToTheGridsWidth)
{
    TzvListGrid grid;
    addColumns(grid, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // Only this column may be hidden, so it is the one for which the saved 0 can take effect.
    grid.Columns()[2]->SetAllowUserHide(true);
    grid.SetSaveSettings(TzvListGrid::ssAuto);
    grid.SetUniqueID(QStringLiteral("frmTest.grdItems"));
    QStringList asked;
    // The handler supplies the layout text itself, so nothing has to be in the registry for this
    // test.
    grid.SetOnLoadSettings([&](TzvListGrid *, const QString &id, QString &settings) {
        asked << id;
        settings = QStringLiteral("400;120,1;200,1;80,0");
    });
    // The size has to be set before Loaded, because the saved widths are scaled by it: 800 / 400
    // doubles 120, 200 and 80.
    grid.resize(800, 300);
    grid.Loaded();
    EXPECT_EQ(asked, QStringList{QStringLiteral("frmTest.grdItems")});
    EXPECT_EQ(grid.Columns()[0]->Width(), 240);
    EXPECT_EQ(grid.Columns()[1]->Width(), 400);
    // A hidden column still gets its scaled width, ready for when it is shown again.
    EXPECT_EQ(grid.Columns()[2]->Width(), 160);
    EXPECT_FALSE(grid.Columns()[2]->Visible());
    EXPECT_TRUE(grid.isColumnHidden(2));
    EXPECT_EQ(grid.columnWidth(0), 240 + grid.GridLineWidth());
    // The widths the form gave stay the defaults.
    grid.RestoreDefaults();
    EXPECT_EQ(grid.Columns()[0]->Width(), 60);
    EXPECT_TRUE(grid.Columns()[2]->Visible());

    // After loading, the ID can no longer be changed; the call is ignored and raises no error.
    grid.SetUniqueID(QStringLiteral("too late"));
    EXPECT_EQ(grid.UniqueID(), QStringLiteral("frmTest.grdItems"));
}

TEST_F(ListGridTest, AGridKeepsItsLayoutForTheNextRunUnderItsUniqueID)
{
    {
        TzvListGrid grid;
        addColumns(grid, {QStringLiteral("A"), QStringLiteral("B")});
        grid.SetSaveSettings(TzvListGrid::ssAuto);
        grid.SetUniqueID(QStringLiteral("frmOrders.grdOrders"));
        grid.resize(400, 200);
        grid.Loaded();
        // Changed after loading and never saved by hand. The grid's destruction writes it under
        // ssAuto.
        grid.Columns()[0]->SetWidth(150);
    } // saved as it goes
    const settings::RegistryStore key(settings::RegistryRoot::CurrentUser, QStringLiteral("Software\\Halvorn\\zvListGrid"));
    EXPECT_EQ(key.readString(QString(), QStringLiteral("frmOrders.grdOrders")), QStringLiteral("400;150,1;60,1"));

    TzvListGrid next;
    addColumns(next, {QStringLiteral("A"), QStringLiteral("B")});
    // Manual saving still reads the kept layout when the grid is loaded.
    next.SetSaveSettings(TzvListGrid::ssManual);
    next.SetUniqueID(QStringLiteral("frmOrders.grdOrders"));
    next.resize(800, 200);
    next.Loaded();
    // The layout was saved at a grid width of 400 and is read at 800, so 150 becomes 300 and 60
    // becomes 120.
    EXPECT_EQ(next.Columns()[0]->Width(), 300);
    EXPECT_EQ(next.Columns()[1]->Width(), 120);
}

TEST_F(ListGridTest, WithoutAUniqueIDOfItsOwnNoLayoutIsReadOrWritten)
{
    int events = 0;
    {
        TzvListGrid grid;
        grid.SetSaveSettings(TzvListGrid::ssAuto);
        grid.SetOnLoadSettings([&](TzvListGrid *, const QString &, QString &) { ++events; });
        grid.resize(400, 200);
        grid.show(); // loads by itself when first shown
        EXPECT_FALSE(grid.IsLoading());
        // The grid gives itself an ID when it was given none, but nothing is stored under it, even
        // when saving is asked for.
        EXPECT_FALSE(grid.UniqueID().isEmpty());
        grid.DoSaveSettings();
    }
    {
        // The same without showing the grid: neither Loaded nor the automatic save on destruction
        // may touch the store.
        TzvListGrid grid;
        grid.SetSaveSettings(TzvListGrid::ssAuto);
        grid.Loaded();
    }
    EXPECT_EQ(events, 0);
    const settings::RegistryStore key(settings::RegistryRoot::CurrentUser, QStringLiteral("Software\\Halvorn\\zvListGrid"));
    EXPECT_TRUE(key.valueNames().isEmpty());
}

TEST_F(ListGridTest, TheAutoColumnTakesTheFreeWidth)
{
    TzvListGrid grid;
    addColumns(grid, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    grid.Columns()[2]->SetAllowUserHide(true);
    grid.resize(500, 200);
    grid.show();
    grid.SetAutoColumn(1);
    // Read after the auto column is set, since the free width is measured inside the viewport.
    const int client = grid.viewport()->width();
    const int line = grid.GridLineWidth();
    // The two other columns take 60 and a grid line each, and the auto column needs a line of its
    // own. What is left is its width.
    EXPECT_EQ(grid.Columns()[1]->Width(), client - 2 * (60 + line) - line);
    int total = 0;
    for (int c = 0; c < 3; ++c)
        total += grid.columnWidth(c);
    // The three sections together fill the viewport to the pixel.
    EXPECT_EQ(total, client);

    openHeaderMenu(grid);
    choose(grid, QStringLiteral("C"));
    EXPECT_FALSE(grid.Columns()[2]->Visible());
    // With C hidden only A is left to subtract, so B has grown by the room C had.
    EXPECT_EQ(grid.Columns()[1]->Width(), grid.viewport()->width() - (60 + line) - line);
}

TEST_F(ListGridTest, TheHeaderMenuOffersHidableColumnsAndTheLayoutCommands)
{
    TzvListGrid grid;
    addColumns(grid, {QStringLiteral("Name"), QStringLiteral("R&D"), QStringLiteral("Date")});
    grid.resize(400, 200);
    grid.show();

    openHeaderMenu(grid);
    // No column may be hidden yet, so there are no column items, no separator and no Show All or
    // Hide All.
    EXPECT_EQ(menuTexts(grid), QStringList{QStringLiteral("Restore Defaults")});
    grid.SetSaveSettings(TzvListGrid::ssManual);
    openHeaderMenu(grid);
    EXPECT_EQ(menuTexts(grid), (QStringList{QStringLiteral("Restore Defaults"), QStringLiteral("Save Settings")}));

    grid.Columns()[1]->SetAllowUserHide(true);
    grid.Columns()[2]->SetAllowUserHide(true);
    openHeaderMenu(grid);
    // A single & in a menu text marks a shortcut letter, so the one in R&D is doubled to be shown.
    EXPECT_EQ(menuTexts(grid), (QStringList{QStringLiteral("R&&D"), QStringLiteral("Date"), QStringLiteral("-"),
                                            QStringLiteral("Show All"), QStringLiteral("Hide All"),
                                            QStringLiteral("Restore Defaults"), QStringLiteral("Save Settings")}));
    EXPECT_TRUE(grid.HeaderMenu()->actions()[0]->isChecked());

    choose(grid, QStringLiteral("Hide All"));
    EXPECT_TRUE(grid.Columns()[0]->Visible()); // not the user's to hide
    EXPECT_FALSE(grid.Columns()[1]->Visible());
    EXPECT_FALSE(grid.Columns()[2]->Visible());
    // Opened again so that the check marks are set from the columns' present state.
    openHeaderMenu(grid);
    EXPECT_FALSE(grid.HeaderMenu()->actions()[0]->isChecked());
    choose(grid, QStringLiteral("Show All"));
    EXPECT_TRUE(grid.Columns()[1]->Visible());
    grid.Columns()[0]->SetWidth(200);
    // Goes back to the 60 given by addColumns, not to the width set just before.
    choose(grid, QStringLiteral("Restore Defaults"));
    EXPECT_EQ(grid.Columns()[0]->Width(), 60);
}

TEST_F(ListGridTest, DraggingABorderKeepsTheTwoColumnsTotal)
{
    TzvListGrid grid;
    addColumns(grid, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    grid.resize(500, 200);
    grid.show();
    QWidget *header = grid.horizontalHeader()->viewport();
    const int line = grid.GridLineWidth();

    // The section is 60 + line pixels wide, so this offset is its last pixel, where a press takes
    // hold of the border.
    const QPoint border = headerPoint(grid, 0, 60 + line - 1);
    QTest::mousePress(header, Qt::LeftButton, {}, border);
    QTest::mouseMove(header, border + QPoint(25, 0));
    QTest::mouseRelease(header, Qt::LeftButton, {}, border + QPoint(25, 0));
    // Column A gains the 25 pixels that B loses, 85 + 35 = 120 as before, and C is not touched.
    EXPECT_EQ(grid.Columns()[0]->Width(), 85);
    EXPECT_EQ(grid.Columns()[1]->Width(), 35);
    EXPECT_EQ(grid.Columns()[2]->Width(), 60);

    // The last visible column's border does not move.
    grid.Columns()[2]->SetVisible(false);
    // With C hidden, B is the last visible column. It has no neighbour to take width from, so the
    // drag leaves it at 35.
    const QPoint last = headerPoint(grid, 1, 35 + line - 1);
    QTest::mousePress(header, Qt::LeftButton, {}, last);
    QTest::mouseMove(header, last + QPoint(40, 0));
    QTest::mouseRelease(header, Qt::LeftButton, {}, last + QPoint(40, 0));
    EXPECT_EQ(grid.Columns()[1]->Width(), 35);
    EXPECT_EQ(grid.columnWidth(1), 35 + line);
}

TEST_F(ListGridTest, WrappedCellsGrowTheirRowsAndShrinkBack)
{
    TzvListGrid grid;
    addColumns(grid, {QStringLiteral("Note"), QStringLiteral("Code")});
    grid.Columns()[0]->SetWrapColumn(true);
    // Ten words in a column 60 wide need several lines, while the blank note in the second row
    // needs just one.
    fill(grid, {{QStringLiteral("one two three four five six seven eight nine ten"), QStringLiteral("x")},
                {QString(), QStringLiteral("y")}});
    grid.MeasureRowHeights();
    const int line = QFontMetrics(grid.font()).lineSpacing();
    EXPECT_GT(grid.RowAttributes(0)->Height(), TzvListGrid::DefaultRowHeight);
    EXPECT_GE(grid.RowAttributes(0)->Height(), 3 * line);
    EXPECT_EQ(grid.rowHeight(0), grid.RowAttributes(0)->Height() + grid.GridLineWidth());
    // The blank row may be no higher than the default or one line of text with 4 pixels to spare.
    EXPECT_LE(grid.RowAttributes(1)->Height(), std::max(TzvListGrid::DefaultRowHeight, line + 4));

    grid.SetCells(0, 0, QStringLiteral("short"));
    // A changed cell only marks the heights as out of date. They are worked out by the next
    // measuring.
    EXPECT_TRUE(grid.NeedsMeasuring());
    grid.MeasureRowHeights();
    EXPECT_EQ(grid.RowAttributes(0)->Height(), grid.RowAttributes(1)->Height());

    // Wider column, fewer lines; measured again on the way to the screen.
    grid.SetCells(0, 0, QStringLiteral("one two three four five six seven eight nine ten"));
    grid.MeasureRowHeights();
    const int narrow = grid.RowAttributes(0)->Height();
    grid.Columns()[0]->SetWidth(400);
    grid.resize(500, 200);
    // Painting the grid into an image measures the rows on the way, so no call to
    // MeasureRowHeights is needed here.
    grid.grab();
    EXPECT_LT(grid.RowAttributes(0)->Height(), narrow);
}

TEST_F(ListGridTest, ColumnsAddedOrRemovedMoveTheCellsWithThem)
{
    TzvListGrid grid;
    addColumns(grid, {QStringLiteral("A"), QStringLiteral("B")});
    fill(grid, {{QStringLiteral("a0"), QStringLiteral("a1")}});
    grid.SetObjects(1, 0, QStringLiteral("tag"));
    // Inserting at 1 pushes the old second column, with its cell and its object, to index 2.
    grid.Columns().Insert(1)->SetColumnName(QStringLiteral("New"));
    EXPECT_EQ(grid.cols(), 3);
    EXPECT_EQ(grid.Rows(0), (QStringList{QStringLiteral("a0"), QString(), QStringLiteral("a1")}));
    EXPECT_EQ(grid.Objects(2, 0), QVariant(QStringLiteral("tag")));
    // Removing the first column moves the rest left, so the inserted column is now index 0 with
    // its blank cell.
    grid.Columns().Delete(0);
    EXPECT_EQ(grid.Rows(0), (QStringList{QString(), QStringLiteral("a1")}));
    EXPECT_EQ(grid.cols(), 2);
    EXPECT_EQ(grid.Columns()[0]->ColumnName(), QStringLiteral("New"));
}

TEST_F(ListGridTest, ColumnWidthsKeepWithinTheirLimits)
{
    TzvListGrid grid;
    TGridColumn *column = grid.Columns()[0];
    // The steps run in order on one column, and each starts from the limits left by those before
    // it. The minimum of 40 from the first step is why a maximum of 20 still gives 40 later on.
    struct Step
    {
        const char *name;
        std::function<void()> change;
        int width;
    } steps[] = {
        {"a minimum widens", [&] { column->SetWidth(30); column->SetMinWidth(40); }, 40},
        {"below the minimum", [&] { column->SetWidth(10); }, 40},
        {"a maximum narrows", [&] { column->SetWidth(200); column->SetMaxWidth(100); }, 100},
        {"above the maximum", [&] { column->SetWidth(500); }, 100},
        {"a maximum below the minimum is the minimum", [&] { column->SetMaxWidth(20); }, 40},
        {"0 removes the maximum", [&] { column->SetMaxWidth(0); column->SetWidth(500); }, 500},
        {"a minimum above the maximum is the maximum", [&] { column->SetMaxWidth(300); column->SetMinWidth(400); }, 300},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        EXPECT_EQ(column->Width(), s.width);
        // The view has to follow each change at once, with the grid line added.
        EXPECT_EQ(grid.columnWidth(0), s.width + grid.GridLineWidth());
    }
    column->SetVisible(false);
    EXPECT_TRUE(grid.isColumnHidden(0));
    // Hiding does not lose the width: the column still reports the 300 from the last step.
    EXPECT_EQ(column->Width(), 300);
}

TEST_F(ListGridTest, RowsAndColumnsScrollIntoView)
{
    TzvListGrid grid;
    addColumns(grid, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    grid.SetRowCount(100);
    // Small enough that neither the 100 rows nor the four columns fit, so both directions have to
    // scroll.
    grid.resize(150, 200);
    grid.show();
    grid.grab();
    grid.MakeRowVisible(50);
    const QRect rect = grid.visualRect(grid.model()->index(50, 0));
    EXPECT_GE(rect.top(), 0);
    EXPECT_LE(rect.bottom(), grid.viewport()->height());
    // Row 50 has to be in view, so the top row has moved well down from 0.
    EXPECT_GT(grid.TopRow(), 30);
    grid.MakeRowVisible(10);
    // Row 10 lies above the visible part, and scrolling up to it makes it the top row.
    EXPECT_EQ(grid.TopRow(), 10);
    grid.MakeRowVisible(100); // no such row
    EXPECT_EQ(grid.TopRow(), 10);

    grid.MakeColVisible(3);
    EXPECT_LE(grid.columnViewportPosition(3) + grid.columnWidth(3), grid.viewport()->width());
    // Scrolling sideways must leave the rows where they were.
    EXPECT_EQ(grid.TopRow(), 10);
}

TEST_F(ListGridTest, CustomDrawnCellsPaintWithTheGridsCanvas)
{
    TzvListGrid grid;
    addColumns(grid, {QStringLiteral("Flag"), QStringLiteral("Name")});
    fill(grid, {{QStringLiteral("x"), QStringLiteral("a")}, {QStringLiteral("y"), QStringLiteral("b")}});
    QList<int> drawnRows;
    grid.Columns()[0]->SetOnCustomDraw([&](TzvListGrid *sender, int col, int row, const QRect &rect) {
        EXPECT_EQ(col, 0);
        // The canvas exists only while a cell is being drawn; after the grab it is null again.
        ASSERT_NE(sender->Canvas(), nullptr);
        sender->Canvas()->fillRect(rect, Qt::green);
        drawnRows << row;
    });
    grid.resize(200, 120);
    const QImage image = grid.grab().toImage();
    // Both rows are drawn once each, from the top down.
    EXPECT_EQ(drawnRows, (QList<int>{0, 1}));
    EXPECT_EQ(grid.Canvas(), nullptr);
    const QRect first = grid.visualRect(grid.model()->index(0, 0));
    // The image covers the whole grid with its header and frame, so a viewport point has to be
    // mapped to the grid first.
    const QPoint inImage = grid.viewport()->mapTo(&grid, first.center());
    EXPECT_EQ(image.pixelColor(inImage), QColor(Qt::green));
}
