/*
 * Presents a GridModel through a QTableView under grid row numbers, which count the header as row
 * 0 when there is a fixed row. Public calls take grid rows, check or clamp them, and pass modelRow
 * to the model. While m_redraw is off, inserting and removing rows also corrects m_pendingRow and
 * m_pendingSelection, which hold grid rows. The model's batch flag marks bulk work: header resizes
 * during it are not kept as user widths, and several change signals are held back.
 */
#include "platform/grid/Grid.h"

#include "platform/grid/GridDelegate.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/SortArrow.h"
#include "platform/text/AsciiCase.h"

#include <QHeaderView>

#include <algorithm>

namespace zv::grid {

// The grid's rows, columns and cells: counts, texts, row data, replies loaded whole, finding
// rows, and the columns' widths and hiding applied to the view.

Grid::Grid(QWidget *parent) : QTableView(parent), m_model(new GridModel(this))
{
    // The selection model used by the connections below is created by setModel, so this has to
    // come first. Setting another model later would bring a new selection model without those
    // connections.
    setModel(m_model);
    setItemDelegate(new GridDelegate(this));
    m_model->edited = [this](int r, int c) { Q_EMIT afterEdit(gridRow(r), c); };
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setMouseTracking(true);
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(0);
    pointSortArrowUpForAscending(horizontalHeader());
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->viewport()->setMouseTracking(true);
    horizontalHeader()->viewport()->installEventFilter(this);
    verticalHeader()->setMinimumSectionSize(1);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &Grid::onHeaderClicked);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &Grid::tellCurrent);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &Grid::tellCurrent);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (!current.isValid())
            markFocusCellLater();
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &Grid::markFocusCellLater);
    connect(m_model, &QAbstractItemModel::modelReset, this, &Grid::markFocusCellLater);
    // applyColumns sets batch so that its own resizes are not taken for a user's. A size of 0 is
    // ignored because hiding a section reports it, and the kept width must survive until the
    // column is shown again.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int newSize) {
        // A user's resize is kept as the column's width.
        if (size_t(section) < m_model->cols.size() && !m_model->batch && newSize > 0) {
            // A width set by hand ends the fitted layout: with m_fit empty, resizeEvent no longer
            // calls applyFit.
            m_fit.clear();
            m_model->cols[size_t(section)].widthTwips = pixelsToTwips(newSize);
            m_model->cols[size_t(section)].userSized = true;
            m_model->cols[size_t(section)].textSized = false;
            extendLastColumn();
        }
    });
}

Grid::~Grid()
{
    // Helpers that live as the grid's children and watch it (a control's row commands) hear no
    // more of it: Qt goes on sending the grid's and its viewport's events (the focus leaving)
    // while the base classes tear down, to a widget that is no grid any more.
    for (QObject *child : children()) {
        if (!child->isWidgetType()) {
            removeEventFilter(child);
            viewport()->removeEventFilter(child);
        }
    }
}

// With one fixed row, grid row 1 is model row 0 and the header comes out as -1, so a caller must
// rule the header out before using the result as an index.
int Grid::modelRow(int row) const
{
    return row - m_model->fixedRows;
}

int Grid::gridRow(int modelRow) const
{
    return modelRow + m_model->fixedRows;
}

bool Grid::isDataRow(int row) const
{
    return row >= m_model->fixedRows && row < rows();
}

int Grid::rows() const
{
    return int(m_model->rows.size()) + m_model->fixedRows;
}

void Grid::setRows(int count)
{
    count = std::max(count, m_model->fixedRows);
    const int have = rows();
    if (count > have) {
        m_model->insertRowsAt(int(m_model->rows.size()), count - have);
    } else if (count < have) {
        // With one fixed row and four rows in all, setRows(2) removes two rows from model row 1 on
        // and leaves one data row.
        m_model->removeRowsAt(modelRow(count), have - count);
        if (!m_redraw) {
            if (m_pendingRow >= count)
                m_pendingRow = -1;
            std::erase_if(m_pendingSelection, [count](int r) { return r >= count; });
        }
    }
}

int Grid::cols() const
{
    return int(m_model->cols.size());
}

void Grid::setCols(int count)
{
    m_model->setColumnCount(std::max(count, 0));
    if (m_redraw)
        applyColumns();
}

int Grid::fixedRows() const
{
    return m_model->fixedRows;
}

void Grid::setFixedRows(int count)
{
    // There can be no fixed row or one, shown as the horizontal header. Switching shifts the grid
    // number of each data row by one, while the model rows stay where they are.
    count = std::clamp(count, 0, 1);
    if (count == m_model->fixedRows)
        return;
    m_model->fixedRows = count;
    horizontalHeader()->setVisible(count == 1);
}

int Grid::fixedCols() const
{
    return m_model->fixedCols;
}

