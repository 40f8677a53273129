#include "controls/listviews/TzvListGroup.h"

#include "controls/listviews/TzvListGroupAccessible.h"
#include "platform/ui/PaletteColours.h"

#include <QAccessible>
#include <QHash>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QTreeWidgetItem>

#include <algorithm>

namespace zv {
namespace {

constexpr int GroupRole = Qt::UserRole + 101;
constexpr int TileColumnsRole = Qt::UserRole + 103;

constexpr int TileGap = 4;     // between tiles and around them
constexpr int TilePadding = 4; // inside a tile
constexpr int TileTextChars = 24;    // the narrowest tile's text
constexpr int TileTextMaxChars = 60; // a description's length: the widest tile's text

// Paints the tiles; report cells are the standard delegate's.
class ListGroupDelegate : public QStyledItemDelegate
{
public:
    explicit ListGroupDelegate(TzvListGroup *view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!m_view->IsTileView())
            return QStyledItemDelegate::sizeHint(option, index);
        return m_view->TileSize();
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QTreeWidgetItem *item = m_view->itemFromIndex(index);
        if (!item || !m_view->IsTileView()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        if (selected)
            painter->fillRect(option.rect, option.palette.highlight());
        const QRect iconArea = m_view->TileIconRect(option.rect);
        paintDecoration(painter, iconArea, item->data(0, Qt::DecorationRole));
        const QRect area = option.rect.adjusted(TilePadding, TilePadding, -TilePadding, -TilePadding);
        const QRect textArea = area.adjusted(iconArea.width() + 2 * TilePadding, 0, 0, 0);
        const QFontMetrics fm(option.font);
        // A tile whose picture came is painted again in its picture's place only: lines
        // outside the painted area are not drawn.
        const QRect painted = painter->hasClipping() ? painter->clipBoundingRect().toAlignedRect() : option.rect;
        const QStringList lines = m_view->TileText(item);
        // Each line centred in its line's height, as a one-line text box would put it.
        const qreal lineTop = (fm.lineSpacing() - fm.height()) / 2.0;
        int y = textArea.top();
        painter->setFont(option.font);
        for (int i = 0; i < lines.size(); ++i, y += fm.lineSpacing()) {
            if (!painted.intersects(QRect(textArea.left(), y, textArea.width(), fm.lineSpacing())))
                continue;
            QColor color = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
            if (i > 0 && !selected) // the lines below the first, quieter but still readable
                color = ui::readableOn(option.palette.color(QPalette::PlaceholderText), option.palette.color(QPalette::Base));
            painter->setPen(color);
            painter->drawStaticText(QPointF(textArea.left(), y + lineTop), shaped(lines[i], textArea.width(), option.font));
        }
        // However the focus came (a window opening gives it without a key), the current tile
        // shows it: the keys act from a tile the user can see.
        if (option.state & QStyle::State_HasFocus)
            ui::paintFocusMark(*painter, option.rect, option.palette,
                               option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        painter->restore();
    }

private:
    // The tile's picture: an icon, or an image drawn as an icon of it would be (at most its
    // own size, centred), so that a list of pictures needs no pixmap made of each.
    static void paintDecoration(QPainter *painter, const QRect &area, const QVariant &decoration)
    {
        if (decoration.typeId() == QMetaType::QImage) {
            const QImage image = decoration.value<QImage>();
            if (image.isNull())
                return;
            QSize size = image.deviceIndependentSize().toSize();
            if (size.width() > area.width() || size.height() > area.height())
                size.scale(area.size(), Qt::KeepAspectRatio);
            painter->drawImage(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, area), image);
            return;
        }
        const QIcon icon = qvariant_cast<QIcon>(decoration);
        if (!icon.isNull())
            icon.paint(painter, area);
    }

