#include "platform/grid/Grid.h"

#include "platform/grid/GridCompare.h"
#include "platform/grid/SortArrow.h"
#include "platform/grid/TabText.h"
#include "platform/text/AsciiCase.h"

#include <QAbstractTableModel>
#include <QFile>
#include <QHash>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSaveFile>
#include <QMetaProperty>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <numeric>

namespace zv::grid {

namespace {

const QString &emptyText()
{
    // A non-null empty text: a null entry in a row's cells means "read it from the reply".
    static const QString empty = QStringLiteral("");
    return empty;
}

QStringView pieceOf(QStringView line, QChar delimiter, int n)
{
    if (n < 1)
        return {};
    qsizetype start = 0;
    for (int i = 1; i < n; ++i) {
        const qsizetype next = line.indexOf(delimiter, start);
        if (next < 0)
            return {};
        start = next + 1;
    }
    const qsizetype end = line.indexOf(delimiter, start);
    return end < 0 ? line.sliced(start) : line.sliced(start, end - start);
}

bool isAscending(SortOrder order)
{
    const int v = int(order);
    return v >= 1 && v <= 8 && (v % 2) == 1;
}

bool isDescending(SortOrder order)
{
    const int v = int(order);
    return v >= 1 && v <= 8 && (v % 2) == 0;
}

bool truthText(QStringView t)
{
    return t == u"1" || t == u"-1" || zv::text::asciiEqualsNoCase(t, u"True");
}

QPixmap outlineMark(bool collapsed, const QPalette &palette)
{
    QPixmap pm(11, 11);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(palette.color(QPalette::Text));
    p.drawRect(0, 0, 10, 10);
    p.drawLine(2, 5, 8, 5);
    if (collapsed)
        p.drawLine(5, 2, 5, 8);
    return pm;
}

} // namespace

struct CellStyle
{
    QColor fore;
    QColor back;
    qint8 bold = -1;
    qint8 check = -1;
    QString tip;
};

struct RowStyle
{
    CellStyle row;
    std::vector<CellStyle> cells;
};

// One reply loaded by fillFromText; its rows point into the text.
struct Source
{
    QString text;
    std::vector<int> pieceOfCol;
    int dataPiece = 0;
    QChar delimiter;
};

struct Row
{
    int src = -1;
    int begin = 0;
    int length = 0;
    std::vector<QString> cells; // null entries fall back to the reply piece
    QVariant data;
    std::unique_ptr<RowStyle> style;
    int height = -1; // pixels; -1: default
    quint8 level = 0;
    bool node = false;
    bool collapsed = false;
    bool hidden = false;
    bool outlineHidden = false;
};

struct Col
{
    QString header;
    int widthTwips = -1;
    bool hidden = false;
    DataType type = DataType::Text;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    SortOrder sort = SortOrder::None;
    bool merge = false;
    bool bold = false;
    QColor fore;
    QString valueListText;
    QHash<QString, QString> valueTexts; // from the value list: value -> shown text
};

// The grid's storage: data rows only (the header row lives in the columns).
class GridModel : public QAbstractTableModel
{
public:
    explicit GridModel(Grid *grid) : QAbstractTableModel(grid), m_grid(grid) {}

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(cols.size()); }

    QStringView cell(int r, int c) const
    {
        const Row &row = rows[size_t(r)];
        if (size_t(c) < row.cells.size() && !row.cells[size_t(c)].isNull())
            return row.cells[size_t(c)];
        if (row.src >= 0) {
            const Source &s = *sources[size_t(row.src)];
            if (size_t(c) < s.pieceOfCol.size()) {
                const QStringView line = QStringView(s.text).sliced(row.begin, row.length);
                return pieceOf(line, s.delimiter, s.pieceOfCol[size_t(c)]);
            }
        }
        return {};
    }

    // What a cell shows: its column's text for a listed value, else the cell's own text.
    QString shownText(int r, int c) const
    {
        const QStringView value = cell(r, c);
        const Col &col = cols[size_t(c)];
        if (!col.valueTexts.isEmpty()) {
            const auto it = col.valueTexts.constFind(value.toString());
            if (it != col.valueTexts.cend())
                return *it;
        }
        return value.toString();
    }

    void setCell(int r, int c, const QString &text)
    {
        Row &row = rows[size_t(r)];
        if (row.cells.size() <= size_t(c))
            row.cells.resize(size_t(c) + 1);
        row.cells[size_t(c)] = text.isNull() ? emptyText() : text;
    }

    QVariant rowData(int r) const
    {
        const Row &row = rows[size_t(r)];
        if (row.data.isValid() || row.src < 0)
            return row.data;
        const Source &s = *sources[size_t(row.src)];
        const QStringView line = QStringView(s.text).sliced(row.begin, row.length);
        if (s.dataPiece == Grid::WholeRecord)
            return line.toString();
        if (s.dataPiece > 0)
            return pieceOf(line, s.delimiter, s.dataPiece).toString();
        return {};
    }

    const CellStyle *style(int r, int c) const
    {
        const RowStyle *rs = rows[size_t(r)].style.get();
        if (!rs || size_t(c) >= rs->cells.size())
            return nullptr;
        return &rs->cells[size_t(c)];
    }
    const CellStyle *rowStyle(int r) const
    {
        const RowStyle *rs = rows[size_t(r)].style.get();
        return rs ? &rs->row : nullptr;
    }
    CellStyle &editStyle(int r, int c)
    {
        Row &row = rows[size_t(r)];
        if (!row.style)
            row.style = std::make_unique<RowStyle>();
        if (c < 0)
            return row.style->row;
        if (row.style->cells.size() <= size_t(c))
            row.style->cells.resize(size_t(c) + 1);
        return row.style->cells[size_t(c)];
    }

    CheckState checkState(int r, int c) const
    {
        if (const CellStyle *s = style(r, c); s && s->check >= 0)
            return CheckState(s->check);
        if (size_t(c) < cols.size() && cols[size_t(c)].type == DataType::Boolean)
            return truthText(cell(r, c)) ? CheckState::Checked : CheckState::Unchecked;
        return CheckState::None;
    }

