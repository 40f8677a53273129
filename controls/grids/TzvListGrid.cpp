/*
 * Shows rows of text on top of the platform grid, keeping column widths, selection and sort order
 * in its own objects and pushing them into the platform widgets. Grid rows count the header as row
 * 0, so data row n is grid row n + 1. Changes only mark the layout as stale; the next paint of
 * header or cells measures the heights and then draws, both through DrawCell. Header events arrive
 * through eventFilter. Width changes made by the code itself run with m_updateCount raised, so
 * ColWidthsChanged follows only the user's drags.
 */
#include "controls/grids/TzvListGrid.h"

#include "controls/grids/ListGridSettings.h"
#include "platform/Error.h"
#include "platform/ui/Guard.h"
#include "platform/ui/PaletteColours.h"

#include <QCollator>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QUuid>

#include <algorithm>

namespace zv {

// Paints the data cells through the grid's DrawCell.
class ListGridCellDelegate : public QStyledItemDelegate
{
public:
    explicit ListGridCellDelegate(TzvListGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Model rows start at 0 with the first data row, while DrawCell keeps 0 for the header.
        m_grid->PaintCell(painter, index.column(), index.row() + 1, option.rect);
    }

private:
    TzvListGrid *m_grid;
};

namespace {

// The sort mark, 10 x 16 at the cell's top left, in the header's text colour toned down as far
// as it still stands out on the header's face.
void paintSortArrow(QPainter &p, const QRect &cell, bool up, const QColor &text, const QColor &face)
{
    QColor colour = text;
    colour.setAlphaF(0.6f);
    p.save();
    // Clipped to the cell, so the mark of a very narrow column does not spill over its neighbour.
    p.setClipRect(cell);
    p.translate(cell.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ui::readableOn(colour, face, ui::MarkContrast));
    const QPolygonF triangle = up ? QPolygonF({QPointF(1, 11), QPointF(9, 11), QPointF(5, 5)})
                                  : QPolygonF({QPointF(1, 5), QPointF(9, 5), QPointF(5, 11)});
    p.drawPolygon(triangle);
    p.restore();
}

// Reduces an alignment to exactly one horizontal flag: right wins over centre, and anything else
// becomes left. DrawCell tests the left flag to decide whether a caption must make room for the
// sort mark.
int horizontalAlignment(Qt::Alignment align)
{
    if (align & Qt::AlignRight)
        return Qt::AlignRight;
    if (align & Qt::AlignHCenter)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

} // namespace

TzvListGrid::TzvListGrid(QWidget *parent)
    : grid::Grid(parent)
    , m_columns(std::make_unique<TGridColumns>(this))
    , m_color(palette().color(QPalette::Base))
    , m_fixedColor(palette().color(QPalette::Button))
    , m_alternateColor(m_color)
    , m_uniqueID(QUuid::createUuid().toString().toUpper())
    , m_headerMenu(new QMenu(this))
{
    // The platform's own selection is off because the rows keep the selected state and DrawCell
    // paints it.
    setSelectionMode(NoSelection);
    setItemDelegate(new ListGridCellDelegate(this));
    verticalHeader()->setDefaultSectionSize(DefaultRowHeight + m_gridLineWidth);
    horizontalHeader()->setDefaultSectionSize(DefaultColWidth() + m_gridLineWidth);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setFixedHeight(DefaultRowHeight + m_gridLineWidth);
    m_rows.SetGridFont(font());
    // The rows know nothing of the widget: a change of look comes back as a repaint, and a change
    // of content or font as a request to measure.
    m_rows.SetOnChanged([this] { viewport()->update(); });
    m_rows.SetOnNeedsMeasuring([this] { SetNeedsMeasuring(true); });
    // The platform grid already watches its header's viewport; eventFilter below paints it
    // and takes its clicks.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            ui::guarded([this](int col, int oldWidth, int newWidth) { ColWidthsChanged(col, oldWidth, newWidth); }));
    // A new list starts with one column. Adding it calls back into ColumnAdded, so it comes after
    // the rows have their font and callbacks.
    m_columns->Add();
    SyncPlatformRows();
}

TzvListGrid::~TzvListGrid()
{
    // Saving happens here, while the columns and handlers still exist. It runs under the guard
    // because an exception leaving a destructor would end the program.
    if (m_saveSettings == ssAuto)
        ui::guard([this] { DoSaveSettings(); });
}

// --- properties ---

void TzvListGrid::SetColor(const QColor &color)
{
    m_color = color;
    RepaintAll();
}

void TzvListGrid::SetFixedColor(const QColor &color)
{
    m_fixedColor = color;
    RepaintAll();
}

void TzvListGrid::SetAlternateColor(const QColor &color)
{
    m_alternateColor = color;
    RepaintAll();
}

void TzvListGrid::SetGridLineWidth(int width)
{
    // The line is either absent or one pixel wide. Platform sections include it, so every section
    // size has to be set again when it changes.
    width = std::clamp(width, 0, 1);
    if (width == m_gridLineWidth)
        return;
    m_gridLineWidth = width;
    setShowGrid(width > 0);
    verticalHeader()->setDefaultSectionSize(DefaultRowHeight + width);
    horizontalHeader()->setDefaultSectionSize(DefaultColWidth() + width);
    ApplyPlatformColumns();
    AdjustRows();
}

void TzvListGrid::SetAutoColumn(int column)
{
    m_autoColumn = column;
    AdjustCols();
}

void TzvListGrid::SetMultiSelect(bool multiSelect)
{
    m_multiSelect = multiSelect;
    // A single selected row stays selected; with two or more, all are cleared rather than one
    // being picked to survive.
    if (!multiSelect && m_rows.SelCount() > 1)
        m_rows.ClearSelected();
}

void TzvListGrid::SetRowCount(int count)
{
    m_rows.SetCount(count);
    SyncPlatformRows();
}

int TzvListGrid::TopRow() const
{
    // The platform's top row counts the header, so it is one ahead of the data row; the result
    // never drops below 0.
    return std::max(topRow() - 1, 0);
}

void TzvListGrid::SetTopRow(int row)
{
    setTopRow(row + 1);
}

void TzvListGrid::SetUniqueID(const QString &id)
{
    // The ID is accepted only until Loaded has run, since that is when it is used to look up the
    // stored layout. Setting it also marks the grid as one whose settings may be kept.
    if (!m_loading)
        return;
    m_uniqueID = id;
    m_uniqueIDSet = true;
}

void TzvListGrid::SetSortColumn(int column)
{
    // -1 is valid and means unsorted: the rows stay in their present order and only the mark
    // disappears.
    if (column < -1 || column >= m_columns->Count())
        throw Error(QStringLiteral("Bad value for SortColumn."));
    if (column == m_sortColumn)
        return;
    m_sortColumn = column;
    Sort();
    horizontalHeader()->viewport()->update();
}

void TzvListGrid::SetDescending(bool descending)
{
    if (descending == m_descending)
        return;
    m_descending = descending;
    Sort();
    horizontalHeader()->viewport()->update();
}

// Changes column and direction together, so the rows are sorted once and not twice as with the two
// separate setters.
void TzvListGrid::SetSort(int column, bool descending)
{
    if (column == m_sortColumn && descending == m_descending)
        return;
    m_sortColumn = column;
    m_descending = descending;
    Sort();
    horizontalHeader()->viewport()->update();
}

void TzvListGrid::SetNeedsMeasuring(bool needs)
{
    // Nothing is measured here. The flag and the repaint leave the work to the next paint, so many
    // changes in a row cost one pass.
    m_needsMeasuring = needs;
    if (needs) {
        viewport()->update();
        horizontalHeader()->viewport()->update();
    }
}

// --- data ---

int TzvListGrid::AddRow()
{
    const int row = m_rows.Add();
    SyncPlatformRows();
    return row;
}

void TzvListGrid::InsertRow(int row)
{
    m_rows.Insert(row);
    SyncPlatformRows();
}

void TzvListGrid::DeleteRow(int row)
{
    m_rows.Delete(row);
    SyncPlatformRows();
}

void TzvListGrid::Clear()
{
    // Reset first, so the empty list has no sort column and the header loses its mark. The
    // direction is kept.
    m_sortColumn = -1;
    m_rows.Clear();
    SyncPlatformRows();
    horizontalHeader()->viewport()->update();
}

// Must follow every change of the row count. The platform count includes the header: 5 data rows
// give 6, and 0 rows give 2.
void TzvListGrid::SyncPlatformRows()
{
    // An empty list still shows one blank row.
    setRows(std::max(2, RowCount() + 1));
    SetNeedsMeasuring(true);
}

// --- columns ---

void TzvListGrid::ColumnAdded(int index)
{
    // The column list already holds the new column, so the rows get their cell at the same index
    // before the platform grid is widened to the new count.
    m_rows.InsertColumn(index);
    setCols(m_columns->Count());
    ApplyPlatformColumns();
    AdjustRows();
}

void TzvListGrid::ColumnRemoved(int index)
{
    m_rows.RemoveColumn(index);
    if (m_sortColumn >= m_columns->Count())
        m_sortColumn = -1;
    setCols(m_columns->Count());
    ApplyPlatformColumns();
    AdjustRows();
}

int TzvListGrid::PlatformWidth(int col) const
{
    // The platform section holds the grid line as well: a column 80 wide with a line of 1 takes
    // 81.
    return m_columns->Items(col)->Width() + m_gridLineWidth;
}

void TzvListGrid::ApplyPlatformColumns()
{
    // While the count is above 0, ColWidthsChanged ignores the resize signals that these calls
    // cause. It is a counter, so a hold begun inside another does not end the outer one.
    ++m_updateCount;
    for (int c = 0; c < m_columns->Count() && c < cols(); ++c) {
        setColHidden(c, !m_columns->Items(c)->Visible());
        setColWidth(c, pixelsToTwips(PlatformWidth(c)));
    }
    --m_updateCount;
}

void TzvListGrid::ColumnWidthChanged(TGridColumn *column)
{
    const int c = column->Index();
    // A column may not be in the list or in the platform grid yet; its width is applied later by
    // ApplyPlatformColumns.
    if (c < 0 || c >= cols())
        return;
    ++m_updateCount;
    setColHidden(c, !column->Visible());
    setColWidth(c, pixelsToTwips(PlatformWidth(c)));
    --m_updateCount;
    AdjustRows();
}

void TzvListGrid::ColumnLookChanged(bool header)
{
    // Header changes can alter the header's height and so need measuring, while a change to the
    // cells' look needs only a repaint here.
    if (header) {
        m_headerNeedsMeasuring = true;
        SetNeedsMeasuring(true);
    } else {
        viewport()->update();
    }
}

int TzvListGrid::NextVisibleCol(int col) const
{
    for (int c = std::max(col + 1, 0); c < m_columns->Count(); ++c) {
        if (m_columns->Items(c)->Visible())
            return c;
    }
    return -1;
}

// --- layout ---

void TzvListGrid::AdjustCols()
{
    // An index outside the columns switches automatic sizing off. The count check stops the
    // SetWidth below, or a resize during a drag, from starting a second adjustment.
    if (m_autoColumn < 0 || m_autoColumn >= m_columns->Count() || m_updateCount > 0)
        return;
    ++m_updateCount;
    int free = viewport()->width();
    for (int c = 0; c < m_columns->Count(); ++c) {
        const TGridColumn *column = m_columns->Items(c);
        if (c != m_autoColumn && column->Visible())
            free -= column->Width() + m_gridLineWidth;
    }
    // The automatic column takes what the other visible ones leave. With a viewport of 400,
    // columns of 120 and 80 and a line of 1, free is 400 - 121 - 81 = 198, so it becomes 197 and
    // its line fills the last pixel.
    m_columns->Items(m_autoColumn)->SetWidth(free - m_gridLineWidth);
    --m_updateCount;
    AdjustRows();
}

void TzvListGrid::AdjustRows()
{
    // The header is measured only when its own flag is set, so both flags are raised here.
    m_headerNeedsMeasuring = true;
    SetNeedsMeasuring(true);
}

void TzvListGrid::RepaintAll()
{
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

void TzvListGrid::ColWidthsChanged(int col, int oldWidth, int newWidth)
{
    // Only the column being dragged passes, as HeaderMousePress recorded it; resizes from code are
    // ignored.
    if (m_updateCount > 0 || col != m_sizingCol)
        return;
    ++m_updateCount;
    // The next visible column gives or takes what this one took or gave.
    const int next = NextVisibleCol(col);
    if (next >= 0) {
        const int nextWidth = columnWidth(next);
        const int wanted = nextWidth - (newWidth - oldWidth);
        const int floor = m_columns->Items(next)->MinWidth() + m_gridLineWidth;
        // The neighbour cannot shrink below its minimum, so the dragged column gives back the
        // excess. Dragging from 100 to 130 beside a neighbour of 80 with a floor of 61 leaves
        // wanted at 50, so the widths become 119 and 61, still 180 together.
        if (wanted < floor) {
            setColWidth(col, pixelsToTwips(oldWidth + nextWidth - floor));
            setColWidth(next, pixelsToTwips(floor));
        } else {
            setColWidth(next, pixelsToTwips(wanted));
        }
    }
    // Copies the platform widths back into the columns, less the grid line. The automatic column
    // is left out because AdjustCols works out its width afterwards.
    for (int c = 0; c < m_columns->Count(); ++c) {
        TGridColumn *column = m_columns->Items(c);
        if (c != m_autoColumn && column->Visible())
            column->SetWidth(columnWidth(c) - m_gridLineWidth);
    }
    // The hold has to end first, as AdjustCols does nothing while the count is above 0.
    --m_updateCount;
    AdjustCols();
}

void TzvListGrid::MakeRowVisible(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    // Showing the row may also scroll sideways, so the horizontal position is put back.
    const int left = horizontalScrollBar()->value();
    showRow(row + 1);
    horizontalScrollBar()->setValue(left);
}

void TzvListGrid::MakeColVisible(int col)
{
    if (col < 0 || col >= m_columns->Count() || !m_columns->Items(col)->Visible())
        return;
    const int top = verticalScrollBar()->value();
    // Aims at the row already at the top, so that the view need not move vertically; with no row
    // there, row 0 is used.
    scrollTo(model()->index(std::max(verticalHeader()->logicalIndexAt(0), 0), col), EnsureVisible);
    verticalScrollBar()->setValue(top);
}

int TzvListGrid::GetFormatFlags(int col, bool header) const
{
    int flags = Qt::TextExpandTabs;
    if (col < 0 || col >= m_columns->Count())
        return flags;
    const TGridColumn *column = m_columns->Items(col);
    flags |= horizontalAlignment(header ? column->HeaderAlign() : column->ColumnAlign());
    const bool wrap = header ? column->WrapHeader() : column->WrapColumn();
    // Wrapped text starts at the top of the cell, while single-line text is centred vertically.
    flags |= wrap ? int(Qt::TextWordWrap | Qt::AlignTop) : int(Qt::TextSingleLine | Qt::AlignVCenter);
    return flags;
}

// Runs DrawCell in measuring mode for every cell, where it paints nothing and only raises
// m_measuredHeight. Each row starts at DefaultRowHeight and ends at its tallest visible cell. All
// rows are measured, whatever their own flag says.
void TzvListGrid::MeasureRowHeights()
{
    if (m_measuring)
        return;
    m_measuring = true;
    for (int i = 0; i < RowCount(); ++i) {
        TRow *row = m_rows.Row(i);
        row->SetNeedsMeasuring(false);
        m_measuredHeight = DefaultRowHeight;
        for (int c = 0; c < m_columns->Count(); ++c)
            DrawCell(c, i + 1, QRect(0, 0, m_columns->Items(c)->Width(), m_measuredHeight));
        row->SetHeight(m_measuredHeight);
        // The platform height is set only when it differs, which avoids needless layout work. Its
        // rows do not count the header, so index i is used here but i + 1 in DrawCell.
        if (rowHeight(i) != m_measuredHeight + m_gridLineWidth)
            setRowHeight(i, m_measuredHeight + m_gridLineWidth);
    }
    // The blank row of an empty list has no row object to measure and gets the default height.
    if (RowCount() == 0 && model()->rowCount() > 0)
        setRowHeight(0, DefaultRowHeight + m_gridLineWidth);
    if (m_headerNeedsMeasuring) {
        m_measuredHeight = DefaultRowHeight;
        for (int c = 0; c < m_columns->Count(); ++c)
            DrawCell(c, 0, QRect(0, 0, m_columns->Items(c)->Width(), m_measuredHeight));
        m_columns->SetHeaderHeight(m_measuredHeight);
        horizontalHeader()->setFixedHeight(m_measuredHeight + m_gridLineWidth);
    }
    m_headerNeedsMeasuring = false;
    m_measuring = false;
    // Cleared last, so that a request raised by the height changes above does not start another
    // pass.
    m_needsMeasuring = false;
}

// --- drawing ---

void TzvListGrid::PaintCell(QPainter *painter, int col, int gridRow, const QRect &rect)
{
    // The painter is saved and restored because a column's own drawing may change its state. The
    // canvas is set only for the length of the call; DrawCell paints nothing without one.
    painter->save();
    m_canvas = painter;
    ui::guard([&] { DrawCell(col, gridRow, rect); });
    m_canvas = nullptr;
    painter->restore();
}

// Serves both painting and measuring, so the two agree on font, flags and margins. Hidden columns
// return early and therefore never add to a row's height.
void TzvListGrid::DrawCell(int ACol, int ARow, const QRect &ARect)
{
    if (ACol < 0 || ACol >= m_columns->Count())
        return;
    const TGridColumn *column = m_columns->Items(ACol);
    if (!column->Visible())
        return;
    QString text;
    QFont font = this->font();
    QColor back = m_color;
    QColor fore = palette().color(QPalette::Text);
    if (ARow == 0) {
        text = column->ColumnName();
        back = m_fixedColor;
        fore = palette().color(QPalette::ButtonText);
    } else if (RowCount() > 0 && ARow <= RowCount()) {
        const TRow *row = m_rows.Row(ARow - 1);
        text = ACol < row->Strings().size() ? row->Strings()[ACol] : QString();
        font = row->Font();
        if (row->Selected()) {
            back = row->SelBackColor();
            fore = row->SelForeColor();
        } else {
            // The first data row is grid row 1 and takes the main colour, the second takes the
            // alternate one, and so on.
            back = ARow % 2 == 1 ? m_color : m_alternateColor;
        }
    }

    QPainter *p = m_canvas;
    if (!m_measuring && p) {
        if (ARow > 0) {
            p->fillRect(ARect, back);
        } else {
            QStyleOptionButton option;
            option.initFrom(horizontalHeader());
            option.rect = ARect;
            option.palette.setColor(QPalette::Button, back);
            option.state |= (m_pressedRow == 0 && m_pressedCol == ACol) ? QStyle::State_Sunken : QStyle::State_Raised;
            style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, p, horizontalHeader());
        }
    }

    QRect textRect = ARect;
    const int flags = GetFormatFlags(ACol, ARow == 0);
    if (ARow == 0 && ACol == m_sortColumn) {
        if (!m_measuring && p)
            paintSortArrow(*p, ARect, !m_descending, fore, back);
        if (column->WrapHeader())
            text.prepend(u' ');
        // A left-aligned caption moves past the 10-pixel mark. This happens while measuring too,
        // so a wrapped caption breaks at the same width in both passes.
        if (flags & Qt::AlignLeft)
            textRect.setLeft(textRect.left() + 10);
    }

    // The background is already filled when the handler runs, and it receives the data row, not
    // the grid row. While measuring it is skipped, so the height of such a column comes from its
    // cell text.
    if (ARow > 0 && column->OnCustomDraw() && !m_measuring) {
        // A copy, so the running handler stays alive even if it replaces the column's handler.
        const TGridColumn::TCustomDraw handler = column->OnCustomDraw();
        handler(this, ACol, ARow - 1, ARect);
        return;
    }

    textRect.adjust(2, 2, -2, -2);
    const QFontMetrics metrics(font);
    if (m_measuring) {
        if (!text.isEmpty()) {
            // The rectangle is made very tall so that only the width limits the text. The 4 added
            // to the result are the 2-pixel margins above and below: text 30 high needs a row of
            // 44 - 10 = 34.
            const QRect bounds = metrics.boundingRect(QRect(0, 0, std::max(textRect.width(), 1), 1 << 20), flags, text);
            m_measuredHeight = std::max(m_measuredHeight, bounds.height() + 4);
        }
        return;
    }
    if (!p || text.isEmpty())
        return;
    // Only single-line text is cut with an ellipsis; wrapped text has had its height measured
    // instead.
    if (!(flags & Qt::TextWordWrap))
        text = metrics.elidedText(text, Qt::ElideRight, textRect.width(), Qt::TextExpandTabs);
    p->setFont(font);
    p->setPen(ui::readableOn(fore, back)); // the program's colours, or the palette's, kept readable
    p->drawText(textRect, flags, text);
}

void TzvListGrid::PaintHeader()
{
    QHeaderView *header = horizontalHeader();
    QPainter painter(header->viewport());
    // Covers the area to the right of the last column, which no cell paints.
    painter.fillRect(header->viewport()->rect(), m_color);
    for (int c = 0; c < m_columns->Count() && c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const QRect rect(header->sectionViewportPosition(c), 0, header->sectionSize(c), header->viewport()->height());
        // Sections scrolled out of view are skipped.
        if (rect.right() < 0 || rect.left() > header->viewport()->width())
            continue;
        PaintCell(&painter, c, 0, rect);
    }
}

void TzvListGrid::paintEvent(QPaintEvent *event)
{
    // Measuring comes before the platform paints, because it changes the row heights that the
    // painting uses.
    if (m_needsMeasuring)
        MeasureRowHeights();
    grid::Grid::paintEvent(event);
}

// --- sorting ---

void TzvListGrid::Sort()
{
    // A custom comparison could call back into the grid, so a sort already running is not entered
    // again.
    if (m_sortColumn < 0 || m_sortColumn >= m_columns->Count() || m_rows.IsSorting())
        return;
    const TGridColumn::TCustomSort custom = m_columns->Items(m_sortColumn)->OnCustomSort();
    if (custom) {
        m_rows.Sort(
            [&](int index1, int index2) {
                int result = 0;
                custom(this, index1, index2, result);
                return result;
            },
            m_descending);
    } else {
        // Texts are compared by locale and without regard to case. One key is built per row
        // beforehand, which is cheaper than collating both texts at each comparison. The
        // comparison receives the indexes from before the sort, so they match the key list
        // throughout.
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(RowCount()));
        for (int i = 0; i < RowCount(); ++i)
            keys.push_back(collator.sortKey(m_rows.Cell(m_sortColumn, i)));
        m_rows.Sort([&](int index1, int index2) { return keys[size_t(index1)].compare(keys[size_t(index2)]); },
                    m_descending);
    }
    viewport()->update();
}

// --- mouse ---

void TzvListGrid::mousePressEvent(QMouseEvent *event)
{
    grid::Grid::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) {
        // Another button cancels a click in progress, so a later release does not select a row.
        m_pressedCol = m_pressedRow = -1;
        return;
    }
    const QPoint pos = event->position().toPoint();
    m_pressedRow = rowAt(pos);
    m_pressedCol = colAt(pos);
}

