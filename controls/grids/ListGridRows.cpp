/*
 * Keeps the grid's rows in display order as owned objects, with the selection count and the anchor
 * index kept in step. Rows hold a pointer back to this list and report selection and look changes
 * to it, and it passes look changes and measuring requests on to two optional handlers. Operations
 * that add, remove or reorder rows must also correct the anchor, which is an index, not a pointer.
 * Rows may hold fewer cells than the column count, so readers allow for short rows.
 */
#include "controls/grids/ListGridRows.h"

#include "platform/Error.h"

#include <algorithm>
#include <numeric>

namespace zv {

ListGridRows::ListGridRows() = default;

ListGridRows::~ListGridRows()
{
    // Rows report their deselection to this list while it is still whole.
    m_onChanged = nullptr;
    m_onNeedsMeasuring = nullptr;
    m_rows.clear();
}

std::unique_ptr<TRow> ListGridRows::NewRow()
{
    auto row = std::make_unique<TRow>(this);
    row->Pad(m_columnCount);
    return row;
}

void ListGridRows::SetCount(int count)
{
    if (count < 0)
        throw Error(QStringLiteral("Bad value for RowCount."));
    if (count == Count())
        return;
    // Shrinking drops rows from the end, so only an anchor at or past the new count becomes
    // invalid; the others keep their index.
    while (Count() > count)
        m_rows.pop_back();
    m_rows.reserve(size_t(count));
    while (Count() < count)
        m_rows.push_back(NewRow());
    if (m_anchor >= count)
        m_anchor = -1;
    RowsNeedMeasuring();
}

int ListGridRows::Add()
{
    m_rows.push_back(NewRow());
    RowsNeedMeasuring();
    return Count() - 1;
}

void ListGridRows::Insert(int row)
{
    // Equal to Count() is allowed and appends.
    if (row < 0 || row > Count())
        throw Error(QStringLiteral("List index out of bounds (%1)").arg(row));
    m_rows.insert(m_rows.begin() + row, NewRow());
    // A row inserted at the anchor's own position pushes the anchor down too: anchor 2 with an
    // insert at 2 becomes 3, still the same row.
    if (m_anchor >= row)
        ++m_anchor;
    RowsNeedMeasuring();
}

void ListGridRows::Delete(int row)
{
    CheckIndex(row);
    m_rows.erase(m_rows.begin() + row);
    // Deleting the anchor row leaves no anchor; deleting one above it shifts it, so anchor 5
    // becomes 4 when row 3 goes.
    if (m_anchor == row)
        m_anchor = -1;
    else if (m_anchor > row)
        --m_anchor;
    RowsNeedMeasuring();
}

void ListGridRows::Clear()
{
    m_rows.clear();
    m_anchor = -1;
    RowsNeedMeasuring();
}

void ListGridRows::CheckIndex(int row) const
{
    if (row < 0 || row >= Count())
        throw Error(QStringLiteral("List index out of bounds (%1)").arg(row));
}

TRow *ListGridRows::Row(int row) const
{
    CheckIndex(row);
    return m_rows[size_t(row)].get();
}

void ListGridRows::InsertColumn(int col)
{
    for (auto &row : m_rows) {
        // A row too short to reach this column gets no cell now; Cells() pads it when it is next
        // fetched.
        if (col < row->Strings().size())
            row->InsertCell(col);
    }
    ++m_columnCount;
    RowsNeedMeasuring();
}

void ListGridRows::RemoveColumn(int col)
{
    for (auto &row : m_rows) {
        if (col < row->Strings().size())
            row->RemoveCell(col);
    }
    m_columnCount = std::max(m_columnCount - 1, 0);
    RowsNeedMeasuring();
}

QString ListGridRows::Cell(int col, int row) const
{
    const TRow *r = Row(row);
    return col >= 0 && col < r->Strings().size() ? r->Strings()[col] : QString();
}

void ListGridRows::SetCell(int col, int row, const QString &text)
{
    Row(row)->SetCell(col, text);
}

QVariant ListGridRows::Object(int col, int row) const
{
    return Row(row)->Object(col);
}

void ListGridRows::SetObject(int col, int row, const QVariant &object)
{
    Row(row)->SetObject(col, object);
}

// Although const, this pads the stored row itself, so the result has a cell for every column.
QStringList ListGridRows::Cells(int row) const
{
    TRow *r = Row(row);
    r->Pad(m_columnCount);
    return r->Strings();
}

void ListGridRows::SetCells(int row, const QStringList &cells)
{
    TRow *r = Row(row);
    r->Assign(cells);
    r->Pad(m_columnCount);
}

void ListGridRows::SetGridFont(const QFont &font)
{
    m_font = font;
    for (auto &row : m_rows)
        row->GridFontChanged(font);
    RowsNeedMeasuring();
}

QList<int> ListGridRows::SelectedRows() const
{
    QList<int> rows;
    for (int i = 0; i < Count(); ++i) {
        if (m_rows[size_t(i)]->Selected())
            rows.append(i);
    }
    return rows;
}

void ListGridRows::ClearSelected()
{
    for (auto &row : m_rows)
        row->SetSelected(false);
}

void ListGridRows::Click(int row, bool multiSelect, bool shift, bool ctrl)
{
    CheckIndex(row);
    // The range branch returns without moving the anchor, so repeated Shift clicks pivot on the
    // same row: with anchor 3, clicking 6 selects 3 to 6, then clicking 1 selects 1 to 3.
    if (multiSelect && shift && m_anchor >= 0) {
        ClearSelected();
        const int first = std::min(m_anchor, row);
        const int last = std::max(m_anchor, row);
        for (int i = first; i <= last; ++i)
            m_rows[size_t(i)]->SetSelected(true);
        return;
    }
    TRow *clicked = m_rows[size_t(row)].get();
    if (multiSelect && ctrl) {
        clicked->SetSelected(!clicked->Selected());
    } else {
        ClearSelected();
        clicked->SetSelected(true);
    }
    // A Ctrl click that deselects its row leaves no anchor, so a following plain Shift click
    // selects just the clicked row.
    m_anchor = clicked->Selected() ? row : -1;
}

void ListGridRows::Sort(const Compare &compare, bool descending)
{
    if (m_sorting || Count() < 2 || !compare)
        return;
    m_sorting = true;
    // Only indexes are sorted here, so the compare must not add or remove rows while it runs.
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    try {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int result = compare(a, b);
            // Descending flips the test instead of reversing the result, so equal rows keep their
            // existing order in both directions.
            return descending ? result > 0 : result < 0;
        });
    } catch (...) {
        // The rows have not moved yet, so a throwing compare leaves the order as it was, and later
        // sorts still work.
        m_sorting = false;
        throw;
    }
    m_sorting = false;

    // Remembered by address, because the index changes while the row object itself stays put.
    TRow *anchorRow = m_anchor >= 0 ? m_rows[size_t(m_anchor)].get() : nullptr;
    std::vector<std::unique_ptr<TRow>> sorted;
    sorted.reserve(m_rows.size());
    // Each entry names the old index for the next position: {2, 0, 1} puts old row 2 first. The
    // moved-from slots are null until the swap.
    for (int old : order)
        sorted.push_back(std::move(m_rows[size_t(old)]));
    m_rows.swap(sorted);
    if (anchorRow) {
        for (int i = 0; i < Count(); ++i) {
            if (m_rows[size_t(i)].get() == anchorRow)
                m_anchor = i;
        }
    }
    for (auto &row : m_rows)
        row->SetNeedsMeasuring(true);
}

void ListGridRows::SelectedChanged(bool selected)
{
    // A running count, correct only if rows report real changes, not repeated settings of the same
    // state.
    m_selCount += selected ? 1 : -1;
}

void ListGridRows::RowChanged()
{
    if (m_onChanged)
        m_onChanged();
}

void ListGridRows::RowsNeedMeasuring()
{
    if (m_onNeedsMeasuring)
        m_onNeedsMeasuring();
}

} // namespace zv