void Grid::setFixedCols(int count)
{
    m_model->fixedCols = std::max(count, 0);
    m_model->changedAll();
}

void Grid::clear()
{
    const bool wasBatch = m_model->batch;
    m_model->batch = true; // the view's reset is no user resize of the columns
    if (m_redraw)
        m_model->resetBegin();
    // Rows loaded from a reply hold an index into sources, so the two lists must be emptied
    // together. The columns themselves stay and lose only their header texts.
    m_model->rows.clear();
    m_model->sources.clear();
    m_model->anyHeights = false;
    m_model->anyHidden = false;
    for (Col &c : m_model->cols)
        c.header.clear();
    m_pendingRow = -1;
    m_pendingSelection.clear();
    if (m_redraw)
        m_model->resetEnd();
    m_model->batch = wasBatch;
    if (m_redraw)
        applyColumns();
}

QString Grid::textMatrix(int row, int col) const
{
    return textView(row, col).toString();
}

// Gives the header text for the fixed row, the cell's text for a data row and an empty view
// outside the grid. The view does not own its characters, so use it before the grid changes or
// take textMatrix, which copies.
QStringView Grid::textView(int row, int col) const
{
    if (col < 0 || col >= cols() || row < 0 || row >= rows())
        return {};
    if (row < m_model->fixedRows)
        return m_model->cols[size_t(col)].header;
    return m_model->cell(modelRow(row), col);
}

void Grid::setTextMatrix(int row, int col, const QString &text)
{
    if (col < 0 || col >= cols() || row < 0 || row >= rows())
        return;
    if (row < m_model->fixedRows) {
        setHeader(col, text);
        return;
    }
    m_model->setCell(modelRow(row), col, text);
    m_model->changedCell(modelRow(row), col);
}

int Grid::addRow(const QStringList &cells)
{
    const int mr = int(m_model->rows.size());
    m_model->insertRowsAt(mr, 1);
    Row &r = m_model->rows.back();
    // Cells beyond the last column are dropped, and a shorter list is stored at its own length.
    const int n = std::min<int>(int(cells.size()), cols());
    r.cells.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        r.cells.push_back(cells[i].isNull() ? emptyText() : cells[i]);
    if (!m_redraw || m_model->batch)
        return gridRow(mr);
    m_model->changedRow(mr);
    return gridRow(mr);
}

void Grid::insertRow(int row)
{
    // After clamping, rows() or anything larger appends, and a row above the data goes in right
    // under the header.
    row = std::clamp(row, m_model->fixedRows, rows());
    m_model->insertRowsAt(modelRow(row), 1);
    if (!m_redraw) {
        // Pending rows from the insertion point on move with their content: a pending row 5
        // becomes 6 after an insert at 3.
        if (m_pendingRow >= row)
            ++m_pendingRow;
        for (int &r : m_pendingSelection) {
            if (r >= row)
                ++r;
        }
    }
}

void Grid::removeRow(int row)
{
    if (!isDataRow(row))
        return;
    m_model->removeRowsAt(modelRow(row), 1);
    if (!m_redraw) {
        if (m_pendingRow == row)
            m_pendingRow = -1;
        else if (m_pendingRow > row)
            --m_pendingRow;
        // Erasing has to come before renumbering. The other way round, with row 3 removed, a
        // selected row 4 would first become 3 and then be erased as well.
        std::erase(m_pendingSelection, row);
        for (int &r : m_pendingSelection) {
            if (r > row)
                --r;
        }
    }
}

QVariant Grid::rowData(int row) const
{
    return isDataRow(row) ? m_model->rowData(modelRow(row)) : QVariant();
}

void Grid::setRowData(int row, const QVariant &data)
{
    // An invalid QVariant is kept as an empty text, so the row's stored data is valid after the
    // call.
    if (isDataRow(row))
        m_model->rows[size_t(modelRow(row))].data = data.isValid() ? data : QVariant(QString());
}

bool Grid::isOpenVisitRow(int row) const
{
    return isDataRow(row) && m_model->rows[size_t(modelRow(row))].openVisit;
}

void Grid::setOpenVisitRow(int row, bool open)
{
    if (!isDataRow(row) || m_model->rows[size_t(modelRow(row))].openVisit == open)
        return;
    m_model->rows[size_t(modelRow(row))].openVisit = open;
    m_model->changedRow(modelRow(row));
}