void TzvListGrid::mouseReleaseEvent(QMouseEvent *event)
{
    grid::Grid::mouseReleaseEvent(event);
    const int pressed = m_pressedRow;
    // Forgotten before the click is handled, so each press leads to at most one click.
    m_pressedCol = m_pressedRow = -1;
    if (event->button() != Qt::LeftButton || pressed < 1)
        return;
    const int row = rowAt(event->position().toPoint());
    // Press and release must be on the same row, though not in the same column. The second test
    // leaves out the blank row of an empty list.
    if (row != pressed || row > RowCount())
        return;
    const Qt::KeyboardModifiers mods = event->modifiers();
    m_rows.Click(row - 1, m_multiSelect, mods & Qt::ShiftModifier, mods & Qt::ControlModifier);
}

void TzvListGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    grid::Grid::mouseDoubleClickEvent(event);
    const int row = rowAt(event->position().toPoint());
    if (row >= 1 && row <= RowCount() && m_onDblClick) {
        // Copied so that the handler may replace itself while it runs.
        const TNotifyEvent handler = m_onDblClick;
        ui::guard([&] { handler(this); });
    }
}

int TzvListGrid::HandleSectionAt(int x) const
{
    // The same rule the header uses to start sizing: near a section's right edge, or near
    // the left edge of the section after it.
    const QHeaderView *header = horizontalHeader();
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, header);
    const int section = header->logicalIndexAt(x);
    if (section < 0)
        return -1;
    const int left = header->sectionViewportPosition(section);
    // The left edge belongs to the previous visible column, so hidden ones are stepped over. With
    // a border at 100 and a grip of 4, both 98 and 102 give the column on the left, while 110 in a
    // wide section gives -1.
    if (x < left + grip) {
        for (int visual = header->visualIndex(section) - 1; visual >= 0; --visual) {
            const int candidate = header->logicalIndex(visual);
            if (!header->isSectionHidden(candidate))
                return candidate;
        }
        return -1;
    }
    if (x > left + header->sectionSize(section) - grip)
        return section;
    return -1;
}

