#pragma once

#include "platform/Export.h"
#include "platform/grid/GridTypes.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zv::grid {

class GridModel;

// The data-entry grid: row 0 is the header row, data rows are numbered from 1. Cells are kept
// as texts in the grid's own model (no item object per cell); a reply text can be loaded
// whole by fillFromText, whose rows split their pieces only when a cell is read.
class ZV_PLATFORM_EXPORT Grid : public QTableView
{
    Q_OBJECT
public:
    // Row data piece number meaning "the whole record" in fillFromText.
    static constexpr int WholeRecord = -1;

    explicit Grid(QWidget *parent = nullptr);
    ~Grid() override;

    // --- rows and columns (row counts include the header row) ---
    int rows() const;
    void setRows(int count);
    int cols() const;
    void setCols(int count);
    int fixedRows() const;
    void setFixedRows(int count); // 0 or 1: with 0 there is no header and row 0 holds data
    int fixedCols() const;
    void setFixedCols(int count); // drawn in the header colour
    int firstDataRow() const { return fixedRows(); }
    bool isDataRow(int row) const;
    // Removes every data row, the header texts, row data, styles and outline; the column
    // settings stay.
    void clear();

    // --- cells ---
    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);
    // The cell's text without a copy; valid until the row changes.
    QStringView textView(int row, int col) const;
    // Appends a data row; cells are taken in order from col 0. Returns the new row number.
    int addRow(const QStringList &cells = {});
    // Inserts an empty row at position row (a data row number, or rows() to append).
    void insertRow(int row);
    void removeRow(int row);
    QVariant rowData(int row) const;
    void setRowData(int row, const QVariant &data);
    // A row of the host's open visit: its cells give OpenVisitRole, and a screen reader hears
    // ", open visit" after the row's first cell. Data rows only; false for the others.
    bool isOpenVisitRow(int row) const;
    void setOpenVisitRow(int row, bool open);

    // Appends one row per record of a "^" reply: records end with CR LF and the text after the
    // last CR LF is no record. Column c shows piece pieceOfCol[c] (from 1; 0 or missing leaves
    // it empty); the row data is piece rowDataPiece (0: none, WholeRecord: the record).
    // Returns the number of rows added.
    int fillFromText(const QString &reply, const std::vector<int> &pieceOfCol, int rowDataPiece = 0,
                     QChar delimiter = u'^');

    // --- columns ---
    QString header(int col) const { return textMatrix(0, col); }
    void setHeader(int col, const QString &text);
    void setHeaders(const QStringList &texts);
    // What a screen reader reads for a header in place of its text, as for a column of check
    // boxes that has no title; "" reads the header as shown.
    QString headerAccessibleName(int col) const;
    void setHeaderAccessibleName(int col, const QString &name);
    bool colHidden(int col) const;
    void setColHidden(int col, bool hidden);
    int colWidth(int col) const; // twips, also while the column has the default width
    void setColWidth(int col, int twips);
    DataType colDataType(int col) const;
    void setColDataType(int col, DataType type);
    Qt::Alignment colAlignment(int col) const;
    void setColAlignment(int col, Qt::Alignment alignment);
    SortOrder colSort(int col) const;
    void setColSort(int col, SortOrder order);
    bool colMerge(int col) const;
    // Equal neighbouring cells of the column show their text once, on the first of them.
    void setColMerge(int col, bool merge);
    // A column's value list, "#value;text|#value;text": a cell holding a listed value shows
    // that value's text, while textMatrix still gives the value. Entries without "#" are
    // texts that stand for themselves; the first entry of a value counts. "" removes it.
    QString colValueList(int col) const;
    void setColValueList(int col, const QString &list);
    // The same from (value, text) pairs, for texts that may hold "|" or ";" themselves; the
    // first pair of a value counts. colValueList() then gives the pairs in the list form.
    void setColValueTexts(int col, const QList<std::pair<QString, QString>> &entries);
    // The text a cell shows (the header's for row 0).
    QString displayText(int row, int col) const;
    // Sets the widths of columns first..last to their contents and header.
    void autoSize(int firstCol, int lastCol);
    // The last column shown (neither hidden nor of width 0) takes the width the others leave
    // in the view, never less than its own width, which colWidth keeps giving. Off at first.
    bool extendLastCol() const { return m_extendLastCol; }
    void setExtendLastCol(bool on);
    // Widens columns first..last towards their whole texts and headers as far as the view's
    // width leaves room, none below the width it has now: where not all fit, the widest share
    // what is left at one width, so texts are cut or wrap only where the room runs out. With
    // word wrap the rows' heights follow. The fit is redone as the view's width changes, until
    // a column's width is set again (setColWidth, autoSize, the user).
    void fitToView(int firstCol, int lastCol);

    // --- row heights (word wrap: QTableView::setWordWrap) ---
    // Fits every row's height to the (wrapped) texts of columns first..last.
    void fitRowHeights(int firstCol, int lastCol);
    int rowHeightTwips(int row) const;

    // --- sorting ---
    // Sorts all data rows by the columns first..last (keys left to right). Stable.
    void sort(int col, SortOrder order) { sort(col, col, order); }
    void sort(int firstCol, int lastCol, SortOrder order);
    // Comparison for SortOrder::Custom: negative when rowA comes first. The rows are numbered
    // as they stand before the sort. Prepare, when given, runs once at the start of every
    // custom sort, before the first comparison, so the comparer can work out each row's keys
    // once per sort instead of once per comparison. A header-click sort in the custom order
    // shows the direction the column remembers (colSort).
    using Comparer = std::function<int(int rowA, int rowB)>;
    using SortPreparer = std::function<void()>;
    void setComparer(Comparer comparer, SortPreparer prepare = {});
    bool isHeaderSort() const;
    void setHeaderSort(bool on); // a click on a header sorts by that column

    // --- current row and selection ---
    // The row the user chose: the current row while it is selected (in a grid that selects
    // nothing, the current row); -1 when there is none. The focus alone makes a cell current
    // without choosing its row: it shows the focus mark there, and row() stays -1 until the
    // row is selected (a click, an arrow key, Space). currentCellChanged follows row() and col().
    int row() const;
    void setRow(int row); // selects the row and makes it current; 0 (the header) or -1: none
    // The current cell's row, chosen or only marked by the focus; -1 when none. For the keys
    // that move about (opening an outline node), not for commands.
    int currentRow() const;
    int col() const;
    void setCol(int col);
    void setMultiSelect(bool on); // several rows at once, as in a list box
    QList<int> selectedRows() const; // in row order
    bool isRowSelected(int row) const;
    void setRowSelected(int row, bool selected);
    void selectNone();
    void showRow(int row); // scrolls the row into view
    int topRow() const;
    void setTopRow(int row);
    bool isRowVisible(int row) const; // on screen (not scrolled away, hidden or collapsed)

    // --- redraw ---
    bool redraw() const;
    // While redraw is off, changes are not shown; switching it on shows them at once.
    void setRedraw(bool on);

    // --- hidden rows and outline ---
    // Row numbers here are the grid's (header = 0), also where QTableView's names are reused.
    bool rowHidden(int row) const; // hidden by setRowHidden
    // Hiding a row also deselects it and, when it is current, leaves no row current.
    void setRowHidden(int row, bool hidden);
    bool isRowHidden(int row) const; // hidden by setRowHidden or inside a collapsed node
    // A node row heads the rows below it up to the next node of the same or a lower level.
    bool isNode(int row) const;
    void setNode(int row, bool node, int level = 1);
    int outlineLevel(int row) const;
    bool isCollapsed(int row) const;
    void setCollapsed(int row, bool collapsed);
    void toggleNode(int row);
    // Expands every node, then collapses the nodes at the given level.
    void outline(int level);
    // Expands the nodes above a row so that it shows.
    void expandTo(int row);
    int nodeOf(int row) const; // the nearest node above the row, or -1
    int outlineCol() const;
    void setOutlineCol(int col); // where the expand and collapse marks show

    // --- finding ---
    // First data row from startRow whose cell equals text exactly, or -1.
    int findRow(QStringView text, int col, int startRow = -1) const;
    int findRowData(const QVariant &data, int startRow = -1) const;
    // First data row from startRow whose cell begins with prefix, letter case ignored.
    int findRowPrefix(QStringView prefix, int col, int startRow = -1) const;

    // --- mouse ---
    int mouseRow() const; // the row under the mouse, -1 when none
    int mouseCol() const;
    int rowAt(QPoint viewportPos) const;
    int colAt(QPoint viewportPos) const;

    // --- cell look ---
    // The background of cells without a colour of their own, and the colour a caller gives
    // every other visible row; both follow the palette (Base, AlternateBase) until set.
    QColor backColor() const;
    void setBackColor(const QColor &color);
    QColor backColorAlternate() const;
    void setBackColorAlternate(const QColor &color);
    bool cellBold(int row, int col) const;
    void setCellBold(int row, int col, bool bold); // col -1: the whole row
    QColor cellForeColor(int row, int col) const;
    void setCellForeColor(int row, int col, const QColor &color); // col -1: the whole row
    QColor cellBackColor(int row, int col) const;
    void setCellBackColor(int row, int col, const QColor &color); // col -1: the whole row
    void setColBold(int col, bool bold);
    void setColForeColor(int col, const QColor &color);
    QString cellToolTip(int row, int col) const;
    void setCellToolTip(int row, int col, const QString &text);

    // --- check cells and editing ---
    CheckState cellChecked(int row, int col) const;
    bool isChecked(int row, int col) const; // Checked or Grayed
    void setCellChecked(int row, int col, CheckState state);
    bool isEditable() const;
    void setEditable(bool on); // text cells edit in place; check cells toggle by click or Space
    // Space on a check cell, having toggled it, reports cellClicked as a mouse click does.
    void setSpaceClicksChecks(bool on) { m_spaceClicks = on; }
    // Opens the cell for editing from code (beforeEdit is still asked); false when refused.
    bool editCell(int row, int col);
    bool isEditing() const { return state() == EditingState; }

    // --- tab-delimited text with the title row ---
    QString saveToText() const;
    void loadFromText(QStringView text); // the first line becomes the header row
    bool saveGrid(const QString &fileName);
    bool loadGrid(const QString &fileName);
    QString errorString() const;

    // Pixels from twips for this widget's logical resolution, and back.
    int twipsToPixels(int twips) const;
    int pixelsToTwips(int pixels) const;

