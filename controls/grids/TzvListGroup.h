#pragma once

#include "common/widgets/TRzListViewEx.h"
#include "controls/zvControlsExport.h"

#include <QList>

namespace zv {

// A list view whose items fall into groups shown under their headers, and which can show
// its items as tiles: the icon, the caption and chosen columns below it. Items are the
// caller's QTreeWidgetItems; group headers are rows of the list's own, not items.
class ZV_CONTROLS_EXPORT TzvListGroup : public TRzListViewEx
{
    Q_OBJECT

public:
    static constexpr int NoGroup = -1;

    explicit TzvListGroup(QWidget *parent = nullptr);

    // A group goes before the groups already there; an id already there is left as it is.
    void AddGroup(int groupId, const QString &header);
    // The items stay, ungrouped until a group of their id is added again.
    void RemoveAllGroups();
    int GetGroup(QTreeWidgetItem *item) const;
    void SetGroup(QTreeWidgetItem *item, int groupId);
    QList<int> GroupIds() const;
    QString GroupHeader(int groupId) const;

    bool ShowGroups() const { return m_showGroups; }
    void SetShowGroups(bool show);

    // Tiles from now on: no column header, one tile per row.
    void SetTileView();
    bool IsTileView() const { return m_tileView; }
    // The columns (1 and up) whose texts show under an item's caption on its tile.
    void SetTileColumns(QTreeWidgetItem *item, const QList<int> &columns);
    QList<int> TileColumns(QTreeWidgetItem *item) const;
    // How many lines of column texts a tile shows.
    int TileLines() const { return m_tileLines; }
    void SetTileLines(int lines);
    // The caption, then at most TileLines of the item's tile column texts.
    QStringList TileText(QTreeWidgetItem *item) const;

    // The items, without the group headers, in the order shown.
    QList<QTreeWidgetItem *> Items() const;
    bool IsGroupHeader(const QTreeWidgetItem *item) const;

private:
    struct Group
    {
        int id;
        QString header;
    };

    void Regroup();
    QTreeWidgetItem *HeaderOf(int groupId) const;
    qint64 Sequence(QTreeWidgetItem *item);

    QList<Group> m_groups; // in the order shown
    bool m_showGroups = true;
    bool m_tileView = false;
    int m_tileLines = 2;
    qint64 m_nextSequence = 0;
};

} // namespace zv
