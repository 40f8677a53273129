#pragma once

#include "controls/grids/ListGridRows.h"
#include "controls/grids/TGridColumns.h"
#include "controls/zvControlsExport.h"
#include "platform/grid/Grid.h"

#include <QColor>

#include <functional>
#include <memory>

class QMenu;
class QPainter;

namespace zv {

// A read-only list in columns: one header row, columns the user can size, hide and sort by,
// rows with their own font and selection colours, single or multiple selection, wrapped
// cells with measured row heights, one column that takes the free width, and column layouts
// kept per grid for the user. Row and column indexes are data-row indexes from 0; the header
// is no row. The platform grid's own row, cell and selection calls are not for its users.
class ZV_CONTROLS_EXPORT TzvListGrid : public grid::Grid
{
    Q_OBJECT

public:
    enum TSaveSettings { ssNo, ssAuto, ssManual };

    using TNotifyEvent = std::function<void(TzvListGrid *Sender)>;
    using TLoadSettingsEvent = std::function<void(TzvListGrid *Sender, const QString &ID, QString &Settings)>;
    using TSaveSettingsEvent = std::function<void(TzvListGrid *Sender, const QString &ID, const QString &Settings)>;

    static constexpr int DefaultRowHeight = 18;

    explicit TzvListGrid(QWidget *parent = nullptr);
    ~TzvListGrid() override;

    // --- properties ---
    const QColor &Color() const { return m_color; }
    void SetColor(const QColor &color);
    const QColor &FixedColor() const { return m_fixedColor; }
    void SetFixedColor(const QColor &color);
    // Background of the second, fourth ... data row.
    const QColor &AlternateColor() const { return m_alternateColor; }
    void SetAlternateColor(const QColor &color);
    // 0 or 1; grid lines lie inside the cells here, so a column's platform width is its
    // Width plus this.
    int GridLineWidth() const { return m_gridLineWidth; }
    void SetGridLineWidth(int width);
    int DefaultColWidth() const { return 64; }
    // The column that takes the free width; -1 for none.
    int AutoColumn() const { return m_autoColumn; }
    void SetAutoColumn(int column);
    TGridColumns &Columns() { return *m_columns; }
    const TGridColumns &Columns() const { return *m_columns; }
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool multiSelect);
    int RowCount() const { return m_rows.Count(); }
    // Raises "Bad value for RowCount." below 0.
    void SetRowCount(int count);
    int TopRow() const;
    void SetTopRow(int row);
    TSaveSettings SaveSettings() const { return m_saveSettings; }
    void SetSaveSettings(TSaveSettings save) { m_saveSettings = save; }
    // The name the column layout is kept under. A fresh one at creation; a form sets its
    // own while it builds the grid (before Loaded), and only then are layouts kept.
    const QString &UniqueID() const { return m_uniqueID; }
    void SetUniqueID(const QString &id);
    void SetOnLoadSettings(TLoadSettingsEvent handler) { m_onLoadSettings = std::move(handler); }
    void SetOnSaveSettings(TSaveSettingsEvent handler) { m_onSaveSettings = std::move(handler); }
    // A double click on a data row.
    void SetOnDblClick(TNotifyEvent handler) { m_onDblClick = std::move(handler); }

    // --- state ---
    // -1 for none; raises "Bad value for SortColumn." outside -1..column count - 1.
    int SortColumn() const { return m_sortColumn; }
    void SetSortColumn(int column);
    bool Descending() const { return m_descending; }
    void SetDescending(bool descending);
    bool NeedsMeasuring() const { return m_needsMeasuring; }
    void SetNeedsMeasuring(bool needs);
    int SelCount() const { return m_rows.SelCount(); }
    // The row a Shift-click extends from; -1 for none.
    int Anchor() const { return m_rows.Anchor(); }
    QList<int> SelectedRows() const { return m_rows.SelectedRows(); }
    bool IsLoading() const { return m_loading; }

