#pragma once

#include "common/widgets/TRzListViewEx.h"
#include "controls/listviews/GlyphWidths.h"
#include "controls/zvControlsExport.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QTreeWidgetItem;

namespace zv {

// A list view whose items fall into groups shown under their headers, and which can show
// its items as tiles laid out in rows and columns: the icon, the caption and chosen columns
// beside it. Items are the caller's top-level QTreeWidgetItems and keep their indexes
// whatever group they are in; the group headers are drawn by the view, they are no items.
class ZV_CONTROLS_EXPORT TzvListGroup : public TRzListViewEx
{
    Q_OBJECT

public:
    static constexpr int NoGroup = -1;

    explicit TzvListGroup(QWidget *parent = nullptr);
    ~TzvListGroup() override;

    // A group goes before the groups already there; an id already there is left as it is.
    void AddGroup(int groupId, const QString &header);
    // The items stay, ungrouped until a group of their id is added again.
    void RemoveAllGroups();
    int GetGroup(QTreeWidgetItem *item) const;
    void SetGroup(QTreeWidgetItem *item, int groupId);
    QList<int> GroupIds() const;
    QString GroupHeader(int groupId) const;
    // Where a shown group's header is drawn, in viewport coordinates; empty when not shown.
    QRect GroupHeaderRect(int groupId) const;

    bool ShowGroups() const { return m_showGroups; }
    void SetShowGroups(bool show);

    // Tiles from now on: no column header, tiles side by side, as many as fit in a row.
    void SetTileView();
    bool IsTileView() const { return m_tileView; }
    // The columns (1 and up) whose texts show beside an item's caption on its tile.
    void SetTileColumns(QTreeWidgetItem *item, const QList<int> &columns);
    QList<int> TileColumns(QTreeWidgetItem *item) const;
    // How many lines of column texts a tile shows.
    int TileLines() const { return m_tileLines; }
    void SetTileLines(int lines);
    // The caption, then at most TileLines of the item's tile column texts.
    QStringList TileText(QTreeWidgetItem *item) const;
    // Every tile has this size (narrowed to the view when the view is narrower): wide enough
    // for the longest tile text, up to a description's 60 characters.
    QSize TileSize() const;
    QSize TileIconSize() const;
    // The most tiles a viewport of that size shows at once, however wide their texts make
    // them: what an owner filling a long list makes before the rest.
    int TileCapacity(const QSize &viewport) const;
    // Where a tile of that rectangle shows its picture.
    QRect TileIconRect(const QRect &tile) const;

    // The items in the order shown: group by group, then those in no shown group.
    QList<QTreeWidgetItem *> Items() const;

    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    // QTreeWidget's own goes straight to the tree view's scrolling, which knows no groups.
    void scrollToItem(const QTreeWidgetItem *item, ScrollHint hint = EnsureVisible);
    void doItemsLayout() override;

protected:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles = QList<int>()) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    struct Group
    {
        int id;
        QString header;
    };
    // One shown item: its row, its visual line (a row of tiles, or a report row) and its
    // place in that line, and its rectangle in content coordinates (not scrolled).
    struct Placed
    {
        int row;
        int line;
        int column;
        QRect rect;
    };
    struct Band
    {
        int groupId;
        QRect rect;
    };
    struct Layout
    {
        QList<Placed> placed; // in the order shown
        QList<Band> bands;
        QList<int> slotOfRow; // index into placed, -1 for a hidden item
        int height = 0;
        int tileWidth = 0; // as the texts ask, before the view narrows it
        bool valid = false;
    };

    // Report view without groups is the plain tree view's; everything else is laid out here.
    bool ownsLayout() const { return m_tileView || (m_showGroups && !m_groups.isEmpty()); }
    void invalidateLayout();
    void relayout();
    const Layout &layout() const;
    void computeLayout(Layout &out) const;
    int bandHeight() const;
    QSize tileSizeFor(int textWidth) const;
    // The widest tile text, from 24 to 60 characters; measured once, then kept up to date.
    int tileTextWidth() const;
    void measureTileTexts(int first, int last) const;
    // Each line of an item's tile text, as TileText lists them, without making the list.
    void visitTileText(QTreeWidgetItem *item, const std::function<void(const QString &)> &visit) const;
    // Rows whose texts are measured when the width is next asked for: filling a list costs
    // no measuring until it is laid out.
    void noteUnmeasured(int first, int last) const;
    void rowsShifted(int first, int count) const;
    int reportRowHeight(const QModelIndex &index) const;
    const Placed *placedOf(const QModelIndex &index) const;
    QRect rowRect(const Placed &p) const; // viewport coordinates
    QModelIndex indexOfRow(int row, int column = 0) const;
    int placedAtLine(int line, int column) const;
    void applyScrollRange();
    void paintBand(QPainter &painter, const Band &band) const;

    QList<Group> m_groups; // in the order shown
    bool m_showGroups = true;
    bool m_tileView = false;
    int m_tileLines = 2;
    mutable int m_tileTextWidth = -1; // -1: to be measured
    mutable int m_unmeasuredFirst = -1; // the rows still to measure, -1 when none
    mutable int m_unmeasuredLast = -1;
    mutable GlyphWidths m_glyphWidths;
    mutable Layout m_layout;
};

} // namespace zv
