/*
 * Checks that one table of GridColumn entries configures a whole Grid: column count, titles,
 * widths, alignments, the date type and hidden flags. Each test passes an array to
 * SetUpGridColumns and reads the outcome back from the grid. The second does so twice on one grid,
 * so that data rows and hidden flags from the first setup would show if they survived.
 */
#include "Objects/shared/control/GridColumn.h"

#include "platform/grid/Grid.h"

#include <gtest/gtest.h>

using modShared::GridColumn;
using zv::grid::DataType;

TEST(GridColumn, SetsTheGridUpFromTheTable)
{
    zv::grid::Grid grid;
    grid.setCols(1);
    // Read before the setup because the third entry names no width: column 2 must come out at
    // whatever width the grid gives by itself.
    const int defaultWidth = grid.colWidth(0);
    const GridColumn columns[] = {
        {.title = QStringLiteral("Visit Date"), .width = 1000, .date = true},
        {.title = QStringLiteral("Topic"), .width = 4000, .alignment = Qt::AlignLeft | Qt::AlignTop},
        {.title = QStringLiteral("Length"), .alignment = Qt::AlignCenter},
        {.title = QStringLiteral("IEN"), .hidden = true},
    };

    modShared::SetUpGridColumns(grid, columns);

    EXPECT_EQ(grid.cols(), 4);
    // The one row is the title row, so a grid just set up holds no data.
    EXPECT_EQ(grid.rows(), 1);
    EXPECT_EQ(grid.fixedCols(), 0);
    EXPECT_TRUE(grid.isHeaderSort());
    EXPECT_EQ(grid.header(0), QStringLiteral("Visit Date"));
    EXPECT_EQ(grid.header(3), QStringLiteral("IEN"));
    EXPECT_EQ(grid.colWidth(0), 1000);
    EXPECT_EQ(grid.colWidth(1), 4000);
    EXPECT_EQ(grid.colWidth(2), defaultWidth);
    EXPECT_EQ(grid.colAlignment(1), Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(grid.colAlignment(2), Qt::AlignCenter);
    EXPECT_EQ(grid.colDataType(0), DataType::Date);
    EXPECT_NE(grid.colDataType(1), DataType::Date);
    EXPECT_FALSE(grid.colHidden(0));
    EXPECT_TRUE(grid.colHidden(3));
}

TEST(GridColumn, SettingUpAgainEmptiesTheGridAndShowsWhatWasHidden)
{
    zv::grid::Grid grid;
    const GridColumn first[] = {{.title = QStringLiteral("A"), .hidden = true}, {.title = QStringLiteral("B")}};
    modShared::SetUpGridColumns(grid, first);
    grid.addRow({QStringLiteral("1"), QStringLiteral("2")});
    grid.addRow({QStringLiteral("3"), QStringLiteral("4")});

    const GridColumn again[] = {{.title = QStringLiteral("A")}, {.title = QStringLiteral("B")}, {.title = QStringLiteral("C")}};
    modShared::SetUpGridColumns(grid, again);

    EXPECT_EQ(grid.rows(), 1);
    EXPECT_EQ(grid.cols(), 3);
    EXPECT_FALSE(grid.colHidden(0));
    EXPECT_EQ(grid.header(2), QStringLiteral("C"));
}