    bool isMergedAway(int r, int c) const
    {
        return r > 0 && cols[size_t(c)].merge && cell(r, c) == cell(r - 1, c);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        const int r = index.row();
        const int c = index.column();
        const Col &col = cols[size_t(c)];
        const CellStyle *cs = style(r, c);
        const CellStyle *rs = rowStyle(r);
        switch (role) {
        case Qt::DisplayRole:
            if (checkState(r, c) != CheckState::None || isMergedAway(r, c))
                return {};
            return shownText(r, c);
        case Qt::EditRole:
            return cell(r, c).toString();
        case Qt::CheckStateRole:
            switch (checkState(r, c)) {
            case CheckState::None:
                return {};
            case CheckState::Unchecked:
                return Qt::Unchecked;
            case CheckState::Checked:
                return Qt::Checked;
            case CheckState::Grayed:
                return Qt::PartiallyChecked;
            }
            return {};
        case Qt::FontRole: {
            int bold = cs ? cs->bold : -1;
            if (bold < 0 && rs)
                bold = rs->bold;
            if (bold < 0)
                bold = col.bold ? 1 : 0;
            if (bold == 1) {
                QFont f = m_grid->font();
                f.setBold(true);
                return f;
            }
            return {};
        }
        case Qt::ForegroundRole:
            if (cs && cs->fore.isValid())
                return cs->fore;
            if (rs && rs->fore.isValid())
                return rs->fore;
            if (col.fore.isValid())
                return col.fore;
            return {};
        case Qt::BackgroundRole:
            if (cs && cs->back.isValid())
                return cs->back;
            if (rs && rs->back.isValid())
                return rs->back;
            if (c < fixedCols)
                return m_grid->palette().color(QPalette::Button);
            return {};
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(col.align);
        case Qt::DecorationRole: {
            const Row &row = rows[size_t(r)];
            if (row.node && c == m_grid->outlineCol()) {
                static const QPixmap open = outlineMark(false, m_grid->palette());
                static const QPixmap closed = outlineMark(true, m_grid->palette());
                return row.collapsed ? closed : open;
            }
            return {};
        }
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && section >= 0 && size_t(section) < cols.size()) {
            if (role == Qt::DisplayRole)
                return cols[size_t(section)].header;
            if (role == Qt::TextAlignmentRole)
                return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        }
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (m_grid->isEditable() && checkState(index.row(), index.column()) == CheckState::None)
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole)
            return false;
        setCell(index.row(), index.column(), value.toString());
        Q_EMIT dataChanged(index, index);
        Q_EMIT m_grid->afterEdit(m_grid->gridRow(index.row()), index.column());
        return true;
    }

    void changedRow(int r)
    {
        if (!batch && !cols.empty())
            Q_EMIT dataChanged(index(r, 0), index(r, int(cols.size()) - 1));
    }
    void changedCell(int r, int c)
    {
        if (!batch)
            Q_EMIT dataChanged(index(r, c), index(r, c));
    }
    void changedAll()
    {
        if (!batch && !rows.empty() && !cols.empty())
            Q_EMIT dataChanged(index(0, 0), index(int(rows.size()) - 1, int(cols.size()) - 1));
    }

    void resetBegin() { beginResetModel(); }
    void resetEnd() { endResetModel(); }
    void appendBegin(int first, int last) { beginInsertRows({}, first, last); }
    void appendEnd() { endInsertRows(); }

    void beginBatch()
    {
        batch = true;
        beginResetModel();
    }
    void endBatch()
    {
        endResetModel();
        batch = false;
    }

    void insertRows(int at, int count)
    {
        if (count <= 0)
            return;
        if (!batch)
            beginInsertRows({}, at, at + count - 1);
        std::vector<Row> fresh(static_cast<size_t>(count));
        rows.insert(rows.begin() + at, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
        if (!batch)
            endInsertRows();
    }

    void removeRowsAt(int at, int count)
    {
        if (count <= 0)
            return;
        if (!batch)
            beginRemoveRows({}, at, at + count - 1);
        rows.erase(rows.begin() + at, rows.begin() + at + count);
        if (rows.empty())
            sources.clear();
        if (!batch)
            endRemoveRows();
    }

    void setColumnCount(int count)
    {
        const int old = int(cols.size());
        if (count == old)
            return;
        if (count > old) {
            if (!batch)
                beginInsertColumns({}, old, count - 1);
            cols.resize(size_t(count));
            if (!batch)
                endInsertColumns();
        } else {
            if (!batch)
                beginRemoveColumns({}, count, old - 1);
            cols.resize(size_t(count));
            for (Row &r : rows) {
                if (r.cells.size() > size_t(count))
                    r.cells.resize(size_t(count));
            }
            if (!batch)
                endRemoveColumns();
        }
    }

    // Reorders the rows so that new position i holds old row order[i].
    void permute(const std::vector<int> &order)
    {
        if (!batch)
            Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        std::vector<Row> sorted;
        sorted.reserve(rows.size());
        for (int old : order)
            sorted.push_back(std::move(rows[size_t(old)]));
        rows.swap(sorted);
        if (!batch) {
            std::vector<int> newPos(order.size());
            for (size_t i = 0; i < order.size(); ++i)
                newPos[size_t(order[i])] = int(i);
            const QModelIndexList from = persistentIndexList();
            QModelIndexList to;
            to.reserve(from.size());
            for (const QModelIndex &i : from)
                to.append(i.isValid() ? index(newPos[size_t(i.row())], i.column()) : QModelIndex());
            changePersistentIndexList(from, to);
            Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        }
    }

    std::vector<Row> rows;
    std::vector<Col> cols;
    std::vector<std::shared_ptr<Source>> sources;
    int fixedRows = 1;
    int fixedCols = 0;
    bool batch = false;
    bool anyHeights = false;
    bool anyHidden = false;

private:
    Grid *m_grid;
};

namespace {

// One sort key of one row, worked out once per sort.
struct Key
{
    QStringView text;
    double number = 0;
    qint64 date = 0;
    qint8 kind = 0;
};

} // namespace

Grid::Grid(QWidget *parent) : QTableView(parent), m_model(new GridModel(this))
{
    setModel(m_model);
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
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { onCurrentChanged(current); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int newSize) {
        // A user's resize is kept as the column's width.
        if (size_t(section) < m_model->cols.size() && !m_model->batch && newSize > 0)
            m_model->cols[size_t(section)].widthTwips = pixelsToTwips(newSize);
    });
}