    // A tile's line cut to the width and laid out once: a tile is painted again whenever its
    // picture changes, and laying out its texts costs more than the rest of its painting.
    const QStaticText &shaped(const QString &text, int width, const QFont &font) const
    {
        if (font != m_shapedFont || m_shaped.size() >= MaxShapedLines) {
            m_shaped.clear();
            m_shapedFont = font;
        }
        const ShapedKey key{text, width};
        auto it = m_shaped.find(key);
        if (it == m_shaped.end()) {
            // Cut only a line its characters' widths do not fit: eliding lays the text out
            // once more. (The tiles are as wide as those sums, so mostly none is cut.)
            m_widths.setFont(font);
            QStaticText line(m_widths.width(text) <= width ? text : QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
            line.setTextFormat(Qt::PlainText); // item texts come from outside
            it = m_shaped.insert(key, line);
        }
        return *it;
    }

    struct ShapedKey
    {
        QString text;
        int width;
        bool operator==(const ShapedKey &) const = default;
        friend size_t qHash(const ShapedKey &key, size_t seed = 0) { return qHashMulti(seed, key.text, key.width); }
    };
    static constexpr qsizetype MaxShapedLines = 4096;

    TzvListGroup *m_view;
    mutable QHash<ShapedKey, QStaticText> m_shaped;
    mutable QFont m_shapedFont;
    mutable GlyphWidths m_widths;
};

} // namespace

TzvListGroup::TzvListGroup(QWidget *parent)
    : TRzListViewEx(parent)
{
    setIndentation(0);
    setItemsExpandable(false);
    setUniformRowHeights(false);
    // Group headers and tiles have heights of their own: a scroll step of one item means nothing.
    setVerticalScrollMode(ScrollPerPixel);
    setItemDelegate(new ListGroupDelegate(this));

    QAbstractItemModel *items = model();
    const auto changed = [this] {
        invalidateLayout();
        if (ownsLayout())
            scheduleDelayedItemsLayout();
    };
    // The widest tile text is kept as rows come and change, so a long list is not measured
    // again at each layout; a removal has it measured afresh when next asked for.
    const auto forget = [this] {
        m_tileTextWidth = -1;
        m_unmeasuredFirst = m_unmeasuredLast = -1;
    };
    connect(items, &QAbstractItemModel::rowsInserted, this, [this, changed](const QModelIndex &parent, int first, int last) {
        if (!parent.isValid()) {
            rowsShifted(first, last - first + 1);
            noteUnmeasured(first, last);
        }
        changed();
    });
    connect(items, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(items, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(items, &QAbstractItemModel::rowsMoved, this, changed);
    connect(items, &QAbstractItemModel::dataChanged, this,
            [this, changed](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                // A tile's new picture moves no tile: the view repaints that tile alone.
                if (m_tileView && roles == QList<int>{Qt::DecorationRole})
                    return;
                if (!topLeft.parent().isValid())
                    noteUnmeasured(topLeft.row(), bottomRight.row());
                changed();
            });
    connect(items, &QAbstractItemModel::layoutChanged, this, forget);
    connect(items, &QAbstractItemModel::layoutChanged, this, changed);
    connect(items, &QAbstractItemModel::modelReset, this, forget);
    connect(items, &QAbstractItemModel::modelReset, this, changed);
    connect(header(), &QHeaderView::sectionResized, this, changed);
    // The tree view sets its own range now and then; ours follows the groups and tiles.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (ownsLayout())
            applyScrollRange();
    });
}

TzvListGroup::~TzvListGroup()
{
    // The model, header and scroll bar go in the base destructors and signal as they go: the
    // layout they would reach is this part's, gone by then.
    disconnect(model(), nullptr, this, nullptr);
    disconnect(header(), nullptr, this, nullptr);
    disconnect(verticalScrollBar(), nullptr, this, nullptr);
}

void TzvListGroup::AddGroup(int groupId, const QString &header)
{
    for (const Group &g : std::as_const(m_groups)) {
        if (g.id == groupId)
            return;
    }
    m_groups.prepend({groupId, header});
    relayout();
}

void TzvListGroup::RemoveAllGroups()
{
    m_groups.clear();
    relayout();
}

QList<int> TzvListGroup::GroupIds() const
{
    QList<int> ids;
    for (const Group &g : m_groups)
        ids << g.id;
    return ids;
}

QString TzvListGroup::GroupHeader(int groupId) const
{
    for (const Group &g : m_groups) {
        if (g.id == groupId)
            return g.header;
    }
    return {};
}

QRect TzvListGroup::GroupHeaderRect(int groupId) const
{
    if (!ownsLayout())
        return {};
    for (const Band &band : layout().bands) {
        if (band.groupId == groupId)
            return band.rect.translated(m_tileView ? 0 : -horizontalOffset(), -verticalOffset());
    }
    return {};
}

int TzvListGroup::GetGroup(QTreeWidgetItem *item) const
{
    if (!item)
        return NoGroup;
    const QVariant id = item->data(0, GroupRole);
    return id.isValid() ? id.toInt() : NoGroup;
}

void TzvListGroup::SetGroup(QTreeWidgetItem *item, int groupId)
{
    if (item)
        item->setData(0, GroupRole, groupId);
}

void TzvListGroup::SetShowGroups(bool show)
{
    if (show == m_showGroups)
        return;
    m_showGroups = show;
    relayout();
}

void TzvListGroup::SetTileView()
{
    if (m_tileView)
        return;
    m_tileView = true;
    // Every tile has one size: the tree view need not ask each row for its height at every
    // layout, which a list of hundreds of tiles getting their pictures lays out again and again.
    setUniformRowHeights(true);
    header()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // a tile cuts its texts short instead
    relayout();
}

void TzvListGroup::SetTileColumns(QTreeWidgetItem *item, const QList<int> &columns)
{
    if (item)
        item->setData(0, TileColumnsRole, QVariant::fromValue(columns));
}

QList<int> TzvListGroup::TileColumns(QTreeWidgetItem *item) const
{
    return item ? item->data(0, TileColumnsRole).value<QList<int>>() : QList<int>();
}

void TzvListGroup::SetTileLines(int lines)
{
    m_tileLines = std::max(lines, 0);
    m_tileTextWidth = -1;
    relayout();
}

void TzvListGroup::measureTileTexts(int first, int last) const
{
    if (m_tileTextWidth < 0)
        return; // measured whole when next asked for
    m_glyphWidths.setFont(font());
    const int widest = TileTextMaxChars * QFontMetrics(font()).averageCharWidth();
    for (int row = std::max(first, 0); row <= last && row < topLevelItemCount() && m_tileTextWidth < widest; ++row) {
        // Each character's own width, summed: a glyph's width is cheap where shaping the whole
        // text is not, and the sum is a shade wider than the text if anything.
        visitTileText(topLevelItem(row), [this](const QString &text) {
            m_tileTextWidth = std::max(m_tileTextWidth, m_glyphWidths.width(text));
        });
    }
    m_tileTextWidth = std::min(m_tileTextWidth, widest);
}

void TzvListGroup::noteUnmeasured(int first, int last) const
{
    if (m_tileTextWidth < 0 || last < first)
        return; // everything is measured when next asked for
    if (m_unmeasuredFirst < 0) {
        m_unmeasuredFirst = first;
        m_unmeasuredLast = last;
        return;
    }
    m_unmeasuredFirst = std::min(m_unmeasuredFirst, first);
    m_unmeasuredLast = std::max(m_unmeasuredLast, last);
}

void TzvListGroup::rowsShifted(int first, int count) const
{
    // Rows inserted before the ones still to measure move them down.
    if (m_unmeasuredFirst < 0)
        return;
    if (m_unmeasuredFirst >= first)
        m_unmeasuredFirst += count;
    if (m_unmeasuredLast >= first)
        m_unmeasuredLast += count;
}

int TzvListGroup::tileTextWidth() const
{
    if (m_tileTextWidth < 0) {
        m_tileTextWidth = TileTextChars * QFontMetrics(font()).averageCharWidth();
        m_unmeasuredFirst = m_unmeasuredLast = -1;
        measureTileTexts(0, topLevelItemCount() - 1);
    } else if (m_unmeasuredFirst >= 0) {
        const int first = m_unmeasuredFirst;
        const int last = m_unmeasuredLast;
        m_unmeasuredFirst = m_unmeasuredLast = -1;
        measureTileTexts(first, last);
    }
    return m_tileTextWidth;
}

QStringList TzvListGroup::TileText(QTreeWidgetItem *item) const
{
    QStringList lines;
    visitTileText(item, [&lines](const QString &line) { lines << line; });
    return lines;
}

void TzvListGroup::visitTileText(QTreeWidgetItem *item, const std::function<void(const QString &)> &visit) const
{
    if (!item)
        return;
    visit(item->text(0));
    int lines = 1;
    for (int column : TileColumns(item)) {
        if (lines > m_tileLines)
            break;
        if (column > 0 && column < columnCount()) {
            visit(item->text(column));
            ++lines;
        }
    }
}

QSize TzvListGroup::TileIconSize() const
{
    const QSize size = iconSize();
    if (size.isValid())
        return size;
    const int side = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this);
    return {side, side};
}

QRect TzvListGroup::TileIconRect(const QRect &tile) const
{
    return QRect(tile.topLeft() + QPoint(TilePadding, TilePadding), TileIconSize());
}

QSize TzvListGroup::TileSize() const
{
    QSize size = tileSizeFor(TileTextChars * QFontMetrics(font()).averageCharWidth());
    if (m_tileView)
        size.setWidth(layout().tileWidth);
    return size;
}

int TzvListGroup::TileCapacity(const QSize &viewport) const
{
    // The narrowest tiles side by side, and a line more than the height holds whole for the
    // one cut at the bottom (group headers only push tiles further down).
    const QSize tile = tileSizeFor(TileTextChars * QFontMetrics(font()).averageCharWidth());
    const int perLine = std::max(1, (viewport.width() - TileGap) / (tile.width() + TileGap));
    const int lines = std::max(0, viewport.height()) / (tile.height() + TileGap) + 2;
    return perLine * lines;
}

QSize TzvListGroup::tileSizeFor(int textWidth) const
{
    const QFontMetrics fm(font());
    const QSize icon = TileIconSize();
    const int width = TilePadding + icon.width() + 2 * TilePadding + textWidth + TilePadding;
    const int height = TilePadding + std::max(icon.height(), (1 + m_tileLines) * fm.lineSpacing()) + TilePadding;
    return {width, height};
}

QList<QTreeWidgetItem *> TzvListGroup::Items() const
{
    QList<QTreeWidgetItem *> items;
    if (ownsLayout()) {
        for (const Placed &p : layout().placed)
            items << topLevelItem(p.row);
        return items;
    }
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (!topLevelItem(i)->isHidden())
            items << topLevelItem(i);
    }
    return items;
}

