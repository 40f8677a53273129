/*
 * Presents a Grid to screen readers as a table whose cells are made on demand. Queries about
 * positions build a GridShape, a snapshot of the columns and rows shown, and use it to translate
 * between three numberings: table rows (rows shown, from 0), model rows, and grid rows, which are
 * model rows plus fixedRows(). The table hands out cell interfaces, registers them with
 * QAccessible and remembers their ids by model position, while a cell holds just the grid and its
 * position and reads the rest when asked. Children are numbered header cells first, then row by
 * row, and accessibleChildIndex must keep to the same numbering.
 */
#include "platform/grid/GridAccessible.h"

#include "platform/grid/Grid.h"
#include "platform/ui/Accessibility.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace zv::grid {

namespace {

// What the grid shows, as model rows and columns in the order shown.
struct GridShape
{
    std::vector<int> cols; // logical columns, in visual order
    bool header = false;
    // The table rows shown, without the header. Range checks use this and not rows.size(), since
    // rows stays empty while allRows is true.
    int rowCount = 0;
    bool allRows = true; // no row is hidden: table row i is model row i
    std::vector<int> rows; // otherwise the model rows shown

    // Does no range check: the caller compares tableRow with rowCount first.
    int modelRow(int tableRow) const { return allRows ? tableRow : rows[size_t(tableRow)]; }
    // The inverse of modelRow, -1 for a row not shown. The binary search relies on rows being
    // ascending: with rows {0, 2, 5}, model row 2 gives 1, while 3 lands on 5, which is not equal,
    // and gives -1.
    int tableRow(int modelRow) const
    {
        if (allRows)
            return modelRow < rowCount ? modelRow : -1;
        const auto it = std::lower_bound(rows.begin(), rows.end(), modelRow);
        return it != rows.end() && *it == modelRow ? int(it - rows.begin()) : -1;
    }
    // A linear search, because cols follows the visual order and need not ascend: with cols {2, 0,
    // 1}, model column 0 is table column 1.
    int tableCol(int modelCol) const
    {
        const auto it = std::find(cols.begin(), cols.end(), modelCol);
        return it == cols.end() ? -1 : int(it - cols.begin());
    }
    // How many child numbers the header takes before the first data cell; 0 while it is hidden.
    int headerCount() const { return header ? int(cols.size()) : 0; }
};

// Holds only until the grid next changes, so it is built anew for each query and not kept. It
// costs a pass over the columns and, once a row is hidden, one over all rows too; a method with
// several lookups should build it once.
GridShape shapeOf(const Grid &grid)
{
    GridShape shape;
    const QAbstractItemModel *model = grid.model();
    const QHeaderView *top = grid.horizontalHeader();
    for (int v = 0; v < top->count(); ++v) {
        const int c = top->logicalIndex(v);
        // A column squeezed to width 0 counts as not shown, like a hidden one. The range test
        // covers a header whose sections do not match the model's columns.
        if (c >= 0 && c < model->columnCount() && !grid.isColumnHidden(c) && grid.columnWidth(c) > 0)
            shape.cols.push_back(c);
    }
    // Uses isHidden, which tells of the header itself; isVisible would also be false while the
    // window is not on screen, and the child numbers would shift with it.
    shape.header = !top->isHidden();
    const int rows = model->rowCount();
    // With no row hidden the table and model rows are the same, so a large grid needs no list of
    // its rows.
    if (grid.verticalHeader()->hiddenSectionCount() == 0) {
        shape.rowCount = rows;
        return shape;
    }
    shape.allRows = false;
    for (int r = 0; r < rows; ++r) {
        // The qualified call is needed: QTableView's method takes model rows, while Grid's own
        // isRowHidden counts the header as row 0 and would look at a different row.
        if (!grid.QTableView::isRowHidden(r))
            shape.rows.push_back(r);
    }
    shape.rowCount = int(shape.rows.size());
    return shape;
}

class GridTableAccessible;

// One cell of the grid, or one of its header cells (row -1): it reads the grid each time it
// is asked, so it never tells what the cell held before a reload.
class GridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface, public QAccessibleActionInterface
{
public:
    GridCellAccessible(Grid *grid, int modelRow, int modelCol)
        : m_grid(grid)
        , m_row(modelRow)
        , m_col(modelCol)
    {
    }