Grid::~Grid() = default;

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
        m_model->insertRows(int(m_model->rows.size()), count - have);
    } else if (count < have) {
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
    m_model->insertRows(mr, 1);
    Row &r = m_model->rows.back();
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
    row = std::clamp(row, m_model->fixedRows, rows());
    m_model->insertRows(modelRow(row), 1);
    if (!m_redraw) {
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
    if (isDataRow(row))
        m_model->rows[size_t(modelRow(row))].data = data.isValid() ? data : QVariant(QString());
}

int Grid::fillFromText(const QString &reply, const std::vector<int> &pieceOfCol, int rowDataPiece, QChar delimiter)
{
    auto source = std::make_shared<Source>();
    source->text = reply;
    source->pieceOfCol = pieceOfCol;
    source->dataPiece = rowDataPiece;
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

void Grid::setHeaders(const QStringList &texts)
{
    if (cols() < texts.size())
        setCols(int(texts.size()));
    for (int i = 0; i < texts.size(); ++i)
        setHeader(i, texts[i]);
}

bool Grid::colHidden(int col) const
{
    return col >= 0 && col < cols() && m_model->cols[size_t(col)].hidden;
}

void Grid::setColHidden(int col, bool hidden)
{
    if (col < 0 || col >= cols())
        return;
    m_model->cols[size_t(col)].hidden = hidden;
    if (m_redraw)
        setColumnHidden(col, hidden);
}

int Grid::colWidth(int col) const
{
    if (col < 0 || col >= cols())
        return 0;
    const int w = m_model->cols[size_t(col)].widthTwips;
    return w >= 0 ? w : pixelsToTwips(horizontalHeader()->defaultSectionSize());
}

void Grid::setColWidth(int col, int twips)
{
    if (col < 0 || col >= cols())
        return;
    m_model->cols[size_t(col)].widthTwips = std::max(twips, -1);
    if (m_redraw) {
        const bool wasBatch = m_model->batch;
        m_model->batch = true; // our own resize is no user resize
        horizontalHeader()->resizeSection(col, twips < 0 ? horizontalHeader()->defaultSectionSize() : twipsToPixels(twips));
        m_model->batch = wasBatch;
    }
}

DataType Grid::colDataType(int col) const
{
    return col >= 0 && col < cols() ? m_model->cols[size_t(col)].type : DataType::Text;
}

void Grid::setColDataType(int col, DataType type)
{
    if (col < 0 || col >= cols())
        return;
    m_model->cols[size_t(col)].type = type;
    m_model->changedAll();
}

Qt::Alignment Grid::colAlignment(int col) const
{
    return col >= 0 && col < cols() ? m_model->cols[size_t(col)].align : Qt::Alignment();
}

void Grid::setColAlignment(int col, Qt::Alignment alignment)
{
    if (col < 0 || col >= cols())
        return;
    m_model->cols[size_t(col)].align = alignment;
    m_model->changedAll();
}

SortOrder Grid::colSort(int col) const
{
    return col >= 0 && col < cols() ? m_model->cols[size_t(col)].sort : SortOrder::None;
}

void Grid::setColSort(int col, SortOrder order)
{
    if (col >= 0 && col < cols())
        m_model->cols[size_t(col)].sort = order;
}

bool Grid::colMerge(int col) const
{
    return col >= 0 && col < cols() && m_model->cols[size_t(col)].merge;
}

void Grid::setColMerge(int col, bool merge)
{
    if (col < 0 || col >= cols())
        return;
    m_model->cols[size_t(col)].merge = merge;
    m_model->changedAll();
}

QString Grid::colValueList(int col) const
{
    return col >= 0 && col < cols() ? m_model->cols[size_t(col)].valueListText : QString();
}

void Grid::setColValueList(int col, const QString &list)
{
    if (col < 0 || col >= cols())
        return;
    Col &c = m_model->cols[size_t(col)];
    c.valueListText = list;
    c.valueTexts.clear();
    for (const QString &entry : list.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        // "#value;text" maps a value; an entry without "#" is a text that stands for itself.
        if (!entry.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype semicolon = entry.indexOf(QLatin1Char(';'));
        if (semicolon < 0)
            continue;
        const QString value = entry.mid(1, semicolon - 1);
        if (!c.valueTexts.contains(value))
            c.valueTexts.insert(value, entry.mid(semicolon + 1));
    }
    m_model->changedAll();
}

void Grid::setColValueTexts(int col, const QList<std::pair<QString, QString>> &entries)
{
    if (col < 0 || col >= cols())
        return;
    Col &c = m_model->cols[size_t(col)];
    QStringList list;
    c.valueTexts.clear();
    for (const auto &[value, text] : entries) {
        list << QLatin1Char('#') + value + QLatin1Char(';') + text;
        if (!c.valueTexts.contains(value))
            c.valueTexts.insert(value, text);
    }
    c.valueListText = list.join(QLatin1Char('|'));
    m_model->changedAll();
}

QString Grid::displayText(int row, int col) const
{
    if (col < 0 || col >= cols() || row < 0 || row >= rows())
        return {};
    if (row < m_model->fixedRows)
        return m_model->cols[size_t(col)].header;
    return m_model->shownText(modelRow(row), col);
}

void Grid::autoSize(int firstCol, int lastCol)
{
    firstCol = std::max(firstCol, 0);
    lastCol = std::min(lastCol, cols() - 1);
    const QFontMetrics fm(font());
    QFont boldFont = font();
    boldFont.setBold(true);
    const QFontMetrics bold(boldFont);
    const QFontMetrics hm(horizontalHeader()->font());
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 4;
    const int n = int(m_model->rows.size());
    // Long lists measure only their longest texts: measuring every cell of 100,000 rows would
    // take seconds, and the widest text is nearly always among the longest ones.
    constexpr int measureAll = 2000;
    constexpr int longest = 64;
    for (int c = firstCol; c <= lastCol; ++c) {
        int px = hm.horizontalAdvance(m_model->cols[size_t(c)].header) + margin + (isHeaderSort() ? 16 : 0);
        auto measure = [&](int r) {
            if (m_model->checkState(r, c) != CheckState::None)
                return 20;
            const QString t = m_model->shownText(r, c);
            const bool isBold = m_model->data(m_model->index(r, c), Qt::FontRole).isValid();
            return (isBold ? bold : fm).horizontalAdvance(t) + margin;
        };
        if (n <= measureAll) {
            for (int r = 0; r < n; ++r)
                px = std::max(px, measure(r));
        } else {
            std::vector<std::pair<qsizetype, int>> top;
            top.reserve(longest + 1);
            for (int r = 0; r < n; ++r) {
                const qsizetype len = m_model->cell(r, c).size();
                if (top.size() < size_t(longest) || len > top.front().first) {
                    top.emplace_back(len, r);
                    std::push_heap(top.begin(), top.end(), std::greater<>());
                    if (top.size() > size_t(longest)) {
                        std::pop_heap(top.begin(), top.end(), std::greater<>());
                        top.pop_back();
                    }
                }
            }
            for (const auto &e : top)
                px = std::max(px, measure(e.second));
        }
        setColWidth(c, pixelsToTwips(px));
    }
}

void Grid::fitRowHeights(int firstCol, int lastCol)
{
    firstCol = std::max(firstCol, 0);
    lastCol = std::min(lastCol, cols() - 1);
    const int base = verticalHeader()->defaultSectionSize();
    const int margin = 4;
    const QFontMetrics fm(font());
    for (int r = 0; r < int(m_model->rows.size()); ++r) {
        int h = base;
        for (int c = firstCol; c <= lastCol; ++c) {
            if (m_model->cols[size_t(c)].hidden)
                continue;
            const int w = m_model->cols[size_t(c)].widthTwips < 0 ? horizontalHeader()->defaultSectionSize()
                                                                   : twipsToPixels(m_model->cols[size_t(c)].widthTwips);
            if (w <= margin)
                continue;
            const QString t = m_model->cell(r, c).toString();
            if (t.isEmpty())
                continue;
            const int flags = wordWrap() ? int(Qt::TextWordWrap) : 0;
            const QRect rect = fm.boundingRect(QRect(0, 0, w - 2 * margin, 1 << 20), flags, t);
            h = std::max(h, rect.height() + 2 * margin);
        }
        m_model->rows[size_t(r)].height = h == base ? -1 : h;
        if (h != base)
            m_model->anyHeights = true;
    }
    if (m_redraw)
        applyRows();
}

int Grid::rowHeightTwips(int row) const
{
    if (!isDataRow(row))
        return pixelsToTwips(horizontalHeader()->height());
    const int h = m_model->rows[size_t(modelRow(row))].height;
    return pixelsToTwips(h < 0 ? verticalHeader()->defaultSectionSize() : h);
}

void Grid::sort(int firstCol, int lastCol, SortOrder order)
{
    firstCol = std::max(firstCol, 0);
    lastCol = std::min(lastCol, cols() - 1);
    const int n = int(m_model->rows.size());
    if (n < 2 || order == SortOrder::None || firstCol > lastCol)
        return;

    struct KeyCol
    {
        int col;
        SortOrder order;
        std::vector<Key> keys;
        QString folded; // the keys' texts in upper case, one buffer for all rows
    };
    std::vector<KeyCol> keyCols;
    const bool custom = order == SortOrder::Custom;
    if (!custom) {
        for (int c = firstCol; c <= lastCol; ++c) {
            SortOrder o = order == SortOrder::UseColSort ? m_model->cols[size_t(c)].sort : order;
            if (o == SortOrder::None || o == SortOrder::UseColSort)
                continue;
            KeyCol kc{c, o, std::vector<Key>(size_t(n)), QString()};
            const DataType type = m_model->cols[size_t(c)].type;
            for (int r = 0; r < n; ++r) {
                Key &k = kc.keys[size_t(r)];
                k.text = m_model->cell(r, c);
                switch (o) {
                case SortOrder::GenericAscending:
                case SortOrder::GenericDescending:
                    if (type == DataType::Boolean) {
                        const CheckState s = m_model->checkState(r, c);
                        k.kind = (s == CheckState::Checked || s == CheckState::Grayed) ? 1 : 0;
                    } else if (type == DataType::Date) {
                        if (const auto d = parseDateKey(k.text)) {
                            k.kind = 1;
                            k.date = *d;
                        }
                    } else if (k.text.isEmpty()) {
                        k.kind = 0;
                    } else if (const auto v = parseNumber(k.text)) {
                        k.kind = 1;
                        k.number = *v;
                    } else {
                        k.kind = 2;
                    }
                    break;
                case SortOrder::NumericAscending:
                case SortOrder::NumericDescending:
                    k.number = parseNumber(k.text).value_or(0);
                    break;
                default:
                    break;
                }
            }
            // Case-blind orders compare texts folded once here, so each comparison is a plain
            // code-unit compare instead of folding both texts again.
            const bool fold = o == SortOrder::NoCaseAscending || o == SortOrder::NoCaseDescending
                              || ((o == SortOrder::GenericAscending || o == SortOrder::GenericDescending)
                                  && type != DataType::Boolean);
            if (fold) {
                qsizetype total = 0;
                for (const Key &k : kc.keys)
                    total += k.text.size();
                kc.folded.resize(total);
                QChar *out = kc.folded.data();
                std::vector<qsizetype> offsets(static_cast<size_t>(n));
                qsizetype at = 0;
                for (int r = 0; r < n; ++r) {
                    const QStringView t = kc.keys[size_t(r)].text;
                    offsets[size_t(r)] = at;
                    for (QChar ch : t)
                        out[at++] = QChar(zv::text::asciiUpper(ch.unicode()));
                }
                const QChar *base = kc.folded.constData();
                for (int r = 0; r < n; ++r) {
                    Key &k = kc.keys[size_t(r)];
                    k.text = QStringView(base + offsets[size_t(r)], k.text.size());
                }
            }
            keyCols.push_back(std::move(kc));
        }
        if (keyCols.empty())
            return;
    } else if (!m_comparer) {
        return;
    } else if (m_prepareSort) {
        m_prepareSort();
    }

    std::vector<int> perm(static_cast<size_t>(n));
    std::iota(perm.begin(), perm.end(), 0);
    const int fixed = m_model->fixedRows;
    auto compareKey = [&](const KeyCol &kc, const Key &x, const Key &y) -> int {
        const DataType type = m_model->cols[size_t(kc.col)].type;
        int c = 0;
        switch (kc.order) {
        case SortOrder::GenericAscending:
        case SortOrder::GenericDescending:
            if (x.kind != y.kind) {
                c = x.kind < y.kind ? -1 : 1;
            } else if (type == DataType::Boolean) {
                c = 0;
            } else if (type == DataType::Date) {
                if (x.kind == 1)
                    c = x.date < y.date ? -1 : (x.date > y.date ? 1 : 0);
                else
                    c = x.text.compare(y.text);
            } else if (x.kind == 1) {
                c = x.number < y.number ? -1 : (x.number > y.number ? 1 : 0);
            } else if (x.kind == 2) {
                c = x.text.compare(y.text);
            }
            break;
        case SortOrder::NumericAscending:
        case SortOrder::NumericDescending:
            c = x.number < y.number ? -1 : (x.number > y.number ? 1 : 0);
            break;
        case SortOrder::NoCaseAscending:
        case SortOrder::NoCaseDescending:
        case SortOrder::StringAscending:
        case SortOrder::StringDescending:
            c = x.text.compare(y.text);
            break;
        default:
            break;
        }
        return isDescending(kc.order) ? -c : c;
    };
    if (custom) {
        std::stable_sort(perm.begin(), perm.end(),
                         [&](int a, int b) { return m_comparer(a + fixed, b + fixed) < 0; });
    } else if (keyCols.size() == 1) {
        // One key: sort the keys themselves, which keeps the compared data together in memory.
        const KeyCol &kc = keyCols.front();
        std::vector<std::pair<Key, int>> entries;
        entries.reserve(size_t(n));
        for (int r = 0; r < n; ++r)
            entries.emplace_back(kc.keys[size_t(r)], r);
        std::stable_sort(entries.begin(), entries.end(),
                         [&](const auto &a, const auto &b) { return compareKey(kc, a.first, b.first) < 0; });
        for (int i = 0; i < n; ++i)
            perm[size_t(i)] = entries[size_t(i)].second;
    } else {
        std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
            for (const KeyCol &kc : keyCols) {
                const int c = compareKey(kc, kc.keys[size_t(a)], kc.keys[size_t(b)]);
                if (c != 0)
                    return c < 0;
            }
            return false;
        });
    }
    keyCols.clear(); // the keys point into the rows about to move

    m_model->permute(perm);
    if (!m_redraw) {
        std::vector<int> newPos(perm.size());
        for (size_t i = 0; i < perm.size(); ++i)
            newPos[size_t(perm[i])] = int(i);
        if (isDataRow(m_pendingRow))
            m_pendingRow = gridRow(newPos[size_t(modelRow(m_pendingRow))]);
        for (int &r : m_pendingSelection)
            r = gridRow(newPos[size_t(modelRow(r))]);
    } else {
        applyRows();
    }
    if (m_headerSort) {
        if (firstCol == lastCol && order != SortOrder::UseColSort) {
            // A custom order's direction is the comparer's; the column remembers which it is.
            const SortOrder shown = order == SortOrder::Custom ? m_model->cols[size_t(firstCol)].sort : order;
            horizontalHeader()->setSortIndicatorShown(true);
            horizontalHeader()->setSortIndicator(firstCol, isDescending(shown) ? Qt::DescendingOrder : Qt::AscendingOrder);
        } else {
            horizontalHeader()->setSortIndicatorShown(false);
        }
    }
}

void Grid::setComparer(Comparer comparer, SortPreparer prepare)
{
    m_comparer = std::move(comparer);
    m_prepareSort = std::move(prepare);
}

bool Grid::isHeaderSort() const
{
    return m_headerSort;
}

void Grid::setHeaderSort(bool on)
{
    m_headerSort = on;
    horizontalHeader()->setSortIndicatorShown(false);
}

void Grid::onHeaderClicked(int section)
{
    if (!m_headerSort || section < 0 || section >= cols() || m_model->rows.empty())
        return;
    SortOrder order = (section == m_lastHeaderCol && isAscending(m_lastHeaderOrder)) ? SortOrder::GenericDescending
                                                                                      : SortOrder::GenericAscending;
    Q_EMIT beforeSort(section, &order);
    if (order == SortOrder::None)
        return;
    sort(section, order);
    m_lastHeaderCol = section;
    m_lastHeaderOrder = order;
    Q_EMIT afterSort(section, order);
}

int Grid::row() const
{
    if (!m_redraw)
        return m_pendingRow;
    const QModelIndex current = currentIndex();
    return current.isValid() ? gridRow(current.row()) : -1;
}

void Grid::setRow(int row)
{
    if (!m_redraw) {
        m_pendingRow = isDataRow(row) ? row : -1;
        m_pendingSelection.clear();
        if (m_pendingRow >= 0)
            m_pendingSelection.push_back(m_pendingRow);
        return;
    }
    if (!isDataRow(row)) {
        selectionModel()->clear();
        return;
    }
    const int c = std::clamp(col(), 0, std::max(cols() - 1, 0));
    selectionModel()->setCurrentIndex(m_model->index(modelRow(row), c),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int Grid::col() const
{
    if (!m_redraw)
        return m_pendingCol;
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : 0;
}

void Grid::setCol(int col)
{
    if (col < 0 || col >= cols())
        return;
    m_pendingCol = col;
    if (m_redraw && currentIndex().isValid())
        selectionModel()->setCurrentIndex(m_model->index(currentIndex().row(), col), QItemSelectionModel::NoUpdate);
}

void Grid::setMultiSelect(bool on)
{
    m_multi = on;
    setSelectionMode(on ? ExtendedSelection : SingleSelection);
}

QList<int> Grid::selectedRows() const
{
    QList<int> out;
    if (!m_redraw) {
        std::vector<int> sel = m_pendingSelection;
        std::sort(sel.begin(), sel.end());
        sel.erase(std::unique(sel.begin(), sel.end()), sel.end());
        out = QList<int>(sel.begin(), sel.end());
        return out;
    }
    std::vector<int> rowsSeen;
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        for (int r = range.top(); r <= range.bottom(); ++r)
            rowsSeen.push_back(gridRow(r));
    }
    std::sort(rowsSeen.begin(), rowsSeen.end());
    rowsSeen.erase(std::unique(rowsSeen.begin(), rowsSeen.end()), rowsSeen.end());
    out = QList<int>(rowsSeen.begin(), rowsSeen.end());
    return out;
}

bool Grid::isRowSelected(int row) const
{
    if (!isDataRow(row))
        return false;
    if (!m_redraw)
        return std::find(m_pendingSelection.begin(), m_pendingSelection.end(), row) != m_pendingSelection.end();
    return selectionModel()->isRowSelected(modelRow(row), {});
}

void Grid::setRowSelected(int row, bool selected)
{
    if (!isDataRow(row) || cols() == 0)
        return;
    if (!m_redraw) {
        std::erase(m_pendingSelection, row);
        if (selected)
            m_pendingSelection.push_back(row);
        return;
    }
    const QItemSelection range(m_model->index(modelRow(row), 0), m_model->index(modelRow(row), cols() - 1));
    selectionModel()->select(range, selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void Grid::selectNone()
{
    setRow(-1);
}

void Grid::showRow(int row)
{
    if (!isDataRow(row) || !m_redraw || cols() == 0)
        return;
    scrollTo(m_model->index(modelRow(row), std::clamp(col(), 0, cols() - 1)), EnsureVisible);
}

int Grid::topRow() const
{
    const int r = verticalHeader()->logicalIndexAt(0);
    return r < 0 ? -1 : gridRow(r);
}

void Grid::setTopRow(int row)
{
    if (!isDataRow(row) || !m_redraw || cols() == 0)
        return;
    scrollTo(m_model->index(modelRow(row), std::clamp(col(), 0, cols() - 1)), PositionAtTop);
}

bool Grid::isRowVisible(int row) const
{
    if (!isDataRow(row) || QTableView::isRowHidden(modelRow(row)))
        return false;
    const int y = rowViewportPosition(modelRow(row));
    return y + rowHeight(modelRow(row)) > 0 && y < viewport()->height();
}

bool Grid::redraw() const
{
    return m_redraw;
}

void Grid::capturePending()
{
    m_pendingRow = row();
    m_pendingCol = col();
    const QList<int> sel = selectedRows();
    m_pendingSelection.assign(sel.begin(), sel.end());
}

void Grid::setRedraw(bool on)
{
    if (on == m_redraw)
        return;
    if (!on) {
        capturePending();
        m_redraw = false;
        viewport()->setUpdatesEnabled(false);
        m_model->beginBatch();
        return;
    }
    m_model->endBatch();
    m_redraw = true;
    applyColumns();
    applyRows();
    applyPendingSelection();
    viewport()->setUpdatesEnabled(true);
    viewport()->update();
}

void Grid::applyPendingSelection()
{
    selectionModel()->clear();
    if (cols() == 0)
        return;
    if (isDataRow(m_pendingRow))
        selectionModel()->setCurrentIndex(m_model->index(modelRow(m_pendingRow), std::clamp(m_pendingCol, 0, cols() - 1)),
                                          QItemSelectionModel::NoUpdate);
    QItemSelection selection;
    for (int r : m_pendingSelection) {
        if (isDataRow(r))
            selection.select(m_model->index(modelRow(r), 0), m_model->index(modelRow(r), cols() - 1));
    }
    selectionModel()->select(selection, QItemSelectionModel::Select);
}

void Grid::applyColumns()
{
    const bool wasBatch = m_model->batch;
    m_model->batch = true; // keeps sectionResized from taking these as user resizes
    for (int c = 0; c < cols(); ++c) {
        const Col &col = m_model->cols[size_t(c)];
        horizontalHeader()->resizeSection(c, col.widthTwips < 0 ? horizontalHeader()->defaultSectionSize()
                                                                 : twipsToPixels(col.widthTwips));
        setColumnHidden(c, col.hidden);
    }
    m_model->batch = wasBatch;
}

void Grid::applyRows()
{
    const int n = int(m_model->rows.size());
    const int base = verticalHeader()->defaultSectionSize();
    for (int r = 0; r < n; ++r) {
        const Row &row = m_model->rows[size_t(r)];
        const bool hide = row.hidden || row.outlineHidden;
        if (m_model->anyHidden && QTableView::isRowHidden(r) != hide)
            QTableView::setRowHidden(r, hide);
        if (m_model->anyHeights) {
            const int h = row.height < 0 ? base : row.height;
            if (rowHeight(r) != h && !hide)
                verticalHeader()->resizeSection(r, h);
        }
    }
}

bool Grid::rowHidden(int row) const
{
    return isDataRow(row) && m_model->rows[size_t(modelRow(row))].hidden;
}

void Grid::setRowHidden(int row, bool hidden)
{
    if (!isDataRow(row))
        return;
    Row &r = m_model->rows[size_t(modelRow(row))];
    r.hidden = hidden;
    if (hidden) {
        m_model->anyHidden = true;
        // Commands act on what the user can see: a hidden row is neither selected nor current.
        if (!m_redraw) {
            std::erase(m_pendingSelection, row);
            if (m_pendingRow == row)
                m_pendingRow = -1;
        } else {
            setRowSelected(row, false);
            const QModelIndex current = currentIndex();
            if (current.isValid() && current.row() == modelRow(row))
                selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        }
    }
    if (m_redraw)
        QTableView::setRowHidden(modelRow(row), hidden || r.outlineHidden);
}

bool Grid::isRowHidden(int row) const
{
    if (!isDataRow(row))
        return false;
    const Row &r = m_model->rows[size_t(modelRow(row))];
    return r.hidden || r.outlineHidden;
}

bool Grid::isNode(int row) const
{
    return isDataRow(row) && m_model->rows[size_t(modelRow(row))].node;
}

void Grid::setNode(int row, bool node, int level)
{
    if (!isDataRow(row))
        return;
    Row &r = m_model->rows[size_t(modelRow(row))];
    r.node = node;
    r.level = quint8(std::clamp(level, 0, 255));
    if (!node)
        r.collapsed = false;
    applyOutline();
}

int Grid::outlineLevel(int row) const
{
    return isNode(row) ? m_model->rows[size_t(modelRow(row))].level : -1;
}

bool Grid::isCollapsed(int row) const
{
    return isNode(row) && m_model->rows[size_t(modelRow(row))].collapsed;
}

void Grid::setCollapsed(int row, bool collapsed)
{
    if (!isNode(row))
        return;
    m_model->rows[size_t(modelRow(row))].collapsed = collapsed;
    applyOutline();
}

void Grid::toggleNode(int row)
{
    setCollapsed(row, !isCollapsed(row));
}

void Grid::outline(int level)
{
    for (Row &r : m_model->rows) {
        if (r.node)
            r.collapsed = r.level >= level;
    }
    applyOutline();
}

void Grid::expandTo(int row)
{
    if (!isDataRow(row))
        return;
    // Every node above whose range holds the row is an ancestor.
    int mr = modelRow(row);
    int bound = m_model->rows[size_t(mr)].node ? m_model->rows[size_t(mr)].level : 256;
    for (int r = mr - 1; r >= 0 && bound > 0; --r) {
        Row &candidate = m_model->rows[size_t(r)];
        if (candidate.node && candidate.level < bound) {
            candidate.collapsed = false;
            bound = candidate.level;
        }
    }
    applyOutline();
}

int Grid::nodeOf(int row) const
{
    if (!isDataRow(row))
        return -1;
    const int mr = modelRow(row);
    const int bound = m_model->rows[size_t(mr)].node ? m_model->rows[size_t(mr)].level : 256;
    for (int r = mr - 1; r >= 0; --r) {
        const Row &candidate = m_model->rows[size_t(r)];
        if (candidate.node && candidate.level < bound)
            return gridRow(r);
    }
    return -1;
}

int Grid::outlineCol() const
{
    return m_outlineCol;
}

void Grid::setOutlineCol(int col)
{
    m_outlineCol = col;
    m_model->changedAll();
}

void Grid::applyOutline()
{
    // Open nodes above a row, by level; a row is hidden when one of them is collapsed.
    std::vector<std::pair<int, bool>> stack;
    int collapsedAbove = 0;
    for (Row &r : m_model->rows) {
        if (r.node) {
            while (!stack.empty() && stack.back().first >= r.level) {
                collapsedAbove -= stack.back().second ? 1 : 0;
                stack.pop_back();
            }
        }
        r.outlineHidden = collapsedAbove > 0;
        if (r.outlineHidden)
            m_model->anyHidden = true;
        if (r.node) {
            stack.emplace_back(r.level, r.collapsed);
            collapsedAbove += r.collapsed ? 1 : 0;
        }
    }
    if (m_redraw) {
        applyRows();
        m_model->changedAll(); // the expand and collapse marks
    }
}

int Grid::findRow(QStringView text, int col, int startRow) const
{
    if (col < 0 || col >= cols())
        return -1;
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

int Grid::mouseRow() const
{
    return m_mouseRow;
}

int Grid::mouseCol() const
{
    return m_mouseCol;
}

int Grid::rowAt(QPoint viewportPos) const
{
    const int r = QTableView::rowAt(viewportPos.y());
    return r < 0 ? -1 : gridRow(r);
}

int Grid::colAt(QPoint viewportPos) const
{
    return columnAt(viewportPos.x());
}

QColor Grid::backColor() const
{
    return palette().color(QPalette::Base);
}

void Grid::setBackColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

QColor Grid::backColorAlternate() const
{
    return palette().color(QPalette::AlternateBase);
}

void Grid::setBackColorAlternate(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::AlternateBase, color);
    setPalette(p);
}

bool Grid::cellBold(int row, int col) const
{
    return isDataRow(row) && col >= 0 && col < cols()
           && m_model->data(m_model->index(modelRow(row), col), Qt::FontRole).isValid();
}

void Grid::setCellBold(int row, int col, bool bold)
{
    if (!isDataRow(row) || col >= cols())
        return;
    m_model->editStyle(modelRow(row), col).bold = bold ? 1 : 0;
    m_model->changedRow(modelRow(row));
}

QColor Grid::cellForeColor(int row, int col) const
{
    if (!isDataRow(row) || col < 0 || col >= cols())
        return {};
    return m_model->data(m_model->index(modelRow(row), col), Qt::ForegroundRole).value<QColor>();
}

void Grid::setCellForeColor(int row, int col, const QColor &color)
{
    if (!isDataRow(row) || col >= cols())
        return;
    m_model->editStyle(modelRow(row), col).fore = color;
    if (col < 0) {
        // A colour for the whole row replaces the colours of its cells.
        if (RowStyle *rs = m_model->rows[size_t(modelRow(row))].style.get()) {
            for (CellStyle &cs : rs->cells)
                cs.fore = QColor();
        }
    }
    m_model->changedRow(modelRow(row));
}

QColor Grid::cellBackColor(int row, int col) const
{
    if (!isDataRow(row) || col < 0 || col >= cols())
        return {};
    return m_model->data(m_model->index(modelRow(row), col), Qt::BackgroundRole).value<QColor>();
}

void Grid::setCellBackColor(int row, int col, const QColor &color)
{
    if (!isDataRow(row) || col >= cols())
        return;
    m_model->editStyle(modelRow(row), col).back = color;
    if (col < 0) {
        if (RowStyle *rs = m_model->rows[size_t(modelRow(row))].style.get()) {
            for (CellStyle &cs : rs->cells)
                cs.back = QColor();
        }
    }
    m_model->changedRow(modelRow(row));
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
    const CellStyle *cs = m_model->style(modelRow(row), col);
    return cs ? cs->tip : QString();
}

void Grid::setCellToolTip(int row, int col, const QString &text)
{
    if (isDataRow(row) && col >= 0 && col < cols())
        m_model->editStyle(modelRow(row), col).tip = text;
}

CheckState Grid::cellChecked(int row, int col) const
{
    if (!isDataRow(row) || col < 0 || col >= cols())
        return CheckState::None;
    return m_model->checkState(modelRow(row), col);
}

bool Grid::isChecked(int row, int col) const
{
    const CheckState s = cellChecked(row, col);
    return s == CheckState::Checked || s == CheckState::Grayed;
}

void Grid::setCellChecked(int row, int col, CheckState state)
{
    if (!isDataRow(row) || col < 0 || col >= cols())
        return;
    m_model->editStyle(modelRow(row), col).check = qint8(state);
    m_model->changedCell(modelRow(row), col);
}

bool Grid::isEditable() const
{
    return m_editable;
}

void Grid::setEditable(bool on)
{
    m_editable = on;
    setEditTriggers(on ? EditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed) : EditTriggers(NoEditTriggers));
}

void Grid::toggleCheck(int row, int col)
{
    if (!m_editable)
        return;
    const CheckState state = cellChecked(row, col);
    if (state == CheckState::None || state == CheckState::Grayed)
        return;
    bool cancel = false;
    Q_EMIT beforeEdit(row, col, &cancel);
    if (cancel || !isDataRow(row))
        return;
    const int mr = modelRow(row);
    const bool checking = state == CheckState::Unchecked;
    if (const CellStyle *cs = m_model->style(mr, col); cs && cs->check >= 0) {
        m_model->editStyle(mr, col).check = qint8(checking ? CheckState::Checked : CheckState::Unchecked);
    } else {
        // A Boolean cell keeps the spelling its text already uses.
        const QStringView old = m_model->cell(mr, col);
        const bool words = !old.isEmpty() && old[0].isLetter();
        m_model->setCell(mr, col, words ? (checking ? QStringLiteral("True") : QStringLiteral("False"))
                                        : (checking ? QStringLiteral("1") : QStringLiteral("0")));
    }
    m_model->changedCell(mr, col);
    Q_EMIT afterEdit(row, col);
}

bool Grid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (!index.isValid() || !m_editable)
        return false;
    const bool starts = trigger == AllEditTriggers || (editTriggers() & trigger);
    if (!starts || state() == EditingState)
        return QTableView::edit(index, trigger, event);
    if (m_model->checkState(index.row(), index.column()) != CheckState::None)
        return false;
    bool cancel = false;
    Q_EMIT beforeEdit(gridRow(index.row()), index.column(), &cancel);
    if (cancel)
        return false;
    const bool opened = QTableView::edit(index, trigger, event);
    if (opened)
        m_editIndex = index;
    return opened;
}

bool Grid::editCell(int row, int col)
{
    if (!isDataRow(row) || col < 0 || col >= cols() || !m_redraw)
        return false;
    const QModelIndex index = m_model->index(modelRow(row), col);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return edit(index, AllEditTriggers, nullptr);
}

void Grid::commitData(QWidget *editor)
{
    // A question the check puts takes the focus from the editor, which commits again: that
    // one waits for the check's answer.
    if (m_validating)
        return;
    const QModelIndex index = m_editIndex;
    if (editor && index.isValid()) {
        const QMetaProperty user = editor->metaObject()->userProperty();
        const QString text = user.isValid() ? user.read(editor).toString() : QString();
        bool cancel = false;
        QPointer<QWidget> alive(editor);
        m_validating = editor;
        Q_EMIT validateEdit(gridRow(index.row()), index.column(), text, &cancel);
        m_validating = nullptr;
        if (!alive || !m_editIndex.isValid())
            return;
        if (cancel) {
            m_refusedEditor = editor;
            return;
        }
    }
    QTableView::commitData(editor);
}

void Grid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (editor && editor == m_validating)
        return;
    if (editor && editor == m_refusedEditor) {
        // The text was refused: the editor stays, and so does the current cell; a mouse press
        // that took the focus from it goes nowhere.
        m_refusedEditor = nullptr;
        m_holdEdit = true;
        QTimer::singleShot(0, editor, [this, editor] {
            m_holdEdit = false;
            editor->setFocus();
        });
        return;
    }
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
        const QModelIndex next = moveCursor(hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious,
                                            Qt::NoModifier);
        if (next.isValid() && !allowMove(next))
            hint = QAbstractItemDelegate::NoHint;
    }
    m_editIndex = QPersistentModelIndex();
    QTableView::closeEditor(editor, hint);
}