void TzvListGroup::invalidateLayout()
{
    m_layout.valid = false;
}

void TzvListGroup::relayout()
{
    invalidateLayout();
    updateGeometries();
    viewport()->update();
}

const TzvListGroup::Layout &TzvListGroup::layout() const
{
    if (!m_layout.valid)
        computeLayout(m_layout);
    return m_layout;
}

int TzvListGroup::bandHeight() const
{
    QFont bold = font();
    bold.setBold(true);
    return QFontMetrics(bold).height() + 8;
}

int TzvListGroup::reportRowHeight(const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int height = 0;
    for (int c = 0; c < columnCount(); ++c) {
        if (header()->isSectionHidden(c))
            continue;
        const QModelIndex cell = index.siblingAtColumn(c);
        height = std::max(height, itemDelegateForIndex(cell)->sizeHint(option, cell).height());
    }
    return std::max(height, 1);
}

void TzvListGroup::computeLayout(Layout &out) const
{
    out = Layout{};
    const int count = topLevelItemCount();
    out.slotOfRow.fill(-1, count);

    // Each shown group's items in the order of the list, then those of no shown group.
    const bool grouped = m_showGroups && !m_groups.isEmpty();
    QSet<int> shown;
    if (grouped) {
        for (const Group &g : m_groups)
            shown.insert(g.id);
    }
    QHash<int, QList<int>> members;
    QList<int> rest;
    for (int row = 0; row < count; ++row) {
        QTreeWidgetItem *item = topLevelItem(row);
        if (item->isHidden())
            continue;
        const int id = GetGroup(item);
        if (grouped && shown.contains(id))
            members[id] << row;
        else
            rest << row;
    }

    const int width = viewport()->width();
    const int reportWidth = std::max(width, header()->length());
    // Tiles are as wide as the longest tile text (a wide view cuts none), from 24 to 60
    // characters, and never wider than the view.
    QSize tile = tileSizeFor(m_tileView ? tileTextWidth() : TileTextChars * QFontMetrics(font()).averageCharWidth());
    out.tileWidth = tile.width();
    tile.setWidth(std::clamp(width - 2 * TileGap, 1, tile.width()));
    const int perLine = std::max(1, (width - TileGap) / (tile.width() + TileGap));
    int y = 0;
    int line = 0;
    int uniformHeight = -1;

    const auto place = [&](const QList<int> &rows) {
        if (rows.isEmpty())
            return;
        if (m_tileView) {
            y += TileGap;
            for (int i = 0; i < rows.size(); ++i) {
                const int column = i % perLine;
                if (i > 0 && column == 0) {
                    y += tile.height() + TileGap;
                    ++line;
                }
                out.slotOfRow[rows[i]] = int(out.placed.size());
                out.placed.push_back({rows[i], line, column, QRect(TileGap + column * (tile.width() + TileGap), y, tile.width(), tile.height())});
            }
            y += tile.height() + TileGap;
            ++line;
            return;
        }
        for (int row : rows) {
            int height = uniformHeight;
            if (height < 0) {
                height = reportRowHeight(model()->index(row, 0));
                if (uniformRowHeights())
                    uniformHeight = height;
            }
            out.slotOfRow[row] = int(out.placed.size());
            out.placed.push_back({row, line, 0, QRect(0, y, reportWidth, height)});
            y += height;
            ++line;
        }
    };

    if (grouped) {
        const int band = bandHeight();
        for (const Group &g : m_groups) {
            out.bands.push_back({g.id, QRect(0, y, m_tileView ? width : reportWidth, band)});
            y += band;
            place(members.value(g.id));
        }
    }
    place(rest);
    out.height = y;
    out.valid = true;
}

