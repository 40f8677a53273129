/*
 * Finds nodes by identifiers cut from their records, and turns the set of expanded nodes into text
 * and back. Lookup, saving and captions all start from one flat list of nodes built afresh on each
 * call, and identifiers come from one routine, so a saved text matches on restore only while the
 * delimiter, piece number and parent delimiter are the same. A drag first goes past the owner's
 * handler, which can stop it.
 */
#include "controls/trees/TzvTreeView.h"

#include "common/mstrings/MFunctions.h"
#include "controls/trees/TzvTreeNode.h"
#include "platform/ui/Guard.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidgetItemIterator>

namespace zv {

namespace {

TzvTreeNode *asNode(QTreeWidgetItem *item)
{
    // The tree can also hold items of another type; the type check is what makes the static cast
    // valid.
    return item && item->type() == TzvTreeNode::NodeType ? static_cast<TzvTreeNode *>(item) : nullptr;
}

} // namespace

TzvTreeView::TzvTreeView(QWidget *parent)
    : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    // One column as wide as its longest node, so long nodes scroll sideways as in a tree.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void TzvTreeView::SetNodeDelim(QChar delim)
{
    if (delim == m_nodeDelim)
        return;
    m_nodeDelim = delim;
    RenameNodes();
}

void TzvTreeView::SetNodePiece(int piece)
{
    if (piece == m_nodePiece)
        return;
    m_nodePiece = piece;
    RenameNodes();
}

int TzvTreeView::HorzScrollPos() const
{
    return horizontalScrollBar()->value();
}

void TzvTreeView::SetHorzScrollPos(int pos)
{
    horizontalScrollBar()->setValue(std::max(pos, 0));
}

int TzvTreeView::VertScrollPos() const
{
    return verticalScrollBar()->value();
}

void TzvTreeView::SetVertScrollPos(int pos)
{
    verticalScrollBar()->setValue(std::max(pos, 0));
}

QString TzvTreeView::GetNodeID(TzvTreeNode *Node, QChar ParentDelim) const
{
    return GetNodeID(Node, m_nodePiece, ParentDelim);
}

QString TzvTreeView::GetNodeID(TzvTreeNode *Node, int APiece, QChar ParentDelim) const
{
    if (!Node)
        return {};
    QString id = Piece(Node->StringData(), m_nodeDelim, APiece == 0 ? 1 : APiece);
    // Recurses up to the root: with '/' as ParentDelim, a node "12^Foo" under "3^Bar" gives "3/12"
    // for piece 1. A ParentDelim equal to the record delimiter is ignored, since such a path would
    // be split apart when the expanded text is read back.
    if (!ParentDelim.isNull() && ParentDelim != m_nodeDelim && Node->GetParent())
        id = GetNodeID(Node->GetParent(), APiece, ParentDelim) + ParentDelim + id;
    return id;
}

TzvTreeNode *TzvTreeView::FindPieceNode(const QString &Value, QChar ParentDelim, TzvTreeNode *StartNode) const
{
    return FindPieceNode(Value, m_nodePiece, ParentDelim, StartNode);
}

TzvTreeNode *TzvTreeView::FindPieceNode(const QString &Value, int APiece, QChar ParentDelim,
                                        TzvTreeNode *StartNode) const
{
    const QList<TzvTreeNode *> nodes = Nodes();
    qsizetype i = 0;
    if (StartNode) {
        // The search resumes after StartNode, so passing the last hit walks through duplicates; a
        // StartNode outside this tree finds nothing.
        i = nodes.indexOf(StartNode);
        if (i < 0)
            return nullptr;
        ++i;
    }
    for (; i < nodes.size(); ++i) {
        if (GetNodeID(nodes[i], APiece, ParentDelim) == Value)
            return nodes[i];
    }
    return nullptr;
}

QString TzvTreeView::GetExpandedIDStr(int APiece, QChar ParentDelim) const
{
    QStringList ids;
    for (TzvTreeNode *node : Nodes()) {
        if (node->isExpanded())
            ids << GetNodeID(node, APiece, ParentDelim);
    }
    return ids.join(m_nodeDelim);
}

void TzvTreeView::SetExpandedIDStr(int APiece, const QString &Value)
{
    SetExpandedIDStr(APiece, QChar(), Value);
}

void TzvTreeView::SetExpandedIDStr(int APiece, QChar ParentDelim, const QString &Value)
{
    // Painting is off while the tree collapses and reopens. The earlier setting is put back at the
    // end, so a caller that had already turned it off keeps it off.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    // Taken before collapsing, which changes what lies at the top of the viewport.
    QTreeWidgetItem *top = itemAt(0, 0);
    QTreeWidgetItem *selected = currentItem();
    collapseAll();
    if (selected)
        setCurrentItem(selected);
    const QStringList ids = m_nodeDelim.isNull() ? QStringList{Value} : Value.split(m_nodeDelim);
    for (const QString &id : ids) {
        // An identifier that matches no node is passed over.
        if (TzvTreeNode *node = FindPieceNode(id, APiece, ParentDelim, nullptr))
            node->setExpanded(true);
    }
    if (top)
        scrollToItem(top, QAbstractItemView::PositionAtTop);
    if (selected)
        setCurrentItem(selected);
    setUpdatesEnabled(updates);
}

void TzvTreeView::RenameNodes()
{
    // Without a piece to show, captions that were set directly must survive.
    if (m_nodeDelim.isNull() || m_nodePiece <= 0)
        return;
    for (TzvTreeNode *node : Nodes())
        node->UpdateText(Piece(node->StringData(), m_nodeDelim, m_nodePiece), false);
}

QList<TzvTreeNode *> TzvTreeView::Nodes() const
{
    QList<TzvTreeNode *> nodes;
    // The iterator takes only a non-const tree; the walk itself changes nothing.
    for (QTreeWidgetItemIterator it(const_cast<TzvTreeView *>(this)); *it; ++it) {
        if (TzvTreeNode *node = asNode(*it))
            nodes << node;
    }
    return nodes;
}

TzvTreeNode *TzvTreeView::Selected() const
{
    return asNode(currentItem());
}

void TzvTreeView::startDrag(Qt::DropActions supportedActions)
{
    TzvTreeNode *node = asNode(itemFromIndex(currentIndex()));
    if (m_onDragging && node) {
        bool canDrag = true;
        // A guard that returns false counts as a veto, whatever the handler had put in canDrag.
        if (!ui::guard([&] { m_onDragging(this, node, canDrag); }))
            canDrag = false;
        if (!canDrag) {
            setCurrentItem(node);
            return;
        }
    }
    QTreeWidget::startDrag(supportedActions);
}

} // namespace zv
