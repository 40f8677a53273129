/*
 * Checks a grid that hides columns named in a comma-separated list and fits row heights to wrapped
 * text. The hiding tests compare the list read back with each column's hidden state and width. The
 * height tests set text, force a rendering with grab() and only then read the heights. Column
 * widths come in two units: colWidth and setColWidth use twips, Qt's own columnWidth uses pixels.
 */
#include "controls/grids/TzvWrapGrid.h"

#include <QFontMetrics>
#include <QHeaderView>

#include <gtest/gtest.h>

using namespace zv;

TEST(TzvWrapGrid, HiddenColsTakesOnlyColumnIndexes)
{
    // The list is read back sorted, without duplicates, non-numbers or indexes outside the grid:
    // with 4 columns, "-1,4, 2" leaves 2, the blank being ignored.
    struct Case
    {
        const char *text;
        int columns;
        const char *readBack;
    } cases[] = {
        {"1,x,300", 4, "1"},
        {"3,0,3", 4, "0,3"},
        {"", 4, ""},
        {"-1,4, 2", 4, "2"},
        {"256,255,12", 300, "12,255"}, // above 255 never hidden
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TzvWrapGrid grid;
        grid.setCols(c.columns);
        grid.SetHiddenCols(QString::fromLatin1(c.text));
        EXPECT_EQ(grid.HiddenCols(), QString::fromLatin1(c.readBack));
        for (int col = 0; col < c.columns; ++col) {
            // Splitting first compares whole numbers, so column 1 does not match inside "12".
            const bool hidden = grid.HiddenCols().split(u',').contains(QString::number(col));
            EXPECT_EQ(grid.colHidden(col), hidden) << col;
            EXPECT_EQ(grid.colWidth(col) == 0, hidden) << col;
        }
    }
}

TEST(TzvWrapGrid, AColumnShownAgainHasTheDefaultWidth)
{
    TzvWrapGrid grid;
    grid.setCols(3);
    const int standard = grid.colWidth(1);
    // A width other than the default shows that hiding forgets it: the column returns with the
    // standard width, not three times that.
    grid.setColWidth(1, standard * 3);
    grid.SetHiddenCols(QStringLiteral("1"));
    EXPECT_EQ(grid.columnWidth(1), 0);
    grid.SetHiddenCols(QString());
    EXPECT_FALSE(grid.colHidden(1));
    EXPECT_EQ(grid.colWidth(1), standard);
    EXPECT_EQ(grid.columnWidth(1), grid.horizontalHeader()->defaultSectionSize());
}

TEST(TzvWrapGrid, RowsGrowToTheirWrappedTextAndShrinkBack)
{
    TzvWrapGrid grid;
    grid.setCols(3);
    grid.setRows(3);
    const QString words = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta");
    const QFontMetrics metrics(grid.font());
    // Wide enough for a few words a line: the text needs three lines or more.
    grid.setColWidth(1, grid.pixelsToTwips(metrics.horizontalAdvance(QStringLiteral("alpha beta gamma")) + 12));
    grid.setTextMatrix(1, 1, words);
    grid.setTextMatrix(2, 1, QStringLiteral("one"));
    grid.resize(400, 300);
    grid.grab();
    const int standard = grid.verticalHeader()->defaultSectionSize();
    // Text row 1 is view row 0, because the text rows count the header row as row 0.
    EXPECT_GE(grid.rowHeight(0), 3 * metrics.lineSpacing());
    EXPECT_EQ(grid.rowHeight(1), standard);

    grid.setTextMatrix(1, 1, QStringLiteral("short"));
    grid.grab();
    EXPECT_EQ(grid.rowHeight(0), standard);
}

TEST(TzvWrapGrid, TextInAHiddenColumnDoesNotGrowItsRow)
{
    TzvWrapGrid grid;
    grid.setCols(2);
    grid.setRows(2);
    grid.setTextMatrix(1, 0, QStringLiteral("a text long enough to wrap over many lines at any narrow width"));
    grid.SetHiddenCols(QStringLiteral("0"));
    grid.resize(300, 200);
    grid.grab();
    EXPECT_EQ(grid.rowHeight(0), grid.verticalHeader()->defaultSectionSize());
}
