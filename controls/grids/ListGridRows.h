#pragma once

#include "controls/grids/TRow.h"
#include "controls/zvControlsExport.h"

#include <QFont>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace zv {

// The rows of a list grid without its window: the TRow objects in display order, their
// selection (count and anchor), the click rules that change it and the sort.
class ZV_CONTROLS_EXPORT ListGridRows
{
public:
    // Negative, 0 or positive for the rows at index1 and index2.
    using Compare = std::function<int(int index1, int index2)>;

    ListGridRows();
    ~ListGridRows();
    ListGridRows(const ListGridRows &) = delete;
    ListGridRows &operator=(const ListGridRows &) = delete;

    // Told when a row's look changes and when rows need their heights measured again.
    void SetOnChanged(std::function<void()> handler) { m_onChanged = std::move(handler); }
    void SetOnNeedsMeasuring(std::function<void()> handler) { m_onNeedsMeasuring = std::move(handler); }

    int Count() const { return int(m_rows.size()); }
    // Raises "Bad value for RowCount." below 0; removes from the end or adds empty rows.
    void SetCount(int count);
    int Add();
    void Insert(int row);
    void Delete(int row);
    void Clear();
    // Raises "List index out of bounds (n)" for a row that does not exist.
    TRow *Row(int row) const;

    // Rows are padded to this many cells when fetched; columns come and go through these.
    int ColumnCount() const { return m_columnCount; }
    void SetColumnCount(int count) { m_columnCount = std::max(count, 0); }
    void InsertColumn(int col);
    void RemoveColumn(int col);

    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString &text);
    QVariant Object(int col, int row) const;
    void SetObject(int col, int row, const QVariant &object);
    QStringList Cells(int row) const;
    void SetCells(int row, const QStringList &cells);

    const QFont &GridFont() const { return m_font; }
    void SetGridFont(const QFont &font);

    // --- selection ---
    int SelCount() const { return m_selCount; }
    int Anchor() const { return m_anchor; }
    QList<int> SelectedRows() const;
    void ClearSelected();
    // A left click on a row: with multi and Shift and an anchor, the range from the anchor;
    // with multi and Ctrl, a toggle; otherwise only that row.
    void Click(int row, bool multiSelect, bool shift, bool ctrl);

    // --- sorting ---
    // Orders the rows by compare, given the indexes the rows have before the sort: they
    // stay in place until the order is known, so a compare may read cells by index.
    // A sort started from inside a compare does nothing.
    void Sort(const Compare &compare, bool descending);
    bool IsSorting() const { return m_sorting; }

    // Called by TRow.
    void SelectedChanged(bool selected);
    void RowChanged();
    void RowsNeedMeasuring();

private:
    void CheckIndex(int row) const;
    std::unique_ptr<TRow> NewRow();

    std::vector<std::unique_ptr<TRow>> m_rows;
    int m_columnCount = 0;
    int m_selCount = 0;
    int m_anchor = -1;
    bool m_sorting = false;
    QFont m_font;
    std::function<void()> m_onChanged;
    std::function<void()> m_onNeedsMeasuring;
};

} // namespace zv
