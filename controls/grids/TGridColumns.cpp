/*
 * Keeps the column list and its grid in step: the list changes first and the grid is told
 * afterwards, so ColumnAdded and ColumnRemoved already see the new count.
 */
#include "controls/grids/TGridColumns.h"

#include "controls/grids/TzvListGrid.h"
#include "platform/Error.h"

namespace zv {

TGridColumns::TGridColumns(TzvListGrid *grid)
    : m_grid(grid)
{
}

TGridColumns::~TGridColumns() = default;

TGridColumn *TGridColumns::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw Error(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_items[size_t(index)].get();
}

int TGridColumns::IndexOf(const TGridColumn *column) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_items[size_t(i)].get() == column)
            return i;
    }
    return -1;
}

TGridColumn *TGridColumns::Add()
{
    return Insert(Count());
}

TGridColumn *TGridColumns::Insert(int index)
{
    // Count() itself is accepted and appends, which is what Add relies on.
    if (index < 0 || index > Count())
        throw Error(QStringLiteral("List index out of bounds (%1)").arg(index));
    m_items.insert(m_items.begin() + index, std::make_unique<TGridColumn>(this));
    m_grid->ColumnAdded(index);
    return m_items[size_t(index)].get();
}

void TGridColumns::Delete(int index)
{
    // Called only for its range check, which throws before anything is erased.
    Items(index);
    m_items.erase(m_items.begin() + index);
    m_grid->ColumnRemoved(index);
}

void TGridColumns::Clear()
{
    // Deleting from the end leaves the indexes of the remaining columns unchanged.
    while (Count() > 0)
        Delete(Count() - 1);
}

} // namespace zv