const TzvListGroup::Placed *TzvListGroup::placedOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.parent().isValid() || index.model() != model())
        return nullptr;
    const Layout &l = layout();
    const int row = index.row();
    if (row < 0 || row >= l.slotOfRow.size() || l.slotOfRow[row] < 0)
        return nullptr;
    return &l.placed[l.slotOfRow[row]];
}

QRect TzvListGroup::rowRect(const Placed &p) const
{
    if (m_tileView)
        return p.rect.translated(0, -verticalOffset());
    return p.rect.translated(-horizontalOffset(), -verticalOffset());
}

QModelIndex TzvListGroup::indexOfRow(int row, int column) const
{
    return model()->index(row, column);
}

int TzvListGroup::placedAtLine(int line, int column) const
{
    // The item of that line nearest to the column: a shorter last line gives its last item.
    const Layout &l = layout();
    int found = -1;
    for (int i = 0; i < l.placed.size(); ++i) {
        const Placed &p = l.placed[i];
        if (p.line == line && p.column <= column)
            found = i;
        else if (p.line > line)
            break;
    }
    return found;
}

QRect TzvListGroup::visualRect(const QModelIndex &index) const
{
    if (!ownsLayout())
        return TRzListViewEx::visualRect(index);
    const Placed *p = placedOf(index);
    if (!p)
        return {};
    const QRect row = rowRect(*p);
    if (m_tileView)
        return row;
    if (header()->isSectionHidden(index.column()))
        return {};
    return QRect(header()->sectionViewportPosition(index.column()), row.top(), header()->sectionSize(index.column()), row.height());
}