// Returns true when the press is used up here and the platform header must not see it. A press on
// a border is let through, since the header does the dragging itself.
bool TzvListGrid::HeaderMousePress(QMouseEvent *event)
{
    m_pressedCol = m_pressedRow = -1;
    if (event->button() != Qt::LeftButton)
        return false;
    const int x = int(event->position().x());
    const int sized = HandleSectionAt(x);
    if (sized >= 0) {
        // The border after the last visible column cannot be dragged.
        if (NextVisibleCol(sized) < 0)
            return true;
        // Remembered so that ColWidthsChanged accepts the resizes of this drag.
        m_sizingCol = sized;
        m_sizingWidth = m_columns->Items(sized)->Width();
        return false;
    }
    m_pressedCol = horizontalHeader()->logicalIndexAt(x);
    m_pressedRow = 0;
    horizontalHeader()->viewport()->update();
    return true;
}

bool TzvListGrid::HeaderMouseRelease(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    if (m_sizingCol >= 0) {
        m_sizingCol = -1;
        // The header still has to see the release to end its own drag.
        return false;
    }
    if (m_pressedRow != 0)
        return false;
    const QPoint pos = event->position().toPoint();
    const int col = horizontalHeader()->logicalIndexAt(pos.x());
    const bool onHeader = pos.y() >= 0 && pos.y() < horizontalHeader()->height();
    const int pressed = m_pressedCol;
    m_pressedCol = m_pressedRow = -1;
    horizontalHeader()->viewport()->update();
    // Sorts only if the release is on the pressed column and within the header. A new column
    // starts ascending, and further clicks on it switch between descending and ascending.
    if (onHeader && col == pressed && col >= 0)
        SetSort(col, col == m_sortColumn ? !m_descending : false);
    return true;
}

