#pragma once

#include "controls/zvControlsExport.h"

#include <QRect>
#include <QString>

#include <functional>

namespace zv {

class TGridColumns;
class TzvListGrid;

// One column of the list grid: header text, alignments, width limits, visibility, wrapping
// and the column's own drawing and sorting.
class ZV_CONTROLS_EXPORT TGridColumn
{
public:
    // Draws a data cell of the column; the grid's Canvas() paints while it runs.
    using TCustomDraw = std::function<void(TzvListGrid *Sender, int ACol, int ARow, const QRect &ARect)>;
    // Compares the rows at Index1 and Index2 (data-row indexes as they stand before the
    // sort): Result negative, 0 or positive.
    using TCustomSort = std::function<void(TzvListGrid *Sender, int Index1, int Index2, int &Result)>;

    explicit TGridColumn(TGridColumns *collection);
    TGridColumn(const TGridColumn &) = delete;
    TGridColumn &operator=(const TGridColumn &) = delete;

    int Index() const;
    TGridColumns *Collection() const { return m_collection; }

    bool AllowUserHide() const { return m_allowUserHide; }
    void SetAllowUserHide(bool allow) { m_allowUserHide = allow; }
    Qt::Alignment ColumnAlign() const { return m_columnAlign; }
    void SetColumnAlign(Qt::Alignment align);
    Qt::Alignment HeaderAlign() const { return m_headerAlign; }
    void SetHeaderAlign(Qt::Alignment align);
    const QString &ColumnName() const { return m_columnName; }
    void SetColumnName(const QString &name);
    // The name shown for the column: ColumnName, or the class name when it has none.
    QString DisplayName() const;
    int MinWidth() const { return m_minWidth; }
    void SetMinWidth(int width);
    int MaxWidth() const { return m_maxWidth; } // 0: no limit
    void SetMaxWidth(int width);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    int Width() const { return m_width; }
    // Kept within MinWidth..MaxWidth.
    void SetWidth(int width);
    bool WrapColumn() const { return m_wrapColumn; }
    void SetWrapColumn(bool wrap);
    bool WrapHeader() const { return m_wrapHeader; }
    void SetWrapHeader(bool wrap);

    const TCustomDraw &OnCustomDraw() const { return m_onCustomDraw; }
    void SetOnCustomDraw(TCustomDraw handler);
    const TCustomSort &OnCustomSort() const { return m_onCustomSort; }
    void SetOnCustomSort(TCustomSort handler) { m_onCustomSort = std::move(handler); }

    // The width and visibility the form gave the column; RestoreDefaults returns to them
    // (visibility only for a column the user may hide).
    int DefaultWidth() const { return m_defaultWidth; }
    bool DefaultVisible() const { return m_defaultVisible; }
    void RestoreDefaults();

    // Copies everything but the defaults from another column.
    void Assign(const TGridColumn &source);

private:
    TzvListGrid *Grid() const;
    bool IsLoading() const;
    void ApplyWidth();

    TGridColumns *m_collection;
    bool m_allowUserHide = false;
    Qt::Alignment m_columnAlign = Qt::AlignLeft;
    Qt::Alignment m_headerAlign = Qt::AlignLeft;
    QString m_columnName;
    int m_minWidth = 0;
    int m_maxWidth = 0;
    bool m_visible = true;
    int m_width = 0;
    bool m_wrapColumn = false;
    bool m_wrapHeader = false;
    int m_defaultWidth = 0;
    bool m_defaultVisible = true;
    TCustomDraw m_onCustomDraw;
    TCustomSort m_onCustomSort;
};

} // namespace zv