QModelIndex TzvListGroup::indexAt(const QPoint &point) const
{
    if (!ownsLayout())
        return TRzListViewEx::indexAt(point);
    for (const Placed &p : layout().placed) {
        const QRect r = rowRect(p);
        if (m_tileView) {
            if (r.contains(point))
                return indexOfRow(p.row);
            continue;
        }
        if (point.y() >= r.top() && point.y() <= r.bottom()) {
            const int column = header()->logicalIndexAt(point.x());
            return column < 0 ? QModelIndex() : indexOfRow(p.row, column);
        }
    }
    return {};
}

void TzvListGroup::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!ownsLayout()) {
        TRzListViewEx::scrollTo(index, hint);
        return;
    }
    const Placed *p = placedOf(index);
    if (!p)
        return;
    applyScrollRange();
    QScrollBar *bar = verticalScrollBar();
    const int viewHeight = viewport()->height();
    int top = p->rect.top();
    const int bottom = p->rect.bottom();
    // The first line of a group brings its header along.
    for (const Band &band : layout().bands) {
        if (band.rect.bottom() < top && top - band.rect.bottom() <= TileGap + 1)
            top = band.rect.top();
    }
    int value = bar->value();
    switch (hint) {
    case EnsureVisible:
        if (top < value)
            value = top;
        else if (bottom > value + viewHeight - 1)
            value = std::min(top, bottom - viewHeight + 1);
        break;
    case PositionAtTop:
        value = top;
        break;
    case PositionAtBottom:
        value = bottom - viewHeight + 1;
        break;
    case PositionAtCenter:
        value = (top + bottom) / 2 - viewHeight / 2;
        break;
    }
    bar->setValue(value);
}

