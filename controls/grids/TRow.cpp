/*
 * Holds the cells of one row and reports its changes to the owner. Changes of look or selection
 * call RowChanged, while changes that can alter the height mark the row and ask the owner for
 * measuring. A selected row also reports its deselection when it is destroyed.
 */
#include "controls/grids/TRow.h"

#include "controls/grids/ListGridRows.h"

#include <QGuiApplication>
#include <QPalette>

namespace zv {

TRow::TRow(ListGridRows *owner)
    : m_owner(owner)
    , m_font(owner->GridFont())
    , m_selBackColor(QGuiApplication::palette().color(QPalette::Highlight))
    , m_selForeColor(QGuiApplication::palette().color(QPalette::HighlightedText))
{
}

TRow::~TRow()
{
    if (m_selected)
        m_owner->SelectedChanged(false);
}

void TRow::Pad(int count)
{
    // Only grows: a row longer than count keeps its extra cells. The objects then catch up, so one
    // index fits both lists.
    while (m_cells.size() < count)
        m_cells.append(QString());
    while (m_objects.size() < m_cells.size())
        m_objects.append(QVariant());
}

void TRow::SetCell(int col, const QString &text)
{
    if (col < 0)
        return;
    Pad(col + 1);
    m_cells[col] = text;
    SetNeedsMeasuring(true);
}

void TRow::SetObject(int col, const QVariant &object)
{
    if (col < 0)
        return;
    Pad(col + 1);
    m_objects[col] = object;
}

// A position past the stored cells is ignored. Measuring is not requested here, because the grid's
// ColumnAdded does that once for all rows.
void TRow::InsertCell(int col)
{
    if (col < 0 || col > m_cells.size())
        return;
    Pad(int(m_cells.size()));
    m_cells.insert(col, QString());
    m_objects.insert(col, QVariant());
}

void TRow::RemoveCell(int col)
{
    if (col < 0 || col >= m_cells.size())
        return;
    Pad(int(m_cells.size()));
    m_cells.removeAt(col);
    m_objects.removeAt(col);
}

void TRow::Assign(const QStringList &cells)
{
    m_cells = cells;
    m_objects.clear();
    Pad(int(m_cells.size()));
    SetNeedsMeasuring(true);
}

void TRow::SetFont(const QFont &font)
{
    m_font = font;
    // Giving a row the grid's own font makes it follow the grid again.
    m_parentFont = font == m_owner->GridFont();
    SetNeedsMeasuring(true);
    m_owner->RowChanged();
}

void TRow::SetParentFont(bool parentFont)
{
    if (parentFont == m_parentFont)
        return;
    m_parentFont = parentFont;
    if (parentFont) {
        m_font = m_owner->GridFont();
        SetNeedsMeasuring(true);
        m_owner->RowChanged();
    }
}

void TRow::GridFontChanged(const QFont &font)
{
    if (!m_parentFont)
        return;
    m_font = font;
    // Set directly so that each row does not notify the owner; the grid asks for measuring itself
    // after a font change.
    m_needsMeasuring = true;
}

void TRow::SetSelBackColor(const QColor &color)
{
    if (color == m_selBackColor)
        return;
    m_selBackColor = color;
    m_owner->RowChanged();
}

void TRow::SetSelForeColor(const QColor &color)
{
    if (color == m_selForeColor)
        return;
    m_selForeColor = color;
    m_owner->RowChanged();
}

void TRow::SetSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_owner->SelectedChanged(selected);
    m_owner->RowChanged();
}

void TRow::SetNeedsMeasuring(bool needs)
{
    // Clearing is silent, so the grid can do it while measuring without asking for another pass.
    m_needsMeasuring = needs;
    if (needs)
        m_owner->RowsNeedMeasuring();
}

} // namespace zv
