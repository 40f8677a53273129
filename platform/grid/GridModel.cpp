/*
 * Holds the grid's rows, columns and styles and answers the view's questions about them. A cell's
 * text is the one stored in its row, or else a piece cut on demand from the reply the row points
 * into, so an edit leaves the reply as it was. setCell and editStyle emit nothing; their callers
 * announce the change through the changed methods. Those stay silent during a batch, where the
 * model reset tells the view everything at once.
 */
#include "platform/grid/GridModel.h"

#include "platform/text/AsciiCase.h"

#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

namespace zv::grid {

namespace {

QStringView pieceOf(QStringView line, QChar delimiter, int n)
{
    // Pieces count from 1. In "a^b^c" piece 2 is "b", and piece 4 gives an empty view, as does any
    // number below 1.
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

bool truthText(QStringView t)
{
    return t == u"1" || t == u"-1" || zv::text::asciiEqualsNoCase(t, u"True");
}

QPixmap outlineMark(bool collapsed, const QColor &colour)
{
    QPixmap pm(11, 11);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(colour);
    // With a one-pixel pen this outline reaches pixel 10 on both axes, so it just fills the 11 by
    // 11 pixmap. The extra upright line turns the minus into a plus for a collapsed node.
    p.drawRect(0, 0, 10, 10);
    p.drawLine(2, 5, 8, 5);
    if (collapsed)
        p.drawLine(5, 2, 5, 8);
    return pm;
}

// A cell's colour: its own, its row's, else the given one (none when invalid).
QVariant shownColour(const CellStyle *cell, const CellStyle *row, QColor CellStyle::*which, const QColor &otherwise)
{
    for (const CellStyle *style : {cell, row}) {
        if (style && (style->*which).isValid())
            return style->*which;
    }
    return otherwise.isValid() ? QVariant(otherwise) : QVariant();
}

} // namespace

const QString &emptyText()
{
    // A non-null empty text: a null entry in a row's cells means "read it from the reply".
    static const QString empty = QStringLiteral("");
    return empty;
}

// The view points into the row's cells or the source text, so it must not be kept across a change
// to either. Use toString for a copy that lasts.
QStringView GridModel::cell(int r, int c) const
{
    const Row &row = rows[size_t(r)];
    // The cells list may be shorter than the column count; a place beyond its end is read from the
    // reply like a null entry.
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

QString GridModel::shownText(int r, int c) const
{
    const QStringView value = cell(r, c);
    const Col &col = cols[size_t(c)];
    // Only the shown text is translated. Editing and merging work on the raw value, and a value
    // without an entry is shown as it is.
    if (!col.valueTexts.isEmpty()) {
        const auto it = col.valueTexts.constFind(value.toString());
        if (it != col.valueTexts.cend())
            return *it;
    }
    return value.toString();
}

void GridModel::setCell(int r, int c, const QString &text)
{
    Row &row = rows[size_t(r)];
    // The places added in between are null strings, so those columns go on reading the reply.
    if (row.cells.size() <= size_t(c))
        row.cells.resize(size_t(c) + 1);
    // A null text would let the reply show through again, so clearing a cell stores a non-null
    // empty text.
    row.cells[size_t(c)] = text.isNull() ? emptyText() : text;
}

QVariant GridModel::rowData(int r) const
{
    const Row &row = rows[size_t(r)];
    // Data set on the row itself wins. Otherwise it is derived from the reply: the whole line, or
    // the piece numbered dataPiece, counted from 1.
    if (row.data.isValid() || row.src < 0)
        return row.data;
    const Source &s = *sources[size_t(row.src)];
    const QStringView line = QStringView(s.text).sliced(row.begin, row.length);
    if (s.wholeRecord)
        return line.toString();
    if (s.dataPiece > 0)
        return pieceOf(line, s.delimiter, s.dataPiece).toString();
    return {};
}

const CellStyle *GridModel::style(int r, int c) const
{
    const RowStyle *rs = rows[size_t(r)].style.get();
    if (!rs || size_t(c) >= rs->cells.size())
        return nullptr;
    return &rs->cells[size_t(c)];
}

const CellStyle *GridModel::rowStyle(int r) const
{
    const RowStyle *rs = rows[size_t(r)].style.get();
    return rs ? &rs->row : nullptr;
}

// Creates the style on first use; a negative column means the style of the whole row. Use the
// reference at once: a later call for a higher column can enlarge the list and leave it dangling.
CellStyle &GridModel::editStyle(int r, int c)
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

CheckState GridModel::checkState(int r, int c) const
{
    // A negative check means the style says nothing, and then a Boolean column decides by its
    // text.
    if (const CellStyle *s = style(r, c); s && s->check >= 0)
        return CheckState(s->check);
    if (size_t(c) < cols.size() && cols[size_t(c)].type == DataType::Boolean)
        return truthText(cell(r, c)) ? CheckState::Checked : CheckState::Unchecked;
    return CheckState::None;
}

bool GridModel::isMergedAway(int r, int c) const
{
    // Compares raw values with the row above, so of A, A, B the second A is hidden. Row 0 has
    // nothing above it and always shows.
    return r > 0 && cols[size_t(c)].merge && cell(r, c) == cell(r - 1, c);
}

QVariant GridModel::data(const QModelIndex &index, int role) const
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
        // A check cell shows its box only, without the "1" or "True" behind it.
        if (checkState(r, c) != CheckState::None || isMergedAway(r, c))
            return {};
        return shownText(r, c);
    case Qt::EditRole:
        // The editor gets the raw value even where a translated text is shown, because setData
        // stores what comes back as the raw value.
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
            // Checked for good, not half checked: the delegate dims it.
            return Qt::Checked;
        }
        return {};
    case FixedCheckRole:
        return checkState(r, c) == CheckState::Grayed;
    case Qt::FontRole: {
        // Bold has three states: below 0 is unset and asks the next level, 0 is plain, 1 is bold.
        // A cell with 0 therefore stays plain in a bold row or column.
        int bold = cs ? cs->bold : -1;
        if (bold < 0 && rs)
            bold = rs->bold;
        if (bold < 0)
            bold = col.bold ? 1 : 0;
        if (bold == 1) {
            QFont f = m_view->font();
            f.setBold(true);
            return f;
        }
        return {};
    }
    case Qt::ForegroundRole:
        return shownColour(cs, rs, &CellStyle::fore, col.fore);
    case Qt::BackgroundRole:
        // The button colour of fixed columns is only the fallback; a colour set on the cell or its
        // row wins.
        return shownColour(cs, rs, &CellStyle::back, c < fixedCols ? m_view->palette().color(QPalette::Button) : QColor());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(col.align);
    case Qt::DecorationRole: {
        const Row &row = rows[size_t(r)];
        if (row.node && c == outlineCol) {
            // Drawn again once the palette's text colour is another (a dark theme).
            const QColor text = m_view->palette().color(QPalette::Text);
            if (text != m_markColour) {
                m_markColour = text;
                m_openMark = outlineMark(false, text);
                m_closedMark = outlineMark(true, text);
            }
            return row.collapsed ? m_closedMark : m_openMark;
        }
        return {};
    }
    case OpenVisitRole:
        return rows[size_t(r)].openVisit;
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && size_t(section) < cols.size()) {
        if (role == Qt::DisplayRole)
            return cols[size_t(section)].header;
        if (role == Qt::AccessibleTextRole && !cols[size_t(section)].accessibleHeader.isEmpty())
            return cols[size_t(section)].accessibleHeader;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Without this flag the view opens no text editor on a check cell.
    if (editable && checkState(index.row(), index.column()) == CheckState::None)
        f |= Qt::ItemIsEditable;
    return f;
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    setCell(index.row(), index.column(), value.toString());
    Q_EMIT dataChanged(index, index);
    // Called after the text is stored and announced, so the callback already reads the new value.
    // It receives the model's row.
    if (edited)
        edited(index.row(), index.column());
    return true;
}

void GridModel::changedRow(int r)
{
    if (!batch && !cols.empty())
        Q_EMIT dataChanged(index(r, 0), index(r, int(cols.size()) - 1));
}

void GridModel::changedCell(int r, int c)
{
    if (!batch)
        Q_EMIT dataChanged(index(r, c), index(r, c));
}

void GridModel::changedAll()
{
    if (!batch && !rows.empty() && !cols.empty())
        Q_EMIT dataChanged(index(0, 0), index(int(rows.size()) - 1, int(cols.size()) - 1));
}

void GridModel::beginBatch()
{
    batch = true;
    beginResetModel();
}

void GridModel::endBatch()
{
    endResetModel();
    // The flag falls only after the reset has been announced, so changes made by slots during it
    // emit no signals of their own. It is a flag and not a count: batches cannot be nested.
    batch = false;
}

void GridModel::insertRowsAt(int at, int count)
{
    if (count <= 0)
        return;
    if (!batch)
        beginInsertRows({}, at, at + count - 1);
    std::vector<Row> fresh(static_cast<size_t>(count));
    // A Row owns its style through a unique pointer and cannot be copied, so the new rows are
    // moved in.
    rows.insert(rows.begin() + at, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    if (!batch)
        endInsertRows();
}

void GridModel::removeRowsAt(int at, int count)
{
    if (count <= 0)
        return;
    if (!batch)
        beginRemoveRows({}, at, at + count - 1);
    rows.erase(rows.begin() + at, rows.begin() + at + count);
    // Rows refer to sources by position, so removing a single source would shift the others. The
    // list is dropped once no row is left to use it.
    if (rows.empty())
        sources.clear();
    if (!batch)
        endRemoveRows();
}

void GridModel::setColumnCount(int count)
{
    const int old = int(cols.size());
    if (count == old)
        return;
    if (count > old) {
        // Going from 3 to 5 columns announces columns 3 to 4; the last number is inclusive.
        if (!batch)
            beginInsertColumns({}, old, count - 1);
        cols.resize(size_t(count));
        if (!batch)
            endInsertColumns();
    } else {
        if (!batch)
            beginRemoveColumns({}, count, old - 1);
        cols.resize(size_t(count));
        // Texts stored beyond the new width are cut, or they would reappear if the columns were
        // added again.
        for (Row &r : rows) {
            if (r.cells.size() > size_t(count))
                r.cells.resize(size_t(count));
        }
        if (!batch)
            endRemoveColumns();
    }
}

// order[i] names the old row that moves to place i. It must hold each row exactly once: rows are
// moved out of the old list, and one left out would be lost.
void GridModel::permute(const std::vector<int> &order)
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
        // Inverts the order: {2, 0, 1} gives newPos {1, 2, 0}, so old row 0 is now row 1.
        // Persistent indexes, such as those of the selection, need this to follow their rows.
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

} // namespace zv::grid