bool Grid::allowMove(const QModelIndex &target)
{
    const QModelIndex current = currentIndex();
    if (!target.isValid() || target == current)
        return true;
    bool cancel = false;
    Q_EMIT beforeRowColChange(current.isValid() ? gridRow(current.row()) : -1, current.isValid() ? current.column() : 0,
                              gridRow(target.row()), target.column(), &cancel);
    return !cancel;
}

void Grid::onCurrentChanged(const QModelIndex &current)
{
    if (!m_redraw)
        return;
    Q_EMIT currentCellChanged(current.isValid() ? gridRow(current.row()) : -1, current.isValid() ? current.column() : 0);
}

void Grid::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // A press that would leave a refused edit, or that the owner keeps from moving, goes nowhere,
    // and its release neither.
    m_swallowRelease = m_holdEdit || (event->button() == Qt::LeftButton && index.isValid() && !allowMove(index));
    if (m_swallowRelease) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && index.isValid() && index.column() == m_outlineCol
        && m_model->rows[size_t(index.row())].node && pos.x() - visualRect(index).left() < 16) {
        toggleNode(gridRow(index.row()));
    }
    QTableView::mousePressEvent(event);
}

void Grid::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (std::exchange(m_swallowRelease, false)) {
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
    const int r = index.isValid() ? gridRow(index.row()) : -1;
    const int c = index.isValid() ? index.column() : -1;
    if (event->button() == Qt::LeftButton && index.isValid()) {
        if (m_model->checkState(index.row(), index.column()) != CheckState::None)
            toggleCheck(r, c);
        Q_EMIT cellClicked(r, c);
    }
    Q_EMIT mouseReleased(event->button(), r, c);
}