    bool isHeader() const { return m_row < 0; }
    int modelRow() const { return m_row; }
    int modelCol() const { return m_col; }

    // A registered cell can outlive its row, its column or the grid, so the other methods ask this
    // before they touch the model. A header's row -1 passes the row test, which leaves its column
    // to decide.
    bool isValid() const override
    {
        return m_grid && m_col < m_grid->model()->columnCount() && m_row < m_grid->model()->rowCount();
    }
    // No QObject stands behind a cell; QAccessible knows it by the id it gets when the table
    // registers it.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_grid.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::Role role() const override { return isHeader() ? QAccessible::ColumnHeader : QAccessible::Cell; }

    // Uses the grid unchecked, so callers test isValid() first.
    QModelIndex index() const { return m_grid->model()->index(m_row, m_col); }
    // The row number Grid's own methods expect: with a header row, model row 0 is grid row 1;
    // without one the two are equal.
    int gridRow() const { return m_row + m_grid->fixedRows(); }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (isHeader()) {
            if (t != QAccessible::Name)
                return {};
            const QString name = m_grid->headerAccessibleName(m_col);
            return name.isEmpty() ? m_grid->header(m_col) : name;
        }
        switch (t) {
        case QAccessible::Name: {
            const QModelIndex at = index();
            QString name = at.data(Qt::AccessibleTextRole).toString();
            if (name.isEmpty())
                name = at.data(Qt::DisplayRole).toString();
            // A check cell shows no text: it is named by its column, or by its row where the
            // column has no title.
            if (name.isEmpty() && m_grid->cellChecked(gridRow(), m_col) != CheckState::None) {
                name = m_grid->header(m_col);
                // The test stands before the lookup, so a column title found above ends the loop
                // at once. With no title, a row showing "" and then "Blood count" names the check
                // cell "Blood count".
                for (const int c : shapeOf(*m_grid).cols) {
                    if (!name.isEmpty())
                        break;
                    name = m_grid->displayText(gridRow(), c);
                }
            }
            // Added after the fallbacks: any earlier it would make the name non-empty and keep a
            // check cell from getting its column's or row's text. Limiting it to the first column
            // shown lets a row be announced once.
            if (at.data(OpenVisitRole).toBool() && isFirstShownColumn())
                name += QStringLiteral(", open visit");
            return name;
        }
        case QAccessible::Description:
            return m_grid->cellToolTip(gridRow(), m_col);
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        if (isHeader()) {
            const QHeaderView *top = m_grid->horizontalHeader();
            // The section's position is relative to the header's viewport and already allows for
            // scrolling, so it is mapped by that viewport and not by the grid's.
            const QRect local(top->sectionViewportPosition(m_col), 0, top->sectionSize(m_col), top->height());
            return QRect(top->viewport()->mapToGlobal(local.topLeft()), local.size());
        }
        const QRect local = m_grid->visualRect(index());
        return QRect(m_grid->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        if (!m_grid->isEnabled())
            s.disabled = true;
        const QRect shown = m_grid->viewport()->rect();
        if (isHeader()) {
            if (!m_grid->horizontalHeader()->isVisible())
                s.invisible = true;
            return s;
        }
        const QModelIndex at = index();
        if (!m_grid->visualRect(at).intersects(shown))
            s.offscreen = true;
        if (m_grid->focusPolicy() != Qt::NoFocus)
            s.focusable = true;
        if (m_grid->hasFocus() && m_grid->currentIndex() == at)
            s.focused = true;
        if (m_grid->selectionMode() != QAbstractItemView::NoSelection) {
            s.selectable = true;
            // Selection is judged by the whole row, so all cells of a row give the same answer.
            s.selected = m_grid->selectionModel()->isRowSelected(m_row, {});
            if (m_grid->selectionMode() != QAbstractItemView::SingleSelection)
                s.multiSelectable = true;
        }
        switch (m_grid->cellChecked(gridRow(), m_col)) {
        case CheckState::None:
            break;
        case CheckState::Unchecked:
            s.checkable = true;
            break;
        case CheckState::Checked:
            s.checkable = true;
            s.checked = true;
            break;
        // Counts as checked, in line with Grid::isChecked; readOnly is what sets it apart from
        // Checked.
        case CheckState::Grayed:
            s.checkable = true;
            s.checked = true;
            s.readOnly = true;
            break;
        }
        // Only the cell in the outline column carries the expand mark, so the row's other cells do
        // not report themselves as expandable.
        if (m_col == m_grid->outlineCol() && m_grid->isNode(gridRow())) {
            s.expandable = true;
            s.expanded = !m_grid->isCollapsed(gridRow());
            s.collapsed = !s.expanded;
        }
        return s;
    }

    // The casts matter because the result is a void pointer: with several base classes each base
    // lies at its own address, and returning plain this would make the caller use the wrong one.
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override { return state().selected; }
    // Defined below the table class, because it calls that class's cell().
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    // The position among the columns shown, not the model column; -1 when the column is hidden.
    int columnIndex() const override { return m_grid ? shapeOf(*m_grid).tableCol(m_col) : -1; }
    int rowIndex() const override { return m_grid && !isHeader() ? shapeOf(*m_grid).tableRow(m_row) : -1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

    // QAccessibleActionInterface: a header sorts by its column where the grid sorts by a
    // click on its headers; a node opens and closes.
    QStringList actionNames() const override
    {
        if (!isValid())
            return {};
        if (isHeader())
            return m_grid->isHeaderSort() ? QStringList{pressAction()} : QStringList{};
        if (m_col == m_grid->outlineCol() && m_grid->isNode(gridRow()))
            return {toggleAction()};
        return {};
    }
    // Tests the conditions again and does not rely on actionNames, since the grid may have changed
    // after the names were read.
    void doAction(const QString &name) override
    {
        if (!isValid())
            return;
        // Goes out as the header's own click signal, so whatever answers a mouse click on a header
        // answers this as well.
        if (isHeader() && name == pressAction() && m_grid->isHeaderSort())
            Q_EMIT m_grid->horizontalHeader()->sectionClicked(m_col);
        else if (!isHeader() && name == toggleAction() && m_grid->isNode(gridRow()))
            m_grid->toggleNode(gridRow());
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // First in visual order, so the answer changes when the user moves columns.
    bool isFirstShownColumn() const
    {
        const GridShape shape = shapeOf(*m_grid);
        return !shape.cols.empty() && shape.cols.front() == m_col;
    }

    // Turns null when the grid is destroyed, which isValid() then reports.
    QPointer<Grid> m_grid;
    int m_row;
    int m_col;
};

class GridTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit GridTableAccessible(Grid *grid)
        : QAccessibleWidget(grid, QAccessible::Table)
    {
    }

    // Registered interfaces stay with QAccessible until deleted by id, so the table has to release
    // its cells itself.
    ~GridTableAccessible() override { forgetCells(); }

    // The unchecked cast rests on the factory being registered for Grid's meta-object.
    Grid *grid() const { return static_cast<Grid *>(widget()); }

    // The cell's interface, made once and kept until the grid's rows or columns change.
    QAccessibleInterface *cell(int modelRow, int modelCol) const
    {
        // Row in the upper 32 bits, column in the lower. Adding 1 turns the header's row -1 into
        // 0: header column 3 has key 3, and model row 0, column 3 has 4294967299.
        const quint64 key = (quint64(quint32(modelRow + 1)) << 32) | quint32(modelCol);
        // A remembered id may belong to an interface deleted elsewhere; the lookup then gives
        // null, and a new cell replaces the entry below.
        if (const auto it = m_cells.constFind(key); it != m_cells.cend()) {
            if (QAccessibleInterface *known = QAccessible::accessibleInterface(*it))
                return known;
        }
        // An endless walk over a large grid keeps no more than this many cells at a time.
        if (m_cells.size() > 20000)
            forgetCells();
        auto *made = new GridCellAccessible(grid(), modelRow, modelCol);
        // Registering hands the cell over to QAccessible; the table keeps just the id, through
        // which a deleted cell can be noticed.
        m_cells.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return ui::accessibleNameOf(grid());
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (grid()->selectionMode() == QAbstractItemView::MultiSelection
            || grid()->selectionMode() == QAbstractItemView::ExtendedSelection)
            s.multiSelectable = true;
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    int childCount() const override
    {
        // With 4 columns and 10 rows shown this is 44 with the header and 40 without.
        const GridShape shape = shapeOf(*grid());
        return int(shape.cols.size()) * (shape.rowCount + (shape.header ? 1 : 0));
    }

    // With the header and 4 columns shown, child 9 is 5 after the header's 4 are taken off, which
    // is table row 1, column 1. indexOfChild turns that back into 4 + 1 * 4 + 1 = 9.
    QAccessibleInterface *child(int index) const override
    {
        const GridShape shape = shapeOf(*grid());
        const int cols = int(shape.cols.size());
        // No columns must be caught here, before the division by cols.
        if (index < 0 || cols == 0)
            return nullptr;
        if (index < shape.headerCount())
            return cell(-1, shape.cols[size_t(index)]);
        index -= shape.headerCount();
        const int row = index / cols;
        if (row >= shape.rowCount)
            return nullptr;
        return cell(shape.modelRow(row), shape.cols[size_t(index % cols)]);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child || child->role() == QAccessible::Table)
            return -1;
        // Interfaces of any other class have no place in the cell numbering and give -1.
        const auto *cellIface = dynamic_cast<const GridCellAccessible *>(child);
        if (!cellIface || !cellIface->isValid())
            return -1;
        const GridShape shape = shapeOf(*grid());
        const int col = shape.tableCol(cellIface->modelCol());
        if (col < 0)
            return -1;
        if (cellIface->isHeader())
            return shape.header ? col : -1;
        const int row = shape.tableRow(cellIface->modelRow());
        return row < 0 ? -1 : shape.headerCount() + row * int(shape.cols.size()) + col;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        // The position comes in screen coordinates. The header is tried first, since it lies
        // outside the viewport that indexAt searches.
        const QPoint global(x, y);
        const QHeaderView *top = grid()->horizontalHeader();
        if (top->isVisible() && top->rect().contains(top->mapFromGlobal(global))) {
            const int col = top->logicalIndexAt(top->viewport()->mapFromGlobal(global));
            return col >= 0 ? cell(-1, col) : nullptr;
        }
        const QModelIndex at = grid()->indexAt(grid()->viewport()->mapFromGlobal(global));
        return at.isValid() ? cell(at.row(), at.column()) : nullptr;
    }

    // The current cell while the grid has the focus; of a current row whose current column is
    // not shown, the row's first cell shown.
    QAccessibleInterface *focusChild() const override
    {
        const QModelIndex current = grid()->currentIndex();
        if (!grid()->hasFocus() || !current.isValid())
            return nullptr;
        const GridShape shape = shapeOf(*grid());
        // A current row that is hidden has no cell to offer, so nothing is reported as focused.
        if (shape.cols.empty() || shape.tableRow(current.row()) < 0)
            return nullptr;
        const int col = shape.tableCol(current.column()) < 0 ? shape.cols.front() : current.column();
        return cell(current.row(), col);
    }

    // QAccessibleTableInterface
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    // Rows here are data rows alone; header cells are reached through child() or
    // columnHeaderCells().
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        const GridShape shape = shapeOf(*grid());
        if (row < 0 || row >= shape.rowCount || column < 0 || column >= int(shape.cols.size()))
            return nullptr;
        return cell(shape.modelRow(row), shape.cols[size_t(column)]);
    }
    // Rows are selected whole, so every column shown counts for each selected row.
    int selectedCellCount() const override { return selectedRowCount() * columnCount(); }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells;
        const GridShape shape = shapeOf(*grid());
        for (const int row : selectedRows()) {
            for (const int col : shape.cols)
                cells << cell(shape.modelRow(row), col);
        }
        return cells;
    }
    QString columnDescription(int column) const override
    {
        const GridShape shape = shapeOf(*grid());
        return column >= 0 && column < int(shape.cols.size()) ? grid()->header(shape.cols[size_t(column)]) : QString();
    }
    QString rowDescription(int row) const override
    {
        const GridShape shape = shapeOf(*grid());
        if (row < 0 || row >= shape.rowCount)
            return {};
        // Column 0 serves even while hidden, because the open visit mark belongs to the whole row.
        const QModelIndex first = grid()->model()->index(shape.modelRow(row), 0);
        return first.data(OpenVisitRole).toBool() ? QStringLiteral("open visit") : QString();
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    int columnCount() const override { return int(shapeOf(*grid()).cols.size()); }
    int rowCount() const override { return shapeOf(*grid()).rowCount; }
    QList<int> selectedColumns() const override { return {}; }
    // Translates grid rows to table rows and drops those not shown. With a header row and model
    // row 1 hidden, grid row 4 is model row 3 and table row 2.
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        const GridShape shape = shapeOf(*grid());
        for (const int gridRow : grid()->selectedRows()) {
            const int row = shape.tableRow(gridRow - grid()->fixedRows());
            if (row >= 0)
                rows << row;
        }
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override
    {
        const GridShape shape = shapeOf(*grid());
        return row >= 0 && row < shape.rowCount && grid()->isRowSelected(shape.modelRow(row) + grid()->fixedRows());
    }
    bool selectRow(int row) override
    {
        const GridShape shape = shapeOf(*grid());
        if (row < 0 || row >= shape.rowCount)
            return false;
        const int gridRow = shape.modelRow(row) + grid()->fixedRows();
        // In single selection the row chosen also becomes the current one; in the other modes the
        // row is passed to setRowSelected instead. The result tells only that the row number was
        // in range.
        if (grid()->selectionMode() == QAbstractItemView::SingleSelection)
            grid()->setRow(gridRow);
        else
            grid()->setRowSelected(gridRow, true);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override
    {
        const GridShape shape = shapeOf(*grid());
        if (row < 0 || row >= shape.rowCount)
            return false;
        grid()->setRowSelected(shape.modelRow(row) + grid()->fixedRows(), false);
        return true;
    }
    bool unselectColumn(int) override { return false; }
    // Cells are remembered by position, so after rows or columns move, an id already given out
    // would stand for different contents.
    void modelChange(QAccessibleTableModelChangeEvent *) override { forgetCells(); }

private:
    // Const because cell() calls it, which is why m_cells is mutable. Cell pointers handed out
    // earlier are dead afterwards and must not be used again.
    void forgetCells() const
    {
        // Works from a copy with the member already emptied, so nothing that happens during the
        // deletions can find an id that is being deleted. The copy is cheap, as QHash shares its
        // data.
        const auto ids = m_cells;
        m_cells.clear();
        for (const QAccessible::Id id : ids)
            QAccessible::deleteAccessibleInterface(id);
    }

    mutable QHash<quint64, QAccessible::Id> m_cells;
};

QList<QAccessibleInterface *> GridCellAccessible::columnHeaderCells() const
{
    // A header cell has no header of its own, and a hidden header offers none.
    if (!m_grid || isHeader() || m_grid->horizontalHeader()->isHidden())
        return {};
    // Asks the table for the header cell instead of making one here, so that all cells of a column
    // share one registered object.
    auto *table = dynamic_cast<GridTableAccessible *>(QAccessible::queryAccessibleInterface(m_grid.data()));
    return table ? QList<QAccessibleInterface *>{table->cell(-1, m_col)} : QList<QAccessibleInterface *>{};
}

QAccessibleInterface *makeGridAccessible(QWidget *widget)
{
    return new GridTableAccessible(static_cast<Grid *>(widget));
}

// The constant exists for its initialiser, which registers the factory while statics are
// initialised, with no call needed from elsewhere.
const bool gridAccessibleRegistered = ui::registerAccessible(Grid::staticMetaObject, &makeGridAccessible);

} // namespace

// Gives the number child() would take for a model index, or -1 for an invalid index, a hidden row
// or a grid with no column shown. With the header and 4 columns shown, table row 2, column 1 gives
// 4 + 2 * 4 + 1 = 13. A hidden column falls back to the row's first cell, as in focusChild, where
// indexOfChild would give -1.
int accessibleChildIndex(const Grid &grid, const QModelIndex &index)
{
    if (!index.isValid())
        return -1;
    const GridShape shape = shapeOf(grid);
    const int row = shape.tableRow(index.row());
    if (row < 0 || shape.cols.empty())
        return -1;
    const int col = std::max(shape.tableCol(index.column()), 0); // a hidden column: the row's first cell
    return shape.headerCount() + row * int(shape.cols.size()) + col;
}

} // namespace zv::grid