// --- header menu ---

void TzvListGrid::ContextPopup(const QPoint &globalPos)
{
    m_headerMenu->clear();
    // The tag travels with the menu item: 0 and up is a column index, negative values are
    // commands. HideColumnClick must know the same numbers.
    auto addItem = [this](const QString &caption, int tag) {
        QAction *action = m_headerMenu->addAction(caption);
        action->setData(tag);
        connect(action, &QAction::triggered, this, ui::guarded([this, tag](bool) { HideColumnClick(tag); }));
        return action;
    };
    bool any = false;
    for (int c = 0; c < m_columns->Count(); ++c) {
        const TGridColumn *column = m_columns->Items(c);
        if (!column->AllowUserHide())
            continue;
        QString caption = column->ColumnName();
        caption.replace(u'&', QStringLiteral("&&")); // shown as written, no accelerator
        QAction *action = addItem(caption, c);
        action->setCheckable(true);
        action->setChecked(column->Visible());
        any = true;
    }
    if (any) {
        // The separator's -1 matches no command in HideColumnClick.
        m_headerMenu->addSeparator()->setData(-1);
        addItem(QStringLiteral("Show All"), -2);
        addItem(QStringLiteral("Hide All"), -3);
    }
    addItem(QStringLiteral("Restore Defaults"), -4);
    if (m_saveSettings == ssManual)
        addItem(QStringLiteral("Save Settings"), -5);
    m_headerMenu->popup(globalPos);
}

