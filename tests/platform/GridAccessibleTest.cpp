/*
 * Checks what a screen reader is told about a grid: a table of the columns and rows shown, with
 * headers, names, check states, the focus and the selection. The fixture builds a window with a
 * labelled grid and asks Qt for the grid's accessible interface, which the tests then read while
 * they change the grid. Two ways of counting meet here: the grid counts its header as row 0 and
 * its hidden columns too, while the table counts data rows from 0 and only the columns shown.
 */
#include "platform/grid/Grid.h"
#include "platform/grid/GridAccessible.h"
#include "testkit/AccessibleTree.h"
#include "testkit/WaitFor.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace zv::grid;

namespace {

// An education grid as a control makes one: internal columns hidden or of no width, a
// check column, and rows of the open visit and of an older one.
class GridAccessible : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        label = new QLabel(QStringLiteral("&Education events"), window.get());
        grid = new Grid(window.get());
        // The buddy label gives the table its accessible name, without the shortcut mark:
        // "&Education events" is read as "Education events".
        label->setBuddy(grid);
        layout->addWidget(label);
        layout->addWidget(grid);
        grid->setCols(5);
        grid->setHeaders({QStringLiteral("Date"), QStringLiteral("VIEN"), QStringLiteral("Topic"),
                          QStringLiteral("VPED IEN"), QStringLiteral("Given")});
        // Columns leave the table in two ways, hidden or with no width. Of grid columns 0 to 4,
        // columns 0, 2 and 4 remain, and the table counts them as 0, 1 and 2.
        grid->setColHidden(1, true);
        grid->setColWidth(3, 0);
        grid->setColDataType(4, DataType::Boolean);
        grid->addRow({QStringLiteral("01/02/2024"), QStringLiteral("456"), QStringLiteral("Diabetes"), QStringLiteral("11"), QStringLiteral("1")});
        grid->addRow({QStringLiteral("03/04/2020"), QStringLiteral("300"), QStringLiteral("Exercise"), QStringLiteral("12"), QStringLiteral("0")});
        grid->addRow({QStringLiteral("01/02/2024"), QStringLiteral("456"), QStringLiteral("Diet"), QStringLiteral("13"), QStringLiteral("0")});
        // Grid rows 1 and 3 are table rows 0 and 2, since the grid counts the header row.
        grid->setOpenVisitRow(1, true);
        grid->setOpenVisitRow(3, true);
        window->resize(600, 300);
        window->show();
        table = QAccessible::queryAccessibleInterface(grid);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // table without checking it again.
        ASSERT_TRUE(table);
        ASSERT_TRUE(table->tableInterface());
    }

    // Takes a table row, counted from 0 without the header, and returns the names of its cells in
    // the order shown.
    QStringList row(int tableRow) const
    {
        QStringList names;
        for (int c = 0; c < table->tableInterface()->columnCount(); ++c)
            names << table->tableInterface()->cellAt(tableRow, c)->text(QAccessible::Name);
        return names;
    }

    // The window owns the label and the grid as their Qt parent, so those two are plain pointers
    // and go when it goes.
    std::unique_ptr<QWidget> window;
    QLabel *label = nullptr;
    Grid *grid = nullptr;
    QAccessibleInterface *table = nullptr;
};

} // namespace

TEST_F(GridAccessible, ATableOfTheColumnsShownWithTheHeaderRowAsColumnHeaders)
{
    EXPECT_EQ(table->role(), QAccessible::Table);
    EXPECT_EQ(table->text(QAccessible::Name), QStringLiteral("Education events"));
    QAccessibleTableInterface *t = table->tableInterface();
    ASSERT_EQ(t->columnCount(), 3); // "VIEN" is hidden, "VPED IEN" has no width
    EXPECT_EQ(t->rowCount(), 3);
    // Three columns times four rows, the header row among them, make 12 children. The headers are
    // the first three.
    ASSERT_EQ(table->childCount(), 3 * 4);
    QStringList headers;
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface *header = table->child(i);
        EXPECT_EQ(header->role(), QAccessible::ColumnHeader);
        headers << header->text(QAccessible::Name);
    }
    EXPECT_EQ(headers, (QStringList{"Date", "Topic", "Given"}));
    EXPECT_EQ(t->columnDescription(1), QStringLiteral("Topic"));
    // Each cell is where its table says, under its column's header.
    for (int i = 0; i < table->childCount(); ++i) {
        QAccessibleInterface *child = table->child(i);
        ASSERT_TRUE(child);
        EXPECT_EQ(table->indexOfChild(child), i);
        EXPECT_EQ(child->parent(), table);
    }
    QAccessibleTableCellInterface *topic = t->cellAt(1, 1)->tableCellInterface();
    ASSERT_TRUE(topic);
    EXPECT_EQ(topic->rowIndex(), 1);
    EXPECT_EQ(topic->columnIndex(), 1);
    ASSERT_EQ(topic->columnHeaderCells().size(), 1);
    EXPECT_EQ(topic->columnHeaderCells().first()->text(QAccessible::Name), QStringLiteral("Topic"));
    EXPECT_EQ(zv::testkit::findAccessibilityProblems(window.get()).problems, QStringList());
}

