/*
 * Checks that a column of the list view keeps its width within its limits, whether the width comes
 * from a direct call, a resized header section or a limit set afterwards.
 */
#include "controls/listviews/TzvListView.h"

#include <QHeaderView>

#include <gtest/gtest.h>

using namespace zv;

TEST(TzvListView, ColumnsStayWithinTheirLimits)
{
    TzvListView view;
    view.setColumnCount(3);
    view.SetColumnMinWidth(0, 50);
    view.SetColumnMaxWidth(1, 120);
    view.SetColumnMinWidth(1, 20);

    const struct
    {
        int column, wish, width;
    } rows[] = {
        {0, 30, 50},   // raised to the minimum
        {0, 400, 400}, // no maximum
        {1, 300, 120}, // lowered to the maximum
        {1, 10, 20},
        {1, 80, 80},
        {2, 3, 3},     // no limits
        {2, 900, 900},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.column << " " << row.wish);
        view.setColumnWidth(row.column, row.wish);
        EXPECT_EQ(view.columnWidth(row.column), row.width);
        // Row one asks the header for 30 while the column stands at 50, so the limit has to act on
        // section resizes too.
        view.header()->resizeSection(row.column, row.wish); // a drag of the column edge
        EXPECT_EQ(view.columnWidth(row.column), row.width);
    }
}

TEST(TzvListView, ANewLimitAppliesToTheCurrentWidthAndAutomaticWidthsStayFreeWithout)
{
    TzvListView view;
    view.setColumnCount(2);
    view.setColumnWidth(0, 30);
    view.SetColumnMinWidth(0, 50);
    EXPECT_EQ(view.columnWidth(0), 50);
    // A minimum of 0 lifts the limit, so 30 holds again.
    view.SetColumnMinWidth(0, 0);
    view.setColumnWidth(0, 30);
    EXPECT_EQ(view.columnWidth(0), 30);

    auto *item = new QTreeWidgetItem(&view);
    item->setText(1, QStringLiteral("x"));
    view.resizeColumnToContents(1);
    const int automatic = view.columnWidth(1);
    // Derived from the measured width, so it exceeds that width with whatever font is in use.
    view.SetColumnMinWidth(1, automatic + 40);
    EXPECT_EQ(view.columnWidth(1), automatic + 40);
}