void TzvListGrid::HideColumnClick(int tag)
{
    if (tag >= 0 && tag < m_columns->Count()) {
        TGridColumn *column = m_columns->Items(tag);
        column->SetVisible(!column->Visible());
    } else if (tag == -2 || tag == -3) {
        // Columns the user may not hide keep their state under both commands.
        for (int c = 0; c < m_columns->Count(); ++c) {
            TGridColumn *column = m_columns->Items(c);
            if (column->AllowUserHide())
                column->SetVisible(tag == -2);
        }
    } else if (tag == -4) {
        RestoreDefaults();
    } else if (tag == -5) {
        DoSaveSettings();
    }
    // Showing, hiding or restoring columns changes the free room, so the automatic column is
    // fitted again.
    AdjustCols();
}

// --- settings ---

void TzvListGrid::RestoreDefaults()
{
    for (int c = 0; c < m_columns->Count(); ++c)
        m_columns->Items(c)->RestoreDefaults();
}

void TzvListGrid::DoSaveSettings()
{
    // A grid the form gave no UniqueID of its own has a fresh one every run: keeping its
    // layout would add a value per run and never find it again.
    if (m_saveSettings == ssNo || !m_uniqueIDSet)
        return;
    QList<listgrid::ColumnLayout> layout;
    for (int c = 0; c < m_columns->Count(); ++c)
        layout.append({m_columns->Items(c)->Width(), m_columns->Items(c)->Visible(), false});
    const QString text = listgrid::SettingsText(width(), layout);
    // A handler replaces the built-in storage completely. Loaded makes the same choice, so a form
    // that supplies one handler needs the other as well.
    if (m_onSaveSettings)
        m_onSaveSettings(this, m_uniqueID, text);
    else
        listgrid::WriteSettings(m_uniqueID, text);
}

