#pragma once

#include "controls/grids/TGridColumn.h"
#include "controls/zvControlsExport.h"

#include <memory>
#include <vector>

namespace zv {

class TzvListGrid;

// The columns of a list grid, in display order; adding or removing one adds or removes
// that cell in every row.
class ZV_CONTROLS_EXPORT TGridColumns
{
public:
    explicit TGridColumns(TzvListGrid *grid);
    ~TGridColumns();
    TGridColumns(const TGridColumns &) = delete;
    TGridColumns &operator=(const TGridColumns &) = delete;

    TzvListGrid *Grid() const { return m_grid; }
    int Count() const { return int(m_items.size()); }
    // Raises "List index out of bounds (n)" for a column that does not exist.
    TGridColumn *Items(int index) const;
    TGridColumn *operator[](int index) const { return Items(index); }
    int IndexOf(const TGridColumn *column) const;

    TGridColumn *Add();
    TGridColumn *Insert(int index);
    void Delete(int index);
    void Clear();

    // The header's measured height.
    int HeaderHeight() const { return m_headerHeight; }
    void SetHeaderHeight(int height) { m_headerHeight = height; }

private:
    TzvListGrid *m_grid;
    std::vector<std::unique_ptr<TGridColumn>> m_items;
    int m_headerHeight = 0;
};

} // namespace zv
