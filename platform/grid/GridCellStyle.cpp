/*
 * Reads and writes the look of the grid. The two background colours live in the widget's palette,
 * while cell colours, bold and tooltips are kept in the model's style records. Rows are checked
 * with isDataRow before modelRow turns them into model rows. Colours and bold are read back
 * through the model's data() by role, and setting them tells the model which rows changed.
 */
#include "platform/grid/Grid.h"

#include "platform/grid/GridModel.h"

#include <QPalette>

namespace zv::grid {

// How cells look: the grid's background colours, and each cell's or row's colours, bold and
// tooltip.

namespace {

// Col -1 colours the whole row, which replaces the colours of its cells.
void setCellColour(GridModel &model, int r, int col, QColor CellStyle::*colour, const QColor &color)
{
    // A cell coloured after its row keeps its own colour until the whole row is coloured again.
    model.editStyle(r, col).*colour = color;
    if (col < 0) {
        // Only the colour that the member pointer names is reset, so a new row foreground leaves
        // the cells' backgrounds, bold and tooltips alone.
        if (RowStyle *rs = model.rows[size_t(r)].style.get()) {
            for (CellStyle &cs : rs->cells)
                cs.*colour = QColor();
        }
    }
    model.changedRow(r);
}

// The colour a data cell shows in a role, its row's or its column's when it has none.
QColor shownColour(const GridModel &model, int r, int col, int role)
{
    return model.data(model.index(r, col), role).value<QColor>();
}

void setPaletteColour(QWidget &widget, QPalette::ColorRole role, const QColor &color)
{
    QPalette p = widget.palette();
    // Without a colour group this sets the role for the active, inactive and disabled states
    // alike.
    p.setColor(role, color);
    widget.setPalette(p);
}

} // namespace

QColor Grid::backColor() const
{
    return palette().color(QPalette::Base);
}

QColor Grid::backColorAlternate() const
{
    return palette().color(QPalette::AlternateBase);
}

void Grid::setBackColor(const QColor &color)
{
    setPaletteColour(*this, QPalette::Base, color);
}

void Grid::setBackColorAlternate(const QColor &color)
{
    setPaletteColour(*this, QPalette::AlternateBase, color);
}

bool Grid::cellBold(int row, int col) const
{
    // Any valid font from the model counts as bold; cellWidth relies on the same test.
    return isDataRow(row) && col >= 0 && col < cols()
           && m_model->data(m_model->index(modelRow(row), col), Qt::FontRole).isValid();
}

void Grid::setCellBold(int row, int col, bool bold)
{
    if (!isDataRow(row) || col >= cols())
        return;
    // A negative col passes the check above and goes on to editStyle, as in the colour setters.
    m_model->editStyle(modelRow(row), col).bold = bold ? 1 : 0;
    m_model->changedRow(modelRow(row));
    // This has to follow the style change, because the text is measured in the font the model now
    // reports.
    if (bold)
        keepBoldTextWhole(modelRow(row), col);
}

QColor Grid::cellForeColor(int row, int col) const
{
    return isDataRow(row) && col >= 0 && col < cols() ? shownColour(*m_model, modelRow(row), col, Qt::ForegroundRole) : QColor();
}

QColor Grid::cellBackColor(int row, int col) const
{
    return isDataRow(row) && col >= 0 && col < cols() ? shownColour(*m_model, modelRow(row), col, Qt::BackgroundRole) : QColor();
}

void Grid::setCellForeColor(int row, int col, const QColor &color)
{
    if (isDataRow(row) && col < cols())
        setCellColour(*m_model, modelRow(row), col, &CellStyle::fore, color);
}

void Grid::setCellBackColor(int row, int col, const QColor &color)
{
    if (isDataRow(row) && col < cols())
        setCellColour(*m_model, modelRow(row), col, &CellStyle::back, color);
}

void Grid::setColBold(int col, bool bold)
{
    if (col < 0 || col >= cols())
        return;
    m_model->cols[size_t(col)].bold = bold;
    m_model->changedAll();
}

void Grid::setColForeColor(int col, const QColor &color)
{
    if (col < 0 || col >= cols())
        return;
    m_model->cols[size_t(col)].fore = color;
    m_model->changedAll();
}

QString Grid::cellToolTip(int row, int col) const
{
    if (!isDataRow(row) || col < 0 || col >= cols())
        return {};
    // Reading creates no style record: a null pointer means an empty tooltip.
    const CellStyle *cs = m_model->style(modelRow(row), col);
    return cs ? cs->tip : QString();
}

void Grid::setCellToolTip(int row, int col, const QString &text)
{
    // Unlike colours and bold, a tooltip needs a real column; there is none for a whole row.
    if (isDataRow(row) && col >= 0 && col < cols())
        m_model->editStyle(modelRow(row), col).tip = text;
}

} // namespace zv::grid