Q_SIGNALS:
    void currentCellChanged(int row, int col);
    void cellClicked(int row, int col);
    void cellDoubleClicked(int row, int col);
    void mouseMoved(int row, int col);
    void mouseReleased(Qt::MouseButton button, int row, int col);
    // Raised before a header-click sort; a slot may change the order.
    void beforeSort(int col, zv::grid::SortOrder *order);
    void afterSort(int col, zv::grid::SortOrder order);
    // Raised before a cell is edited or a check cell changes; setting *cancel refuses it.
    void beforeEdit(int row, int col, bool *cancel);
    void afterEdit(int row, int col);
    // Raised before an in-place edit's text is stored; setting *cancel keeps the editor open
    // with the text. Escape stores nothing and asks nothing.
    void validateEdit(int row, int col, const QString &text, bool *cancel);
    // Raised before the user moves the current cell (mouse, arrow keys, Tab, and leaving an
    // editor by Tab); setting *cancel keeps it. Moves made from code raise nothing.
    void beforeRowColChange(int oldRow, int oldCol, int newRow, int newCol, bool *cancel);

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    // A screen reader hears of the current cell and the selection by the cells it knows (the
    // rows and columns shown), not by the model's.
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    void onHeaderClicked(int section);
    // Raises currentCellChanged when the chosen row or the current column has changed since
    // it was last raised; while a TellOnce is alive, once when the last one ends.
    void tellCurrent();
    // Qt makes a cell current before it selects the row; the step between is no choice to
    // tell. Force tells a chosen row again though it seems unchanged (the rows were refilled).
    class TellOnce
    {
    public:
        explicit TellOnce(Grid &grid, bool force = false)
            : m_grid(grid)
        {
            ++grid.m_holdTell;
            grid.m_forceTell = grid.m_forceTell || force;
        }
        ~TellOnce()
        {
            if (--m_grid.m_holdTell == 0)
                m_grid.tellCurrent();
        }
        TellOnce(const TellOnce &) = delete;
        TellOnce &operator=(const TellOnce &) = delete;

    private:
        Grid &m_grid;
    };
    // With the focus and no current cell (the rows were loaded again), the first row shown (or
    // the row kept selected) gets the focus mark, choosing nothing: the keys and the keyboard's
    // menu act from a cell the user can see. Done once the event loop turns.
    void markFocusCellLater();
    void markFocusCell(const QModelIndex &first);
    void toggleCheck(int row, int col);
    // beforeRowColChange for a move to target; true when it may go ahead.
    bool allowMove(const QModelIndex &target);
    void applyColumns();
    void applyRows();
    void applyPendingSelection();
    void capturePending();
    int modelRow(int row) const;
    int gridRow(int modelRow) const;
    // Col when it shows, else the first column that does: a current cell in a hidden column
    // stops the arrow keys, which move only from a cell shown.
    int shownCol(int col) const;
    void applyOutline();
    // Widens the last column shown to what the others leave (extendLastCol).
    void extendLastColumn();
    // The width, in pixels, of a column's header (with its sort mark) and its widest text.
    int contentWidth(int col) const;
    int textMargin() const; // pixels beside a cell's text
    int cellWidth(int modelRow, int col, const QFontMetrics &normal, const QFontMetrics &bold) const;
    // A row (col -1) or cell turned bold keeps its texts whole in the columns sized to their
    // texts (autoSize, fitToView): they widen as far as they would have for it.
    void keepBoldTextWhole(int modelRow, int col);
    void applyFit();

    GridModel *m_model = nullptr;
    bool m_redraw = true;
    bool m_headerSort = false;
    bool m_multi = false;
    bool m_spaceClicks = false;
    bool m_extendLastCol = false;
    struct FittedCol
    {
        int col = 0;
        int least = 0; // pixels: its width before the fit
        int whole = 0; // pixels: its whole text's
    };
    std::vector<FittedCol> m_fit; // fitToView's columns; empty while none is fitted
    int m_fitFirst = 0;
    int m_fitLast = -1;
    int m_fitWidth = -1; // the view's width the fit was made for
    bool m_refitPending = false;
    QPersistentModelIndex m_editIndex; // the cell of the open editor
    QWidget *m_refusedEditor = nullptr; // its text refused: the editor stays open
    bool m_holdEdit = false;        // until the refused editor has the focus back
    QWidget *m_validating = nullptr; // the editor whose text validateEdit is checking
    bool m_swallowRelease = false;  // the press went nowhere
    int m_mouseRow = -1;
    int m_mouseCol = -1;
    int m_lastHeaderCol = -1;
    SortOrder m_lastHeaderOrder = SortOrder::None;
    int m_toldRow = -1; // what currentCellChanged last said
    int m_toldCol = 0;
    int m_holdTell = 0;      // TellOnce scopes alive
    bool m_forceTell = false; // one of them tells even what was told before
    bool m_markPending = false;
    int m_pendingRow = -1; // current row while redraw is off
    int m_pendingCol = 0;
    std::vector<int> m_pendingSelection;
    Comparer m_comparer;
    SortPreparer m_prepareSort;
    QString m_error;
};

} // namespace zv::grid
