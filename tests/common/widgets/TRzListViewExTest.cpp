/*
 * Checks how TRzListViewEx sorts its rows when a column is clicked. Each column has a sort type
 * that selects the comparison; clicking the same column again reverses the direction, and another
 * column starts ascending. The tests click through ColClick or the header's signal, then read the
 * texts back in display order.
 */
#include "common/widgets/TRzListViewEx.h"

#include <QHeaderView>

#include <gtest/gtest.h>

using namespace zv;

namespace {

QStringList column(const TRzListViewEx &view, int col)
{
    QStringList out;
    for (int i = 0; i < view.topLevelItemCount(); ++i)
        out << view.topLevelItem(i)->text(col);
    return out;
}

// Column 0 holds a label, column 1 the texts under test.
void fill(TRzListViewEx &view, const QStringList &texts)
{
    view.clear();
    view.setColumnCount(2);
    for (int i = 0; i < texts.size(); ++i) {
        // Creating the item with the view as parent appends it, so the rows start in the order of
        // the texts and the view owns them.
        auto *item = new QTreeWidgetItem(&view);
        item->setText(0, QString::number(i));
        item->setText(1, texts.at(i));
    }
}

} // namespace

TEST(TRzListViewEx, SortsEachColumnByItsSortType)
{
    // Values of the column's kind sort after texts that are not of that kind.
    struct Row
    {
        const char *name;
        TSortType type;
        QStringList texts;
        // The expected orders differ from plain text order where it matters: as text \"10\" would
        // come before \"9\", and \"02-Jan-2021\" before \"15-Mar-2020\".
        QStringList ascending;
    } rows[] = {
        {"numeric", cstNumeric, {"10", "9", "abc"}, {"abc", "9", "10"}},
        {"numeric texts compare as text", cstNumeric, {"b", "A", "2"}, {"A", "b", "2"}},
        {"date", cstDate, {"02-Jan-2021", "", "15-Mar-2020"}, {"", "15-Mar-2020", "02-Jan-2021"}},
        {"text ignores case", cstText, {"beta", "Alpha", "alpha2"}, {"Alpha", "alpha2", "beta"}},
        {"auto", cstAuto, {"10", "", "9"}, {"", "9", "10"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TRzListViewEx view;
        fill(view, row.texts);
        view.SetColumnSortType(1, row.type);
        view.ColClick(1);
        EXPECT_EQ(column(view, 1), row.ascending);
        view.ColClick(1);
        // An exact reverse is a valid expectation because no two texts within a row of the table
        // compare equal.
        QStringList descending = row.ascending;
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(column(view, 1), descending);
    }
}

TEST(TRzListViewEx, HeaderClicksAlternateAndAnotherColumnStartsAscending)
{
    TRzListViewEx view;
    fill(view, {"b", "c", "a"});
    view.show();
    const Qt::SortOrder expected[] = {Qt::AscendingOrder, Qt::DescendingOrder, Qt::AscendingOrder};
    for (Qt::SortOrder order : expected) {
        // Emitting the header's signal takes the same route as a user's click, so this also covers
        // the connection to the view.
        Q_EMIT view.header()->sectionClicked(1);
        EXPECT_EQ(view.SortColumn(), 1);
        EXPECT_EQ(view.SortDirection(), order);
        EXPECT_EQ(view.header()->sortIndicatorSection(), 1);
        EXPECT_EQ(view.header()->sortIndicatorOrder(), order);
    }
    EXPECT_EQ(column(view, 1), QStringList({"a", "b", "c"}));

    // Column 1 is left descending on purpose: column 0 must start ascending and not carry that
    // direction over.
    view.ColClick(1); // descending now
    view.ColClick(0);
    EXPECT_EQ(view.SortColumn(), 0);
    EXPECT_EQ(view.SortDirection(), Qt::AscendingOrder);
}

TEST(TRzListViewEx, NoneSortTypeTurnsSortingOffAndKeepsTheOrder)
{
    TRzListViewEx view;
    fill(view, {"b", "c", "a"});
    view.SetColumnSortType(1, cstNone);
    view.ColClick(1);
    // -1 means that no column is sorted.
    EXPECT_EQ(view.SortColumn(), -1);
    EXPECT_FALSE(view.header()->isSortIndicatorShown());
    EXPECT_EQ(column(view, 1), QStringList({"b", "c", "a"}));
}

TEST(TRzListViewEx, CustomCompareGetsTheSortColumnAndDescendingNegatesIt)
{
    TRzListViewEx view;
    fill(view, {"xx", "x", "xxx"});
    view.SetColumnSortType(1, cstCustom);
    // -2 is neither a column nor the -1 for no sorting, so an unchanged value would show that the
    // handler never ran.
    int seenColumn = -2;
    view.OnCustomCompare = [&](TRzListViewEx *sender, QTreeWidgetItem *a, QTreeWidgetItem *b, int data, int &compare) {
        EXPECT_EQ(sender, &view);
        seenColumn = data;
        // The handler gives only the ascending result, shorter text first; the view negates it for
        // descending.
        compare = int(a->text(data).size() - b->text(data).size());
    };
    view.ColClick(1);
    EXPECT_EQ(seenColumn, 1);
    EXPECT_EQ(column(view, 1), QStringList({"x", "xx", "xxx"}));
    view.ColClick(1);
    EXPECT_EQ(column(view, 1), QStringList({"xxx", "xx", "x"}));

    // Without a handler every pair counts as equal.
    view.OnCustomCompare = nullptr;
    // This click makes the order ascending again, yet the rows stay as they were, so equal items
    // must keep their relative order.
    view.ColClick(1);
    EXPECT_EQ(column(view, 1), QStringList({"xxx", "xx", "x"}));
}

TEST(TRzListViewEx, MissingTextCountsAsEmptyAndAnOutOfRangeColumnComparesEqual)
{
    TRzListViewEx view;
    view.setColumnCount(3);
    auto *full = new QTreeWidgetItem(&view, QStringList({"a", "x", "2"}));
    // This item has text only in column 0. Its missing third text is read as empty, which is not a
    // number and so sorts before \"2\".
    auto *shortItem = new QTreeWidgetItem(&view, QStringList({"b"}));
    view.SetColumnSortType(2, cstNumeric);
    view.ColClick(2);
    EXPECT_EQ(view.topLevelItem(0), shortItem);
    EXPECT_EQ(view.topLevelItem(1), full);

    // The view has three columns, so 7 is out of range. DoCompare uses the current sort column and
    // must answer 0 without reading past the texts.
    view.ColClick(7);
    EXPECT_EQ(view.DoCompare(full, shortItem), 0);
}
