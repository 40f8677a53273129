/*
 * Checks the order of the problem list by sorting small lists with the sort key and its
 * comparison. A helper sorts the items and returns each as id/priority/modified text, so that a
 * whole order is compared in one step. Descending order is expected to be the exact reverse of
 * ascending. The last test reads the parts of a key directly, which tells a misread ID from a
 * wrong comparison.
 */
#include "Objects/tavProblem/ProblemOrder.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace KepTavProblem;

namespace {

struct Item
{
    QString id;
    QString priority;
    QString modified;
};

QStringList sorted(std::vector<Item> items, bool byPriority, bool ascending)
{
    std::vector<ProblemSortKey> keys;
    for (const Item &i : items)
        keys.emplace_back(i.id, i.priority, i.modified);
    std::vector<int> order(items.size());
    // Positions are sorted instead of the items, so that keys and items stay lined up under the
    // same index.
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // Items that compare equal keep their input order in both directions, so a tie would break the
    // exact-reverse checks below. That is why even the A-20 rows with no date and with "soon" have
    // to compare as different.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return CompareProblemKeys(keys[size_t(a)], keys[size_t(b)], byPriority, ascending) < 0;
    });
    QStringList out;
    for (int i : order)
        out << items[size_t(i)].id + QLatin1Char('/') + items[size_t(i)].priority + QLatin1Char('/') + items[size_t(i)].modified;
    return out;
}

} // namespace

// The number part is compared as a number: B-9 comes before B-10, which plain text order would
// turn round. Ignoring case puts b-3 between A-20 and B-4.
TEST(ProblemOrder, ByIdPrefixWithoutCaseThenNumberThenModified)
{
    const std::vector<Item> items = {
        {QStringLiteral("B-10"), {}, QStringLiteral("01/01/2026")},
        {QStringLiteral("B-9"), {}, QStringLiteral("01/01/2026")},
        {QStringLiteral("B-4"), {}, QStringLiteral("01/01/2026")},
        {QStringLiteral("b-3"), {}, QStringLiteral("01/01/2026")},
        {QStringLiteral("A-20"), {}, QStringLiteral("02/03/2026")},
        {QStringLiteral("A-20"), {}, QString()},          // no date comes first
        {QStringLiteral("A-20"), {}, QStringLiteral("soon")}, // a text that is no date too
        {QStringLiteral("7"), {}, QString()},             // no prefix: sorts before every prefix
    };
    const QStringList up = sorted(items, false, true);
    EXPECT_EQ(up, QStringList({"7//", "A-20//", "A-20//soon", "A-20//02/03/2026", "b-3//01/01/2026", "B-4//01/01/2026",
                               "B-9//01/01/2026", "B-10//01/01/2026"}));
    QStringList reversed = up;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(sorted(items, false, false), reversed);
}

// A missing or unreadable priority counts as 999 and so lands after 5. Within one priority the ID
// decides: B-4 before B-6 at 1, and B-0, B-1, B-3 at 999.
TEST(ProblemOrder, ByPriorityOneToFiveThenNoneThenId)
{
    const std::vector<Item> items = {
        {QStringLiteral("B-1"), {}, {}},
        {QStringLiteral("B-2"), QStringLiteral("5"), {}},
        {QStringLiteral("B-3"), QStringLiteral("x"), {}}, // not a number: as none (999)
        {QStringLiteral("B-4"), QStringLiteral("1"), {}},
        {QStringLiteral("B-5"), QStringLiteral("3"), {}},
        {QStringLiteral("B-6"), QStringLiteral("1"), {}},
        {QStringLiteral("B-0"), {}, {}},
    };
    const QStringList up = sorted(items, true, true);
    EXPECT_EQ(up, QStringList({"B-4/1/", "B-6/1/", "B-5/3/", "B-2/5/", "B-0//", "B-1//", "B-3/x/"}));
    QStringList reversed = up;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(sorted(items, true, false), reversed);
}

TEST(ProblemOrder, KeyReadsIdParts)
{
    const ProblemSortKey plain(u"12", u"", u"");
    EXPECT_TRUE(plain.prefix().isEmpty());
    EXPECT_EQ(plain.number(), 12);
    const ProblemSortKey dashOnly(u"ABC-", u"2", u"");
    EXPECT_TRUE(dashOnly.prefix().isEmpty()); // nothing after "-": the whole ID is the number
    EXPECT_EQ(dashOnly.priority(), 2);
    // The number keeps its decimals, and a priority of only a blank reads as none, 999.
    const ProblemSortKey full(u"SITE-12.5", u" ", u"");
    EXPECT_EQ(full.prefix(), QStringLiteral("SITE"));
    EXPECT_EQ(full.number(), 12.5);
    EXPECT_EQ(full.priority(), 999);
}