// Appends one row for each record ended by CR LF, without splitting the records into cells. The
// reply is kept once in a Source, and each row stores that source's index, an offset and a length.
// For "a", CR LF, "b", CR LF, "c" the rows get (0, 1) and (3, 1), "c" is dropped and the result is
// 2.
int Grid::fillFromText(const QString &reply, const std::vector<int> &pieceOfCol, int rowDataPiece, QChar delimiter)
{
    auto source = std::make_shared<Source>();
    source->text = reply;
    source->pieceOfCol = pieceOfCol;
    source->dataPiece = rowDataPiece;
    source->wholeRecord = rowDataPiece == WholeRecord;
    source->delimiter = delimiter;
    const QStringView text(source->text);

    std::vector<std::pair<int, int>> lines;
    lines.reserve(size_t(text.count(u'\n')));
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf(u"\r\n", start);
        if (end < 0)
            break; // the text after the last CR LF is no record
        lines.emplace_back(int(start), int(end - start));
        start = end + 2;
    }
    // Returning before the source is added means that a reply without a complete record changes
    // nothing in the model.
    if (lines.empty())
        return 0;

    const int srcIndex = int(m_model->sources.size());
    m_model->sources.push_back(std::move(source));
    const int first = int(m_model->rows.size());
    const int count = int(lines.size());
    if (!m_model->batch)
        m_model->appendBegin(first, first + count - 1);
    m_model->rows.reserve(m_model->rows.size() + lines.size());
    for (const auto &[begin, length] : lines) {
        Row &r = m_model->rows.emplace_back();
        r.src = srcIndex;
        r.begin = begin;
        r.length = length;
    }
    if (!m_model->batch)
        m_model->appendEnd();
    return count;
}

void Grid::setHeader(int col, const QString &text)
{
    if (col < 0 || col >= cols())
        return;
    m_model->cols[size_t(col)].header = text;
    if (!m_model->batch)
        Q_EMIT m_model->headerDataChanged(Qt::Horizontal, col, col);
}

QString Grid::headerAccessibleName(int col) const
{
    return col >= 0 && col < cols() ? m_model->cols[size_t(col)].accessibleHeader : QString();
}

void Grid::setHeaderAccessibleName(int col, const QString &name)
{
    if (col >= 0 && col < cols())
        m_model->cols[size_t(col)].accessibleHeader = name;
}

void Grid::setHeaders(const QStringList &texts)
{
    // Columns are added when the texts need them but not taken away; columns beyond the last text
    // keep their headers.
    if (cols() < texts.size())
        setCols(int(texts.size()));
    for (int i = 0; i < texts.size(); ++i)
        setHeader(i, texts[i]);
}

int Grid::findRow(QStringView text, int col, int startRow) const
{
    if (col < 0 || col >= cols())
        return -1;
    // A startRow before the data is moved to the first data row, so the header is not searched.
    // The match is on the whole text with its letter case, unlike findRowPrefix.
    for (int r = std::max(startRow, firstDataRow()); r < rows(); ++r) {
        if (m_model->cell(modelRow(r), col) == text)
            return r;
    }
    return -1;
}

int Grid::findRowData(const QVariant &data, int startRow) const
{
    for (int r = std::max(startRow, firstDataRow()); r < rows(); ++r) {
        if (m_model->rowData(modelRow(r)) == data)
            return r;
    }
    return -1;
}

int Grid::findRowPrefix(QStringView prefix, int col, int startRow) const
{
    if (col < 0 || col >= cols())
        return -1;
    for (int r = std::max(startRow, firstDataRow()); r < rows(); ++r) {
        if (zv::text::asciiStartsWithNoCase(m_model->cell(modelRow(r), col), prefix))
            return r;
    }
    return -1;
}

void Grid::applyColumns()
{
    const bool wasBatch = m_model->batch;
    m_model->batch = true; // keeps sectionResized from taking these as user resizes
    for (int c = 0; c < cols(); ++c) {
        const Col &col = m_model->cols[size_t(c)];
        // A negative width stands for the header's default section size.
        horizontalHeader()->resizeSection(c, col.widthTwips < 0 ? horizontalHeader()->defaultSectionSize()
                                                                 : twipsToPixels(col.widthTwips));
        setColumnHidden(c, col.hidden);
    }
    m_model->batch = wasBatch;
    extendLastColumn();
}

void Grid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // The fit is worked out again only when the viewport's width differs from m_fitWidth, so a
    // change of height alone does not trigger it.
    if (!m_fit.empty() && viewport()->width() != m_fitWidth)
        applyFit();
    extendLastColumn();
}

int Grid::twipsToPixels(int twips) const
{
    // An inch has 1440 twips: at 96 dpi, 1500 twips are 100 pixels.
    return qRound(double(twips) * logicalDpiX() / 1440.0);
}

int Grid::pixelsToTwips(int pixels) const
{
    // Whole pixels lose detail on the way back: 100 twips at 96 dpi are shown as 7 pixels, which
    // return as 105 twips.
    return qRound(double(pixels) * 1440.0 / logicalDpiX());
}

} // namespace zv::grid