void TzvListGroup::scrollToItem(const QTreeWidgetItem *item, ScrollHint hint)
{
    if (item && !item->parent() && item->treeWidget() == this)
        scrollTo(indexOfRow(indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item))), hint);
}

void TzvListGroup::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // A tile's new picture: the picture is painted again, its texts are left as they are.
    if (m_tileView && roles == QList<int>{Qt::DecorationRole} && topLeft == bottomRight) {
        if (const Placed *p = placedOf(topLeft))
            viewport()->update(TileIconRect(rowRect(*p)));
        return;
    }
    TRzListViewEx::dataChanged(topLeft, bottomRight, roles);
}

void TzvListGroup::doItemsLayout()
{
    invalidateLayout();
    TRzListViewEx::doItemsLayout();
}

QModelIndex TzvListGroup::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (!ownsLayout())
        return TRzListViewEx::moveCursor(cursorAction, modifiers);
    const Layout &l = layout();
    if (l.placed.isEmpty())
        return {};
    const QModelIndex current = currentIndex();
    const Placed *at = placedOf(current);
    if (!at)
        return indexOfRow(l.placed.first().row);
    const int slot = l.slotOfRow[at->row];
    const int last = int(l.placed.size()) - 1;
    const int lastLine = l.placed.last().line;
    const int lineHeight = std::max(1, m_tileView ? TileSize().height() + TileGap : at->rect.height());
    const int pageLines = std::max(1, viewport()->height() / lineHeight);
    const auto toLine = [&](int line) { return placedAtLine(std::clamp(line, 0, lastLine), at->column); };

    int target = slot;
    switch (cursorAction) {
    case MoveHome:
        target = 0;
        break;
    case MoveEnd:
        target = last;
        break;
    case MoveNext:
        target = std::min(slot + 1, last);
        break;
    case MovePrevious:
        target = std::max(slot - 1, 0);
        break;
    case MoveRight:
        if (m_tileView)
            target = std::min(slot + 1, last);
        break;
    case MoveLeft:
        if (m_tileView)
            target = std::max(slot - 1, 0);
        break;
    case MoveDown:
        target = toLine(at->line + 1);
        break;
    case MoveUp:
        target = toLine(at->line - 1);
        break;
    case MovePageDown:
        target = toLine(at->line + pageLines);
        break;
    case MovePageUp:
        target = toLine(at->line - pageLines);
        break;
    }
    if (target < 0)
        target = slot;
    return indexOfRow(l.placed[target].row, m_tileView ? 0 : std::max(current.column(), 0));
}

