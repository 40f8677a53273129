/*
 * Holds one grid column's settings and tells the grid when they change, so it can repaint, lay out
 * or measure again. Width changes pass through SetWidth, which applies the limits, and a maximum
 * of 0 means no limit. While the grid is loading, the width and visibility being set also become
 * the defaults that RestoreDefaults returns to.
 */
#include "controls/grids/TGridColumn.h"

#include "controls/grids/TGridColumns.h"
#include "controls/grids/TzvListGrid.h"

#include <algorithm>

namespace zv {

// The collection must already have its grid, since the starting width is read from it here.
TGridColumn::TGridColumn(TGridColumns *collection)
    : m_collection(collection)
    , m_width(collection->Grid()->DefaultColWidth())
    , m_defaultWidth(m_width)
{
}

int TGridColumn::Index() const
{
    return m_collection->IndexOf(this);
}

TzvListGrid *TGridColumn::Grid() const
{
    return m_collection->Grid();
}

bool TGridColumn::IsLoading() const
{
    return Grid()->IsLoading();
}

QString TGridColumn::DisplayName() const
{
    return m_columnName.isEmpty() ? QStringLiteral("TGridColumn") : m_columnName;
}

void TGridColumn::SetColumnAlign(Qt::Alignment align)
{
    if (align == m_columnAlign)
        return;
    m_columnAlign = align;
    Grid()->ColumnLookChanged(false);
}

void TGridColumn::SetHeaderAlign(Qt::Alignment align)
{
    if (align == m_headerAlign)
        return;
    m_headerAlign = align;
    Grid()->ColumnLookChanged(true);
}

void TGridColumn::SetColumnName(const QString &name)
{
    if (name == m_columnName)
        return;
    m_columnName = name;
    Grid()->ColumnLookChanged(true);
}

void TGridColumn::SetMinWidth(int width)
{
    width = std::max(width, 0);
    // Capping at the maximum keeps the limits from crossing: with a maximum of 100, asking for a
    // minimum of 150 gives 100.
    if (m_maxWidth > 0)
        width = std::min(width, m_maxWidth);
    m_minWidth = width;
    if (m_width < m_minWidth)
        SetWidth(m_minWidth);
}

void TGridColumn::SetMaxWidth(int width)
{
    // Zero skips the clamp because it lifts the limit; other values are raised to the minimum, so
    // 30 with a minimum of 50 becomes 50.
    if (width != 0)
        width = std::max(width, m_minWidth);
    m_maxWidth = std::max(width, 0);
    if (m_maxWidth > 0 && m_width > m_maxWidth)
        SetWidth(m_maxWidth);
}

void TGridColumn::SetWidth(int width)
{
    if (m_maxWidth > 0)
        width = std::min(width, m_maxWidth);
    width = std::max(width, m_minWidth);
    m_width = width;
    // Records the width after clamping, so the default respects the limits in force at that
    // moment.
    if (IsLoading())
        m_defaultWidth = width;
    ApplyWidth();
}

void TGridColumn::SetVisible(bool visible)
{
    m_visible = visible;
    if (IsLoading())
        m_defaultVisible = visible;
    ApplyWidth();
}

void TGridColumn::ApplyWidth()
{
    Grid()->ColumnWidthChanged(this);
}

void TGridColumn::SetWrapColumn(bool wrap)
{
    if (wrap == m_wrapColumn)
        return;
    m_wrapColumn = wrap;
    Grid()->AdjustRows();
}

void TGridColumn::SetWrapHeader(bool wrap)
{
    if (wrap == m_wrapHeader)
        return;
    m_wrapHeader = wrap;
    Grid()->AdjustRows();
}

void TGridColumn::SetOnCustomDraw(TCustomDraw handler)
{
    m_onCustomDraw = std::move(handler);
    Grid()->ColumnLookChanged(false);
}

void TGridColumn::RestoreDefaults()
{
    // Goes through the setter, so limits changed since loading still apply to the restored width.
    SetWidth(m_defaultWidth);
    if (m_allowUserHide)
        SetVisible(m_defaultVisible);
}

void TGridColumn::Assign(const TGridColumn &source)
{
    if (&source == this)
        return;
    m_columnAlign = source.m_columnAlign;
    m_columnName = source.m_columnName;
    m_onCustomDraw = source.m_onCustomDraw;
    m_onCustomSort = source.m_onCustomSort;
    m_headerAlign = source.m_headerAlign;
    // Lifting the old maximum first lets the source's minimum through: with an old maximum of 50,
    // a source minimum of 80 would otherwise be cut to 50.
    m_maxWidth = 0;
    SetMinWidth(source.m_minWidth);
    SetMaxWidth(source.m_maxWidth);
    // Set directly rather than through SetVisible; the SetWidth call below notifies the grid for
    // both.
    m_visible = source.m_visible;
    if (IsLoading())
        m_defaultVisible = m_visible;
    // Must follow the limits, or the old ones could clamp the copied width.
    SetWidth(source.m_width);
    m_wrapColumn = source.m_wrapColumn;
    m_wrapHeader = source.m_wrapHeader;
    Grid()->ColumnLookChanged(true);
    Grid()->AdjustRows();
}

} // namespace zv
