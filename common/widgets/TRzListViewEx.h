#pragma once

#include "common/zvCommonExport.h"

#include <QHash>
#include <QTreeWidget>

#include <functional>

namespace zv {

// How a column's texts compare when the user sorts by it.
enum TSortType { cstAuto, cstNone, cstText, cstNumeric, cstDate, cstCustom };

// A list view whose columns carry a sort type: a header click sorts by that column, a
// second click on the same column reverses the order.
class ZV_COMMON_EXPORT TRzListViewEx : public QTreeWidget
{
    Q_OBJECT

public:
    // Sender, the two items, the sort column; sets compare to negative, 0 or positive.
    using TCustomCompare = std::function<void(TRzListViewEx *sender, QTreeWidgetItem *item1,
                                              QTreeWidgetItem *item2, int data, int &compare)>;

    explicit TRzListViewEx(QWidget *parent = nullptr);

    // Columns keep cstAuto until given another type.
    TSortType ColumnSortType(int column) const { return m_sortTypes.value(column, cstAuto); }
    void SetColumnSortType(int column, TSortType type) { m_sortTypes.insert(column, type); }

    // The header sort column (-1 for none) and direction.
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortDirection() const { return m_sortDirection; }

    // The last column takes the width left over.
    bool FillLastColumn() const;
    void SetFillLastColumn(bool fill);

    TCustomCompare OnCustomCompare;

    // The header click: same column reverses, another sorts ascending; then all items sort.
    void ColClick(int column);
    // Negative, 0 or positive for two items under the current sort column and direction.
    int DoCompare(QTreeWidgetItem *item1, QTreeWidgetItem *item2);

private:
    void sortItemsNow();
    void showSortIndicator();

    QHash<int, TSortType> m_sortTypes;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortDirection = Qt::AscendingOrder;
};

} // namespace zv