int TzvListGroup::horizontalOffset() const
{
    return m_tileView ? 0 : TRzListViewEx::horizontalOffset();
}

int TzvListGroup::verticalOffset() const
{
    return ownsLayout() ? verticalScrollBar()->value() : TRzListViewEx::verticalOffset();
}

void TzvListGroup::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    if (!ownsLayout()) {
        TRzListViewEx::setSelection(rect, command);
        return;
    }
    // Tiles inside the rectangle; report rows from its top to its bottom, as shown.
    const QRect area = rect.normalized();
    const int lastColumn = std::max(columnCount() - 1, 0);
    QItemSelection selection;
    for (const Placed &p : layout().placed) {
        const QRect r = rowRect(p);
        const bool hit = m_tileView ? r.intersects(area) : (r.top() <= area.bottom() && r.bottom() >= area.top());
        if (hit)
            selection.select(indexOfRow(p.row), indexOfRow(p.row, lastColumn));
    }
    selectionModel()->select(selection, command);
}

QRegion TzvListGroup::visualRegionForSelection(const QItemSelection &selection) const
{
    if (!ownsLayout())
        return TRzListViewEx::visualRegionForSelection(selection);
    QRegion region;
    for (const QItemSelectionRange &range : selection) {
        if (range.parent().isValid())
            continue;
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (const Placed *p = placedOf(indexOfRow(row)))
                region += rowRect(*p);
        }
    }
    return region;
}

void TzvListGroup::applyScrollRange()
{
    QScrollBar *bar = verticalScrollBar();
    const int viewHeight = viewport()->height();
    const int maximum = std::max(0, layout().height - viewHeight);
    if (bar->minimum() != 0 || bar->maximum() != maximum)
        bar->setRange(0, maximum);
    bar->setPageStep(viewHeight);
    bar->setSingleStep(std::max(2, (m_tileView ? TileSize().height() + TileGap : fontMetrics().lineSpacing() + 4) / 3));
}

void TzvListGroup::updateGeometries()
{
    TRzListViewEx::updateGeometries();
    if (ownsLayout())
        applyScrollRange();
}

void TzvListGroup::paintBand(QPainter &painter, const Band &band) const
{
    QRect r = band.rect.translated(m_tileView ? 0 : -horizontalOffset(), -verticalOffset());
    r.setWidth(std::max(r.width(), viewport()->width()));
    painter.save();
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(palette().color(QPalette::Link));
    const QRect text = r.adjusted(TileGap, 0, -TileGap, 0);
    const QString caption = GroupHeader(band.groupId);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    const int x = text.left() + QFontMetrics(bold).horizontalAdvance(caption) + 8;
    painter.setPen(palette().color(QPalette::Mid));
    if (x < text.right())
        painter.drawLine(x, text.center().y(), text.right(), text.center().y());
    painter.restore();
}