TEST_F(GridAccessible, ARowOfTheOpenVisitSaysSoAfterItsFirstCellAndACheckCellIsNamedByItsColumn)
{
    EXPECT_EQ(row(0), (QStringList{"01/02/2024, open visit", "Diabetes", "Given"}));
    EXPECT_EQ(row(1), (QStringList{"03/04/2020", "Exercise", "Given"}));
    EXPECT_EQ(table->tableInterface()->rowDescription(0), QStringLiteral("open visit"));
    EXPECT_EQ(table->tableInterface()->rowDescription(1), QString());
    EXPECT_TRUE(grid->model()->index(2, 0).data(OpenVisitRole).toBool());
    EXPECT_FALSE(grid->model()->index(1, 0).data(OpenVisitRole).toBool());

    const QAccessible::State given = table->tableInterface()->cellAt(0, 2)->state();
    EXPECT_TRUE(given.checkable);
    EXPECT_TRUE(given.checked);
    EXPECT_FALSE(table->tableInterface()->cellAt(1, 2)->state().checked);

    // The mark goes with its row when the rows are sorted, and off when the row leaves the visit.
    grid->sort(2, SortOrder::StringAscending);
    // Sorted by topic the rows are Diabetes, Diet, Exercise, so the two marked rows now stand at
    // grid rows 1 and 2.
    EXPECT_EQ(row(0), (QStringList{"01/02/2024, open visit", "Diabetes", "Given"}));
    EXPECT_EQ(row(1), (QStringList{"01/02/2024, open visit", "Diet", "Given"}));
    grid->setOpenVisitRow(2, false);
    EXPECT_EQ(row(1).first(), QStringLiteral("01/02/2024"));
}

TEST_F(GridAccessible, AnUntitledCheckColumnIsReadByTheNameItIsGivenAndItsCellsByTheirRow)
{
    grid->setHeader(4, QString());
    EXPECT_EQ(zv::testkit::findAccessibilityProblems(window.get()).problems,
              QStringList{"Client [QWidget] > Table 'Education events' [zv::grid::Grid] > ColumnHeader: no name"})
        << "a header that shows nothing is unnamed";
    grid->setHeaderAccessibleName(4, QStringLiteral("Chosen"));
    EXPECT_EQ(table->child(2)->text(QAccessible::Name), QStringLiteral("Chosen"));
    EXPECT_EQ(grid->header(4), QString()); // as shown
    // With no header text shown, the check cell takes the name of its row's first cell,
    // "03/04/2020". The name given to the header is not used for the cells.
    EXPECT_EQ(row(1), (QStringList{"03/04/2020", "Exercise", "03/04/2020"}));
    EXPECT_EQ(zv::testkit::findAccessibilityProblems(window.get()).problems, QStringList());
}

TEST_F(GridAccessible, HiddenRowsAndColumnsShownAgainComeAndGoFromTheTable)
{
    // Grid row 2, Exercise, leaves the table, so table row 1 is now grid row 3, Diet.
    grid->setRowHidden(2, true);
    EXPECT_EQ(table->tableInterface()->rowCount(), 2);
    EXPECT_EQ(row(1).at(1), QStringLiteral("Diet"));
    // The table goes from 3 columns to 4, not 5: "VPED IEN" still has no width.
    grid->setColHidden(1, false);
    EXPECT_EQ(table->tableInterface()->columnCount(), 4);
    EXPECT_EQ(table->child(1)->text(QAccessible::Name), QStringLiteral("VIEN"));
    EXPECT_EQ(row(1), (QStringList{"01/02/2024, open visit", "456", "Diet", "Given"}));
    for (int i = 0; i < table->childCount(); ++i)
        EXPECT_EQ(table->indexOfChild(table->child(i)), i);
}

TEST_F(GridAccessible, TheFocusIsOnTheCurrentCellCountedAsShown)
{
    window->activateWindow();
    grid->setFocus();
    ASSERT_TRUE(zv::testkit::waitFor([&] { return grid->hasFocus(); }));
    // Row 2 and column 2 of the grid are the Exercise cell, which the table has at row 1, column
    // 1.
    grid->setRow(2);
    grid->setCol(2);
    // With the hidden columns counted, the cell found would be another or none.
    QAccessibleInterface *focused = table->focusChild();
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->text(QAccessible::Name), QStringLiteral("Exercise"));
    EXPECT_EQ(table->indexOfChild(focused), zv::grid::accessibleChildIndex(*grid, grid->currentIndex()));

    // A selectRow from the screen reader chooses the row as a click does.
    EXPECT_TRUE(table->tableInterface()->selectRow(2));
    // Table row 2 is grid row 3, one more for the header.
    EXPECT_EQ(grid->row(), 3);
    EXPECT_EQ(table->tableInterface()->selectedRows(), QList<int>{2});
}