    // --- data ---
    QString Cells(int col, int row) const { return m_rows.Cell(col, row); }
    void SetCells(int col, int row, const QString &text) { m_rows.SetCell(col, row, text); }
    QVariant Objects(int col, int row) const { return m_rows.Object(col, row); }
    void SetObjects(int col, int row, const QVariant &object) { m_rows.SetObject(col, row, object); }
    // The row's texts, one per column.
    QStringList Rows(int row) const { return m_rows.Cells(row); }
    void SetRows(int row, const QStringList &cells) { m_rows.SetCells(row, cells); }
    TRow *RowAttributes(int row) const { return m_rows.Row(row); }
    int AddRow();
    void InsertRow(int row);
    void DeleteRow(int row);
    // No rows, no sort column; nothing is sorted.
    void Clear();
    void ClearSelected() { m_rows.ClearSelected(); }

    // --- layout ---
    void Sort();
    void MakeColVisible(int col);
    void MakeRowVisible(int row);
    void MeasureRowHeights();
    // The AutoColumn takes the client width the other visible columns leave.
    void AdjustCols();
    void AdjustRows();
    // Every column's default width; the default visibility of those the user may hide.
    void RestoreDefaults();
    void DoSaveSettings();
    int NextVisibleCol(int col) const;
    // Qt text flags for a column's data cells or its header.
    int GetFormatFlags(int col, bool header) const;
    // Applies the kept layout once the form has built the grid. Runs by itself when the
    // grid is first shown, unless the form called it already.
    void Loaded();

    // The painter while a cell is drawn (OnCustomDraw draws with it); nullptr otherwise.
    QPainter *Canvas() const { return m_canvas; }
    // The header's own menu: the user-hidable columns, "Show All", "Hide All", "Restore
    // Defaults" and, with ssManual, "Save Settings".
    QMenu *HeaderMenu() const { return m_headerMenu; }
    void ContextPopup(const QPoint &globalPos);
    // A header menu item, by its tag: a column index, or -2 show all, -3 hide all,
    // -4 restore defaults, -5 save settings.
    void HideColumnClick(int tag);

protected:
    // Draws (or, while measuring, measures) one cell; row 0 is the header.
    virtual void DrawCell(int ACol, int ARow, const QRect &ARect);

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TGridColumn;
    friend class TGridColumns;
    friend class ListGridCellDelegate;

    void ColumnAdded(int index);
    void ColumnRemoved(int index);
    void ColumnWidthChanged(TGridColumn *column);
    void ColumnLookChanged(bool header);
    void ApplyPlatformColumns();
    void SyncPlatformRows();
    void PaintCell(QPainter *painter, int col, int gridRow, const QRect &rect);
    void PaintHeader();
    bool HeaderMousePress(QMouseEvent *event);
    bool HeaderMouseRelease(QMouseEvent *event);
    int HandleSectionAt(int x) const;
    void ColWidthsChanged(int col, int oldWidth, int newWidth);
    void SetSort(int column, bool descending);
    int CompareRows(int index1, int index2);
    void RepaintAll();
    int PlatformWidth(int col) const;

    std::unique_ptr<TGridColumns> m_columns;
    ListGridRows m_rows;
    QColor m_color;
    QColor m_fixedColor;
    QColor m_alternateColor;
    int m_gridLineWidth = 1;
    int m_autoColumn = -1;
    bool m_multiSelect = false;
    TSaveSettings m_saveSettings = ssNo;
    QString m_uniqueID;
    bool m_uniqueIDSet = false;
    bool m_loading = true;
    int m_sortColumn = -1;
    bool m_descending = false;
    bool m_needsMeasuring = true;
    bool m_headerNeedsMeasuring = true;
    bool m_measuring = false;
    int m_measuredHeight = 0;
    int m_pressedCol = -1;
    int m_pressedRow = -1;
    int m_sizingCol = -1;
    int m_sizingWidth = 0;
    int m_updateCount = 0;
    QMenu *m_headerMenu = nullptr;
    QPainter *m_canvas = nullptr;
    TLoadSettingsEvent m_onLoadSettings;
    TSaveSettingsEvent m_onSaveSettings;
    TNotifyEvent m_onDblClick;
};

} // namespace zv