void Grid::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_mouseRow = index.isValid() ? gridRow(index.row()) : -1;
    m_mouseCol = index.isValid() ? index.column() : -1;
    QTableView::mouseMoveEvent(event);
    Q_EMIT mouseMoved(m_mouseRow, m_mouseCol);
}

void Grid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    if (index.isValid())
        Q_EMIT cellDoubleClicked(gridRow(index.row()), index.column());
}

void Grid::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && current.isValid()
        && m_model->checkState(current.row(), current.column()) != CheckState::None) {
        const int row = gridRow(current.row());
        toggleCheck(row, current.column());
        event->accept();
        if (m_spaceClicks)
            Q_EMIT cellClicked(row, current.column());
        return;
    }
    CursorAction action = MoveNext;
    bool moves = true;
    switch (event->key()) {
    case Qt::Key_Up: action = MoveUp; break;
    case Qt::Key_Down: action = MoveDown; break;
    case Qt::Key_Left: action = MoveLeft; break;
    case Qt::Key_Right: action = MoveRight; break;
    case Qt::Key_PageUp: action = MovePageUp; break;
    case Qt::Key_PageDown: action = MovePageDown; break;
    case Qt::Key_Home: action = MoveHome; break;
    case Qt::Key_End: action = MoveEnd; break;
    case Qt::Key_Tab: action = MoveNext; moves = tabKeyNavigation(); break;
    case Qt::Key_Backtab: action = MovePrevious; moves = tabKeyNavigation(); break;
    default: moves = false; break;
    }
    if (moves && current.isValid()) {
        // A key the editor passed on: its text is checked before the move is asked for.
        if (QWidget *editor = state() == EditingState ? indexWidget(m_editIndex) : nullptr) {
            commitData(editor);
            if (std::exchange(m_refusedEditor, nullptr) == editor) {
                event->accept();
                return;
            }
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
        if (!allowMove(moveCursor(action, event->modifiers()))) {
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

bool Grid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        QString tip;
        if (index.isValid()) {
            tip = cellToolTip(gridRow(index.row()), index.column());
            if (tip.isEmpty())
                tip = toolTip();
        }
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
        return true;
    }
    if (event->type() == QEvent::Leave) {
        m_mouseRow = -1;
        m_mouseCol = -1;
    }
    return QTableView::viewportEvent(event);
}

bool Grid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            auto *me = static_cast<QMouseEvent *>(event);
            m_mouseRow = 0;
            m_mouseCol = horizontalHeader()->logicalIndexAt(me->position().toPoint());
            Q_EMIT mouseMoved(m_mouseRow, m_mouseCol);
        } else if (event->type() == QEvent::Leave) {
            m_mouseRow = -1;
            m_mouseCol = -1;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void Grid::leaveEvent(QEvent *event)
{
    m_mouseRow = -1;
    m_mouseCol = -1;
    QTableView::leaveEvent(event);
}

QString Grid::saveToText() const
{
    QList<QStringList> lines;
    lines.reserve(rows());
    for (int r = 0; r < rows(); ++r) {
        QStringList cells;
        cells.reserve(cols());
        for (int c = 0; c < cols(); ++c)
            cells.append(textMatrix(r, c));
        lines.append(cells);
    }
    if (m_model->fixedRows == 0) {
        QStringList title;
        for (int c = 0; c < cols(); ++c)
            title.append(m_model->cols[size_t(c)].header);
        lines.prepend(title);
    }
    return toTabText(lines);
}

void Grid::loadFromText(QStringView text)
{
    const QList<QStringList> lines = fromTabText(text);
    const bool redrawWas = m_redraw;
    setRedraw(false);
    clear();
    qsizetype width = 0;
    for (const QStringList &line : lines)
        width = std::max(width, line.size());
    setCols(int(width));
    if (!lines.isEmpty()) {
        for (int c = 0; c < lines.front().size(); ++c)
            m_model->cols[size_t(c)].header = lines.front()[c];
    }
    for (qsizetype i = 1; i < lines.size(); ++i)
        addRow(lines[i]);
    m_pendingRow = -1;
    m_pendingSelection.clear();
    setRedraw(redrawWas);
}

bool Grid::saveGrid(const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    file.write(saveToText().toUtf8());
    if (!file.commit()) {
        m_error = file.errorString();
        return false;
    }
    m_error.clear();
    return true;
}

bool Grid::loadGrid(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return false;
    }
    loadFromText(decodeTextFile(file.readAll()));
    m_error.clear();
    return true;
}

QString Grid::errorString() const
{
    return m_error;
}

int Grid::twipsToPixels(int twips) const
{
    return qRound(double(twips) * logicalDpiX() / 1440.0);
}

int Grid::pixelsToTwips(int pixels) const
{
    return qRound(double(pixels) * 1440.0 / logicalDpiX());
}

} // namespace zv::grid
