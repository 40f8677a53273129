#pragma once

#include "controls/zvControlsExport.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QStringList>
#include <QVariant>

namespace zv {

class ListGridRows;

// One data row of the list grid: its cells (a text and an object each), its own font and
// selection colours, whether it is selected and its measured height.
class ZV_CONTROLS_EXPORT TRow
{
public:
    explicit TRow(ListGridRows *owner);
    ~TRow();
    TRow(const TRow &) = delete;
    TRow &operator=(const TRow &) = delete;

    // The texts as stored; the grid pads them to its column count whenever it fetches a row.
    const QStringList &Strings() const { return m_cells; }
    QVariant Object(int col) const { return col >= 0 && col < m_objects.size() ? m_objects[col] : QVariant(); }
    void Pad(int count);
    void SetCell(int col, const QString &text);
    void SetObject(int col, const QVariant &object);
    void InsertCell(int col);
    void RemoveCell(int col);
    void Assign(const QStringList &cells);

    const QFont &Font() const { return m_font; }
    // The row follows the grid's font while ParentFont holds; another font clears it.
    void SetFont(const QFont &font);
    bool ParentFont() const { return m_parentFont; }
    void SetParentFont(bool parentFont);
    const QColor &SelBackColor() const { return m_selBackColor; }
    void SetSelBackColor(const QColor &color);
    const QColor &SelForeColor() const { return m_selForeColor; }
    void SetSelForeColor(const QColor &color);
    bool Selected() const { return m_selected; }
    void SetSelected(bool selected);
    bool NeedsMeasuring() const { return m_needsMeasuring; }
    void SetNeedsMeasuring(bool needs);
    int Height() const { return m_height; }
    void SetHeight(int height) { m_height = height; }

    // The grid's font changed: a row that follows it takes the new one.
    void GridFontChanged(const QFont &font);

private:
    ListGridRows *m_owner;
    QStringList m_cells;
    QList<QVariant> m_objects;
    QFont m_font;
    bool m_parentFont = true;
    QColor m_selBackColor;
    QColor m_selForeColor;
    bool m_selected = false;
    bool m_needsMeasuring = true;
    int m_height = 0;
};

} // namespace zv
