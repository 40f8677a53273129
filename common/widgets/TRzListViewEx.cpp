/*
 * Sorts the top-level items of a tree widget when a column header is clicked. ColClick picks the
 * column and direction, then sortItemsNow takes the items out, orders them through DoCompare, puts
 * them back and updates the header arrow. The sort column is shared state: DoCompare reads it for
 * each pair and can reset it in the middle of a sort.
 */
#include "common/widgets/TRzListViewEx.h"

#include "common/mstrings/Compare.h"
#include "common/dates/DateFunctions.h"

#include <QHeaderView>

#include <algorithm>

namespace zv {
namespace {

int sign(double d)
{
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

// Values of the column's kind come after texts that are not; two texts compare as text.
template <class Value, class Parse>
int compareTyped(const QString &a, const QString &b, Parse parse)
{
    Value va{}, vb{};
    const bool isA = parse(a, va);
    const bool isB = parse(b, vb);
    if (isA && isB)
        return va < vb ? -1 : (vb < va ? 1 : 0);
    if (isA)
        return 1;
    if (isB)
        return -1;
    // Texts that differ only in case compare as equal and so keep their order.
    return sign(QString::localeAwareCompare(a.toLower(), b.toLower()));
}

} // namespace

TRzListViewEx::TRzListViewEx(QWidget *parent)
    : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    // The widget's own sorting would reorder the items as they are added back.
    setSortingEnabled(false);
    setAllColumnsShowFocus(true);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sectionClicked, this, &TRzListViewEx::ColClick);
}

bool TRzListViewEx::FillLastColumn() const
{
    return header()->stretchLastSection();
}

void TRzListViewEx::SetFillLastColumn(bool fill)
{
    header()->setStretchLastSection(fill);
}

void TRzListViewEx::ColClick(int column)
{
    if (column == m_sortColumn) {
        m_sortDirection = m_sortDirection == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        m_sortDirection = Qt::AscendingOrder;
        m_sortColumn = column;
    }
    sortItemsNow();
}

int TRzListViewEx::DoCompare(QTreeWidgetItem *item1, QTreeWidgetItem *item2)
{
    // The column is -1 before sorting is chosen or once a cstNone column has been met, and may lie
    // past the end if columns were removed; items then count as equal.
    if (m_sortColumn < 0 || m_sortColumn >= columnCount())
        return 0;
    int result = 0;
    const TSortType type = ColumnSortType(m_sortColumn);
    if (type == cstCustom) {
        // Without a handler the result stays 0 and the order is kept. A handler answers for
        // ascending order, as the sign is turned below.
        if (OnCustomCompare)
            OnCustomCompare(this, item1, item2, m_sortColumn, result);
    } else {
        // An item without a text in the column counts as empty.
        const QString a = item1->text(m_sortColumn);
        const QString b = item2->text(m_sortColumn);
        switch (type) {
        case cstAuto:
            result = SmartCompare(a, b);
            break;
        case cstNone:
            // Sorting is off from here on; the rest of this sort leaves the order alone.
            m_sortColumn = -1;
            return 0;
        case cstText:
            result = sign(QString::localeAwareCompare(a.toLower(), b.toLower()));
            break;
        case cstNumeric:
            result = compareTyped<long double>(a, b, [](const QString &t, long double &v) { return IsNumber(t, v); });
            break;
        case cstDate:
            result = compareTyped<double>(a, b, [](const QString &t, double &v) {
                TDateTime d;
                if (!IsDate(t, d))
                    return false;
                v = d.linearDays();
                return true;
            });
            break;
        case cstCustom:
            break;
        }
    }
    // Negating leaves 0 as it is, so equal items keep their order in both directions. Numeric 3
    // against 10 gives -1 ascending and 1 descending.
    return m_sortDirection == Qt::DescendingOrder ? -result : result;
}

void TRzListViewEx::sortItemsNow()
{
    QList<QTreeWidgetItem *> items;
    items.reserve(topLevelItemCount());
    // Taking the items out changes the current item, so it is noted first and set again at the
    // end.
    QTreeWidgetItem *current = currentItem();
    while (topLevelItemCount() > 0)
        items << takeTopLevelItem(0);
    // A stable merge sort tolerates the custom and mixed comparisons that are not strict orders.
    std::stable_sort(items.begin(), items.end(),
                     [this](QTreeWidgetItem *a, QTreeWidgetItem *b) { return DoCompare(a, b) < 0; });
    addTopLevelItems(items);
    if (current)
        setCurrentItem(current);
    // This has to follow the sort, since DoCompare may have set the column to -1, which hides the
    // arrow.
    showSortIndicator();
}

void TRzListViewEx::showSortIndicator()
{
    header()->setSortIndicatorShown(m_sortColumn >= 0);
    if (m_sortColumn >= 0)
        header()->setSortIndicator(m_sortColumn, m_sortDirection);
}

} // namespace zv