void TzvListGroup::paintEvent(QPaintEvent *event)
{
    if (!ownsLayout()) {
        TRzListViewEx::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    painter.setClipRegion(event->region()); // the tiles draw only what is to be painted
    const QRect area = event->rect();
    const Layout &l = layout();
    for (const Band &band : l.bands) {
        const QRect r = band.rect.translated(0, -verticalOffset());
        if (r.top() <= area.bottom() && r.bottom() >= area.top())
            paintBand(painter, band);
    }

    const QModelIndex current = currentIndex();
    const bool focused = hasFocus() && current.isValid();
    QStyleOptionViewItem base;
    initViewItemOption(&base);
    if (!isActiveWindow())
        base.palette.setCurrentColorGroup(QPalette::Inactive);
    for (const Placed &p : l.placed) {
        const QRect row = rowRect(p);
        if (!row.intersects(area))
            continue;
        const QModelIndex first = indexOfRow(p.row);
        const bool isCurrent = focused && current.row() == p.row && !current.parent().isValid();
        const bool selected = selectionModel()->isSelected(first);
        const bool enabled = isEnabled() && (first.flags() & Qt::ItemIsEnabled);
        QStyleOptionViewItem option = base;
        option.state.setFlag(QStyle::State_Enabled, enabled);
        option.state.setFlag(QStyle::State_Selected, selected);
        if (m_tileView) {
            option.rect = row;
            option.state.setFlag(QStyle::State_HasFocus, isCurrent);
            itemDelegateForIndex(first)->paint(&painter, option, first);
            continue;
        }
        const int columns = header()->count();
        int shownBefore = 0;
        int shownColumns = 0;
        for (int v = 0; v < columns; ++v)
            shownColumns += header()->isSectionHidden(header()->logicalIndex(v)) ? 0 : 1;
        for (int v = 0; v < columns; ++v) {
            const int column = header()->logicalIndex(v);
            if (header()->isSectionHidden(column))
                continue;
            const QModelIndex cell = indexOfRow(p.row, column);
            QStyleOptionViewItem cellOption = option;
            cellOption.rect = QRect(header()->sectionViewportPosition(column), row.top(), header()->sectionSize(column), row.height());
            cellOption.state.setFlag(QStyle::State_Selected, selectionModel()->isSelected(cell) || selected);
            if (shownColumns == 1)
                cellOption.viewItemPosition = QStyleOptionViewItem::OnlyOne;
            else if (shownBefore == 0)
                cellOption.viewItemPosition = QStyleOptionViewItem::Beginning;
            else if (shownBefore == shownColumns - 1)
                cellOption.viewItemPosition = QStyleOptionViewItem::End;
            else
                cellOption.viewItemPosition = QStyleOptionViewItem::Middle;
            ++shownBefore;
            // The current row's focus mark comes with each cell's background, under its text,
            // from the programs' style, as in a list without groups.
            itemDelegateForIndex(cell)->paint(&painter, cellOption, cell);
        }
    }
}

void TzvListGroup::resizeEvent(QResizeEvent *event)
{
    invalidateLayout();
    TRzListViewEx::resizeEvent(event);
}

void TzvListGroup::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_tileTextWidth = -1; // measured in the old font
        invalidateLayout();
    }
    TRzListViewEx::changeEvent(event);
}

void TzvListGroup::mousePressEvent(QMouseEvent *event)
{
    // The tree view finds rows by its own row heights; ours are the groups' and the tiles'.
    if (ownsLayout())
        QAbstractItemView::mousePressEvent(event);
    else
        TRzListViewEx::mousePressEvent(event);
}

void TzvListGroup::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (ownsLayout())
        QAbstractItemView::mouseDoubleClickEvent(event);
    else
        TRzListViewEx::mouseDoubleClickEvent(event);
}

// QTreeView tells a screen reader its own numbering of the rows, not the order shown: its
// base is called past it, and the item told as the accessible list numbers its children.
void TzvListGroup::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QAbstractItemView::currentChanged(current, previous);
    if (hasFocus())
        TzvListGroupAccessible::tell(*this, current, QAccessible::Focus);
    if (!ownsLayout()) {
        if (allColumnsShowFocus()) {
            // The whole row shows the focus: both rows are drawn again, as the tree view does.
            for (const QModelIndex &index : {previous, current}) {
                if (index.isValid())
                    viewport()->update(QRect(0, visualRect(index).top(), viewport()->width(), visualRect(index).height()));
            }
        }
        return;
    }
    if (const Placed *p = placedOf(previous))
        viewport()->update(rowRect(*p));
    if (const Placed *p = placedOf(current))
        viewport()->update(rowRect(*p));
}

void TzvListGroup::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    TzvListGroupAccessible::tell(*this, selected.indexes().value(0), QAccessible::SelectionAdd);
    TzvListGroupAccessible::tell(*this, deselected.indexes().value(0), QAccessible::SelectionRemove);
    QAbstractItemView::selectionChanged(selected, deselected);
}

} // namespace zv