void TzvListGrid::Loaded()
{
    if (!m_loading)
        return;
    // Ends loading before anything is read, so this runs once and the ID can no longer change.
    m_loading = false;
    if (m_saveSettings == ssNo || !m_uniqueIDSet)
        return;
    QString text;
    if (m_onLoadSettings)
        m_onLoadSettings(this, m_uniqueID, text);
    else
        text = listgrid::ReadSettings(m_uniqueID);
    // Starts from the columns as they are now and lets the stored text overwrite that. If the text
    // is not accepted, the columns are left untouched.
    QList<listgrid::ColumnLayout> layout;
    for (int c = 0; c < m_columns->Count(); ++c) {
        const TGridColumn *column = m_columns->Items(c);
        layout.append({column->Width(), column->Visible(), column->AllowUserHide()});
    }
    if (!listgrid::ApplySettingsText(text, width(), layout))
        return;
    for (int c = 0; c < m_columns->Count(); ++c) {
        TGridColumn *column = m_columns->Items(c);
        column->SetWidth(layout[c].width);
        // Stored visibility counts only where the user may hide the column; elsewhere the form's
        // setting stands.
        if (column->AllowUserHide())
            column->SetVisible(layout[c].visible);
    }
    AdjustCols();
}

// --- events ---

void TzvListGrid::resizeEvent(QResizeEvent *event)
{
    grid::Grid::resizeEvent(event);
    AdjustCols();
    // Needed as well, because AdjustCols returns without marking the rows when there is no
    // automatic column.
    AdjustRows();
}

