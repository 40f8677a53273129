/*
 * Checks that a header can be made to draw its sort arrow pointing up for ascending order without
 * changing the order it reports or the look of other widgets. Each test builds a small shown tree,
 * sets the sort indicator and reads the arrow back through shownSortArrow.
 */
#include "platform/grid/SortArrow.h"

#include "testkit/SortArrow.h"

#include <QApplication>
#include <QProxyStyle>
#include <QTreeWidget>

#include <gtest/gtest.h>

using zv::testkit::ShownArrow;
using zv::testkit::shownSortArrow;

namespace {

// A two-column tree, shown on construction, whose header gets the turned arrow only if pointed is
// true; the plain variant serves for comparison.
struct SortedTree
{
    explicit SortedTree(bool pointed)
    {
        tree.setColumnCount(2);
        tree.setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Date")});
        if (pointed)
            zv::grid::pointSortArrowUpForAscending(tree.header());
        // Without this the header draws no arrow that a test could read.
        tree.header()->setSortIndicatorShown(true);
        tree.resize(300, 120);
        tree.show();
    }
    QTreeWidget tree;
};

} // namespace

TEST(SortArrow, PointsUpForAscendingAndDownForDescending)
{
    SortedTree sorted(true);
    const struct
    {
        const char *name;
        int column;
        Qt::SortOrder order;
        ShownArrow arrow;
    } rows[] = {
        {"ascending", 1, Qt::AscendingOrder, ShownArrow::Up},
        {"descending: newest first", 1, Qt::DescendingOrder, ShownArrow::Down},
        {"another column", 0, Qt::AscendingOrder, ShownArrow::Up},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // One tree serves all rows, so the arrow must also follow a change of order or column on a
        // header already in use.
        sorted.tree.header()->setSortIndicator(row.column, row.order);
        EXPECT_EQ(shownSortArrow(sorted.tree.header()), row.arrow);
        EXPECT_EQ(sorted.tree.header()->sortIndicatorOrder(), row.order); // only the drawing changes
    }
}

TEST(SortArrow, LeavesEveryOtherWidgetToTheApplicationsStyle)
{
    SortedTree pointed(true);
    zv::grid::pointSortArrowUpForAscending(pointed.tree.header()); // twice changes nothing more
    SortedTree plain(false);
    pointed.tree.header()->setSortIndicator(1, Qt::DescendingOrder);
    plain.tree.header()->setSortIndicator(1, Qt::DescendingOrder);
    EXPECT_EQ(shownSortArrow(pointed.tree.header()), ShownArrow::Down);
    // For the same descending order the untouched header shows the opposite arrow, which proves
    // that the change stays with one header.
    EXPECT_EQ(shownSortArrow(plain.tree.header()), ShownArrow::Up);
    EXPECT_EQ(plain.tree.header()->style(), QApplication::style());
    // The pointed header draws in the application's kind of style, only its arrow turned.
    const auto *proxy = qobject_cast<QProxyStyle *>(pointed.tree.header()->style());
    ASSERT_NE(proxy, nullptr);
    const QStyle *application = QApplication::style();
    // The application's style may itself be wrapped in proxies. The loop steps down to the
    // innermost real style, so that the names compared below belong to the same layer.
    while (const auto *adjusted = qobject_cast<const QProxyStyle *>(application))
        application = adjusted->baseStyle();
    EXPECT_FALSE(application->name().isEmpty());
    EXPECT_EQ(proxy->baseStyle()->name(), application->name());
}
