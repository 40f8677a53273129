/*
 * Keeps the column settings in the model's Col records and works out column widths and row heights
 * from the contents. Widths are stored in twips, a negative one meaning the header's default
 * section size, and header sections are resized only while m_redraw is on. fitToView records the
 * columns it may size in m_fit, and applyFit shares the viewport among them, as often as needed,
 * until an explicit width clears the record. Each resizeSection call runs with the model's batch
 * flag set and then restored, so it is not taken for a user's resize.
 */
#include "platform/grid/Grid.h"

#include "platform/grid/GridModel.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>

#include <algorithm>
#include <functional>

namespace zv::grid {

// Column settings (width, hiding, data type, alignment, sort order, merging, value lists) and
// the sizes fitted to the contents.

namespace {

// A column's setting; otherwise for a column the grid does not have.
template <typename T>
T setting(const GridModel &model, int col, T Col::*field, T otherwise = T())
{
    // Without an explicit fallback, T() answers for a missing column: false, an empty string or no
    // alignment flags.
    return col >= 0 && size_t(col) < model.cols.size() ? model.cols[size_t(col)].*field : otherwise;
}

// False for a column the grid does not have.
template <typename T>
bool setSetting(GridModel &model, int col, T Col::*field, const T &value)
{
    if (col < 0 || size_t(col) >= model.cols.size())
        return false;
    model.cols[size_t(col)].*field = value;
    return true;
}

} // namespace

bool Grid::colHidden(int col) const
{
    return setting(*m_model, col, &Col::hidden);
}

void Grid::setColHidden(int col, bool hidden)
{
    // The setting is stored even while m_redraw is off; only the header waits.
    if (setSetting(*m_model, col, &Col::hidden, hidden) && m_redraw) {
        setColumnHidden(col, hidden);
        // Hiding or showing a column changes the room left over, and perhaps which column is last.
        extendLastColumn();
    }
}

int Grid::colWidth(int col) const
{
    if (col < 0 || col >= cols())
        return 0;
    // This is the column's own width; the section on screen may be wider when the last column is
    // extended.
    const int w = m_model->cols[size_t(col)].widthTwips;
    return w >= 0 ? w : pixelsToTwips(horizontalHeader()->defaultSectionSize());
}

void Grid::setColWidth(int col, int twips)
{
    if (col < 0 || col >= cols())
        return;
    // The whole fit is dropped, not just this column's part, so a queued refit finds nothing to
    // do.
    m_fit.clear(); // a width set is kept as it is
    // Every negative width becomes -1, the default size, while 0 is kept as a real width.
    m_model->cols[size_t(col)].widthTwips = std::max(twips, -1);
    // From here on bold text no longer widens the column; autoSize sets the flag again after
    // calling this.
    m_model->cols[size_t(col)].textSized = false;
    if (m_redraw) {
        // The old value is put back rather than false, so a caller already in a batch stays in it.
        const bool wasBatch = m_model->batch;
        m_model->batch = true; // our own resize is no user resize
        horizontalHeader()->resizeSection(col, twips < 0 ? horizontalHeader()->defaultSectionSize() : twipsToPixels(twips));
        m_model->batch = wasBatch;
        extendLastColumn();
    }
}

void Grid::setExtendLastCol(bool on)
{
    m_extendLastCol = on;
    if (on) {
        extendLastColumn();
    } else if (m_redraw) {
        applyColumns(); // every column back to its own width
    }
}

void Grid::extendLastColumn()
{
    if (!m_extendLastCol || !m_redraw || cols() == 0)
        return;
    QHeaderView *header = horizontalHeader();
    const auto ownWidth = [&](int c) {
        const int twips = m_model->cols[size_t(c)].widthTwips;
        return twips < 0 ? header->defaultSectionSize() : twipsToPixels(twips);
    };
    int last = -1;
    // Searches by visual position from the right, since the shown order can differ from the column
    // numbers. Hidden columns and those whose own width is 0 are passed over.
    for (int v = header->count() - 1; v >= 0 && last < 0; --v) {
        const int c = header->logicalIndex(v);
        if (c >= 0 && c < cols() && !m_model->cols[size_t(c)].hidden && ownWidth(c) > 0)
            last = c;
    }
    if (last < 0)
        return;
    int others = 0;
    for (int c = 0; c < cols(); ++c) {
        if (c != last && !m_model->cols[size_t(c)].hidden)
            others += header->sectionSize(c);
    }
    // With a viewport of 500 pixels, others at 380 and an own width of 90, the column gets 120.
    // With others at 450 it stays at 90, as it never goes below its own width.
    const int width = std::max(ownWidth(last), viewport()->width() - others);
    if (header->sectionSize(last) == width)
        return;
    const bool wasBatch = m_model->batch;
    m_model->batch = true; // no user resize: the column keeps its own width
    header->resizeSection(last, width);
    m_model->batch = wasBatch;
}

DataType Grid::colDataType(int col) const
{
    return setting(*m_model, col, &Col::type, DataType::Text);
}

void Grid::setColDataType(int col, DataType type)
{
    if (setSetting(*m_model, col, &Col::type, type))
        m_model->changedAll();
}

Qt::Alignment Grid::colAlignment(int col) const
{
    return setting(*m_model, col, &Col::align);
}

void Grid::setColAlignment(int col, Qt::Alignment alignment)
{
    if (setSetting(*m_model, col, &Col::align, alignment))
        m_model->changedAll();
}

SortOrder Grid::colSort(int col) const
{
    return setting(*m_model, col, &Col::sort, SortOrder::None);
}

void Grid::setColSort(int col, SortOrder order)
{
    // The order is only stored: no rows are moved and no change is announced here.
    setSetting(*m_model, col, &Col::sort, order);
}

bool Grid::colMerge(int col) const
{
    return setting(*m_model, col, &Col::merge);
}

void Grid::setColMerge(int col, bool merge)
{
    if (setSetting(*m_model, col, &Col::merge, merge))
        m_model->changedAll();
}

QString Grid::colValueList(int col) const
{
    return setting(*m_model, col, &Col::valueListText);
}

void Grid::setColValueList(int col, const QString &list)
{
    if (col < 0 || col >= cols())
        return;
    Col &c = m_model->cols[size_t(col)];
    // The text is kept as given, so colValueList returns it unchanged, including entries that map
    // nothing.
    c.valueListText = list;
    c.valueTexts.clear();
    for (const QString &entry : list.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        // "#value;text" maps a value; an entry without "#" is a text that stands for itself.
        if (!entry.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype semicolon = entry.indexOf(QLatin1Char(';'));
        if (semicolon < 0)
            continue;
        // Only the first semicolon divides: "#1;Open" maps "1" to "Open", and "#2;Closed;late"
        // maps "2" to "Closed;late".
        const QString value = entry.mid(1, semicolon - 1);
        // When a value occurs twice, the first entry wins; setColValueTexts does the same.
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
    // The map is filled straight from the pairs, not by parsing the joined text, so a text
    // containing "|" is still mapped whole.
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
    if (!isDataRow(row))
        return textView(row, col).toString(); // the header's text, or none
    return col >= 0 && col < cols() ? m_model->shownText(modelRow(row), col) : QString();
}

int Grid::textMargin() const
{
    // With a style margin of 2 this gives 2 * (2 + 1) + 4 = 10 pixels, added to the text's width
    // for both sides together.
    return 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 4;
}

int Grid::cellWidth(int r, int c, const QFontMetrics &normal, const QFontMetrics &bold) const
{
    // A cell with a check state takes a fixed width, whatever its text.
    if (m_model->checkState(r, c) != CheckState::None)
        return 20;
    const QString t = m_model->shownText(r, c);
    const bool isBold = m_model->data(m_model->index(r, c), Qt::FontRole).isValid();
    return (isBold ? bold : normal).horizontalAdvance(t) + textMargin();
}

void Grid::keepBoldTextWhole(int r, int col)
{
    QFont boldFont = font();
    boldFont.setBold(true);
    const QFontMetrics fm(font());
    const QFontMetrics bold(boldFont);
    bool refit = false;
    // A negative col walks all the columns; col 3 walks only column 3. The upper bound is not
    // checked here, so the caller must pass a column below cols().
    for (int c = std::max(col, 0); c < (col < 0 ? cols() : col + 1); ++c) {
        Col &column = m_model->cols[size_t(c)];
        const int need = cellWidth(r, c, fm, bold);
        // Only a column sized by autoSize grows here, and it never shrinks; a width set by
        // setColWidth is left alone.
        if (column.textSized && !column.hidden && need > twipsToPixels(column.widthTwips)) {
            column.widthTwips = pixelsToTwips(need);
            if (m_redraw) {
                const bool wasBatch = m_model->batch;
                m_model->batch = true; // no user resize
                horizontalHeader()->resizeSection(c, need);
                m_model->batch = wasBatch;
            }
        }
        // A fitted column only has its wanted width raised here, because its real width depends on
        // what the others need.
        for (FittedCol &f : m_fit) {
            if (f.col == c && need > f.whole) {
                f.whole = need;
                refit = true;
            }
        }
    }
    // Once for all the rows a caller turns bold in one go.
    if (refit && !m_refitPending) {
        m_refitPending = true;
        // The queued call runs once control is back in the event loop. By then setColWidth may
        // have cleared the fit, hence the check inside; Qt drops the call if the grid is destroyed
        // first.
        QMetaObject::invokeMethod(this, [this] {
            m_refitPending = false;
            if (!m_fit.empty())
                applyFit();
        }, Qt::QueuedConnection);
    }
    if (m_redraw)
        extendLastColumn();
}

int Grid::contentWidth(int c) const
{
    const QFontMetrics fm(font());
    QFont boldFont = font();
    boldFont.setBold(true);
    const QFontMetrics bold(boldFont);
    const QFontMetrics hm(horizontalHeader()->font());
    const int margin = textMargin();
    const int n = int(m_model->rows.size());
    // The header's text is the starting width, so a column without rows still fits its heading.
    int px = hm.horizontalAdvance(m_model->cols[size_t(c)].header) + margin + (m_headerSort ? 16 : 0);
    // Never narrower than the header's style asks for its text (its margins are its own).
    if (m_model->fixedRows > 0 && !m_model->cols[size_t(c)].header.isEmpty())
        px = std::max(px, horizontalHeader()->sectionSizeHint(c));
    auto measure = [&](int r) { return cellWidth(r, c, fm, bold); };
    // Only the longest texts are measured, at every length of list: shaping a text costs far
    // more than finding its length, and the widest text is nearly always among the longest.
    // The longest of all is always measured, so the column fits it.
    constexpr int longest = 64;
    // A value list can make the shown text longer or shorter than the stored one, so its length
    // must be looked up; otherwise the stored text's length will do.
    const bool mapped = !m_model->cols[size_t(c)].valueTexts.isEmpty();
    std::vector<std::pair<qsizetype, int>> top; // (length, row), the shortest first
    top.reserve(longest + 1);
    for (int r = 0; r < n; ++r) {
        const qsizetype len = mapped ? m_model->shownText(r, c).size() : m_model->cell(r, c).size();
        // The heap's front is the shortest text kept. With 64 kept and the shortest 12 long, a
        // text of 15 replaces it, but another of 12 does not.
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
    return px;
}

void Grid::autoSize(int firstCol, int lastCol)
{
    // The range is cut to existing columns; if nothing is left, the loop does not run.
    firstCol = std::max(firstCol, 0);
    lastCol = std::min(lastCol, cols() - 1);
    for (int c = firstCol; c <= lastCol; ++c) {
        setColWidth(c, pixelsToTwips(contentWidth(c)));
        // This must come after setColWidth, which clears the flag.
        m_model->cols[size_t(c)].textSized = true;
    }
}

void Grid::fitToView(int firstCol, int lastCol)
{
    firstCol = std::max(firstCol, 0);
    lastCol = std::min(lastCol, cols() - 1);
    m_fit.clear();
    // Going upwards leaves the highest column at the back of m_fit, which applyFit relies on.
    for (int c = firstCol; c <= lastCol; ++c) {
        const Col &col = m_model->cols[size_t(c)];
        // The present width is the least the column may get. As applyFit stores its result as that
        // width, a second fitToView starts from the fitted widths, whereas rerunning applyFit
        // keeps the least recorded here.
        const int least = col.widthTwips < 0 ? horizontalHeader()->defaultSectionSize() : twipsToPixels(col.widthTwips);
        // A hidden column, or one of width 0, stays out of sight; one the user sized, as it is.
        if (col.hidden || least <= 0 || col.userSized)
            continue;
        m_fit.push_back({c, least, std::max(least, contentWidth(c))});
    }
    m_fitFirst = firstCol;
    m_fitLast = lastCol;
    applyFit();
}

void Grid::applyFit()
{
    // Looking at the last entry is enough, as the entries are in column order. If the grid has
    // lost that column, the whole fit is given up.
    if (m_fit.empty() || m_fit.back().col >= cols()) {
        m_fit.clear();
        return;
    }
    m_fitWidth = viewport()->width();
    // Columns outside the fit take their own widths first, without any stretching of the last
    // column; the rest can be negative.
    int room = m_fitWidth;
    for (int c = 0; c < cols(); ++c) {
        const Col &col = m_model->cols[size_t(c)];
        const bool fitted = std::any_of(m_fit.cbegin(), m_fit.cend(), [c](const FittedCol &f) { return f.col == c; });
        if (!fitted && !col.hidden)
            room -= col.widthTwips < 0 ? horizontalHeader()->defaultSectionSize() : twipsToPixels(col.widthTwips);
    }
    // The cap limits the wanted width but never pushes a column below its least.
    const auto widthAt = [](const FittedCol &f, int cap) { return std::max(f.least, std::min(f.whole, cap)); };
    const auto total = [&](int cap) {
        int sum = 0;
        for (const FittedCol &f : m_fit)
            sum += widthAt(f, cap);
        return sum;
    };
    // The widest columns are held to one width, the largest that lets all fit.
    int cap = 0;
    for (const FittedCol &f : m_fit)
        cap = std::max(cap, f.whole);
    // If all the whole widths fit, the cap stays at the widest of them and holds no column back.
    if (total(cap) > room) {
        int lo = 0;
        int hi = cap;
        // For whole widths 100, 300 and 500, small least widths and room for 600, the search ends
        // at 250: 100 + 250 + 250. If even the least widths are too much, it ends at 0 and each
        // column gets its least.
        while (lo < hi) {
            // Rounding up keeps the loop moving: with lo 4 and hi 5, rounding down would try 4 for
            // ever.
            const int mid = (lo + hi + 1) / 2;
            if (total(mid) <= room)
                lo = mid;
            else
                hi = mid - 1;
        }
        cap = lo;
    }
    const bool wasBatch = m_model->batch;
    m_model->batch = true; // the fit is no user resize
    for (const FittedCol &f : m_fit) {
        const int px = widthAt(f, cap);
        // Stored even while m_redraw is off, so the widths are there when the columns are next
        // applied.
        m_model->cols[size_t(f.col)].widthTwips = pixelsToTwips(px);
        if (m_redraw)
            horizontalHeader()->resizeSection(f.col, px);
    }
    m_model->batch = wasBatch;
    // Wrapped text depends on the widths just stored, so the heights come after them.
    if (wordWrap())
        fitRowHeights(m_fitFirst, m_fitLast);
    extendLastColumn();
}

void Grid::fitRowHeights(int firstCol, int lastCol)
{
    firstCol = std::max(firstCol, 0);
    lastCol = std::min(lastCol, cols() - 1);
    const int base = verticalHeader()->defaultSectionSize();
    const int margin = 4;
    const QFontMetrics fm(font());
    QFont boldFont = font();
    boldFont.setBold(true);
    const QFontMetrics bold(boldFont);
    for (int r = 0; r < int(m_model->rows.size()); ++r) {
        int h = base;
        for (int c = firstCol; c <= lastCol; ++c) {
            if (m_model->cols[size_t(c)].hidden)
                continue;
            // Text is wrapped to the column's own width, even where the last column is stretched
            // on screen.
            const int w = m_model->cols[size_t(c)].widthTwips < 0 ? horizontalHeader()->defaultSectionSize()
                                                                   : twipsToPixels(m_model->cols[size_t(c)].widthTwips);
            if (w <= margin)
                continue;
            const QString t = m_model->cell(r, c).toString();
            if (t.isEmpty())
                continue;
            const int flags = wordWrap() ? int(Qt::TextWordWrap) : 0;
            const bool isBold = m_model->data(m_model->index(r, c), Qt::FontRole).isValid();
            // The rectangle is made very tall so that only its width limits the text.
            const QRect rect = (isBold ? bold : fm).boundingRect(QRect(0, 0, w - 2 * margin, 1 << 20), flags, t);
            h = std::max(h, rect.height() + 2 * margin);
        }
        // -1 stands for the default height. With a default of 20, text 34 high gives 42, while
        // text 12 high gives exactly 20 and is stored as -1.
        m_model->rows[size_t(r)].height = h == base ? -1 : h;
        // The flag is only raised here, never lowered, even when all rows return to the default.
        if (h != base)
            m_model->anyHeights = true;
    }
    if (m_redraw)
        applyRows();
}

int Grid::rowHeightTwips(int row) const
{
    // A row that is no data row is given the header's height.
    if (!isDataRow(row))
        return pixelsToTwips(horizontalHeader()->height());
    const int h = m_model->rows[size_t(modelRow(row))].height;
    return pixelsToTwips(h < 0 ? verticalHeader()->defaultSectionSize() : h);
}

} // namespace zv::grid