void TzvListGrid::showEvent(QShowEvent *event)
{
    grid::Grid::showEvent(event);
    // The first showing completes loading if nobody has called Loaded before.
    if (m_loading)
        ui::guard([this] { Loaded(); });
}

void TzvListGrid::changeEvent(QEvent *event)
{
    grid::Grid::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Rows that follow the grid's font take the new one without asking for measuring, so
        // AdjustRows has to come after.
        m_rows.SetGridFont(font());
        AdjustRows();
    }
}

bool TzvListGrid::viewportEvent(QEvent *event)
{
    // The viewport can change width without the grid doing so, for example when a vertical scroll
    // bar appears.
    if (event->type() == QEvent::Resize)
        AdjustCols();
    return grid::Grid::viewportEvent(event);
}

bool TzvListGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == horizontalHeader()->viewport()) {
        switch (event->type()) {
        case QEvent::Paint:
            // The header may be painted before the cells, so it cannot rely on paintEvent having
            // measured.
            if (m_needsMeasuring)
                MeasureRowHeights();
            PaintHeader();
            // Keeps the platform header from painting over what was just drawn.
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            bool consumed = false;
            // A double click is handled as a press too, so the second of two quick clicks also
            // reverses the sort.
            ui::guard([&] { consumed = HeaderMousePress(static_cast<QMouseEvent *>(event)); });
            // A double click on a border would size the column to its contents.
            return consumed || event->type() == QEvent::MouseButtonDblClick;
        }
        case QEvent::MouseButtonRelease: {
            bool consumed = false;
            ui::guard([&] { consumed = HeaderMouseRelease(static_cast<QMouseEvent *>(event)); });
            return consumed;
        }
        case QEvent::ContextMenu:
            ui::guard([&] { ContextPopup(static_cast<QContextMenuEvent *>(event)->globalPos()); });
            return true;
        default:
            break;
        }
    }
    return grid::Grid::eventFilter(watched, event);
}

} // namespace zv
