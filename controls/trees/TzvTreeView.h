#pragma once

#include "controls/zvControlsExport.h"

#include <QChar>
#include <QString>
#include <QTreeWidget>

#include <functional>

namespace zv {

class TzvTreeNode;

// A tree whose nodes carry "^"-piece records: found by an identifier piece (or a path of
// them), with the expanded nodes saved and restored as one text, and an owner that can veto
// the start of a drag. Pass the delimiters as QChar: a bare u'/' would choose the overload
// that takes a piece number.
class ZV_CONTROLS_EXPORT TzvTreeView : public QTreeWidget
{
    Q_OBJECT

public:
    using TzvDraggingEvent = std::function<void(TzvTreeView *Sender, TzvTreeNode *Node, bool &CanDrag)>;

    explicit TzvTreeView(QWidget *parent = nullptr);

    // The piece delimiter of the records and of the expanded-identifier text; null for none.
    QChar NodeDelim() const { return m_nodeDelim; }
    void SetNodeDelim(QChar delim);
    // The piece shown as each node's text; 0 when texts are set directly.
    int NodePiece() const { return m_nodePiece; }
    void SetNodePiece(int piece);

    int HorzScrollPos() const;
    void SetHorzScrollPos(int pos);
    int VertScrollPos() const;
    void SetVertScrollPos(int pos);

    // Asked when the user starts dragging a node; CanDrag false selects it and starts no drag.
    void SetOnDragging(TzvDraggingEvent handler) { m_onDragging = std::move(handler); }

    // Piece APiece (0 counts as 1) of the node's record, with the parents' identifiers and
    // ParentDelim in front when ParentDelim is set and differs from NodeDelim.
    QString GetNodeID(TzvTreeNode *Node, QChar ParentDelim) const;
    QString GetNodeID(TzvTreeNode *Node, int APiece, QChar ParentDelim) const;
    // The first node after StartNode (from the first node when none), each node before its
    // children, whose identifier is exactly Value.
    TzvTreeNode *FindPieceNode(const QString &Value, QChar ParentDelim, TzvTreeNode *StartNode = nullptr) const;
    TzvTreeNode *FindPieceNode(const QString &Value, int APiece, QChar ParentDelim,
                               TzvTreeNode *StartNode = nullptr) const;
    // The identifiers of the expanded nodes in tree order, joined by NodeDelim.
    QString GetExpandedIDStr(int APiece, QChar ParentDelim = QChar()) const;
    // Collapses everything and expands the nodes named in Value, keeping the top node and the selection.
    void SetExpandedIDStr(int APiece, const QString &Value);
    void SetExpandedIDStr(int APiece, QChar ParentDelim, const QString &Value);
    // Every node's text becomes its NodePiece piece again.
    void RenameNodes();

    // The nodes, each before its children.
    QList<TzvTreeNode *> Nodes() const;
    TzvTreeNode *Selected() const;

protected:
    void startDrag(Qt::DropActions supportedActions) override;

private:
    QChar m_nodeDelim = u'^';
    int m_nodePiece = 0;
    TzvDraggingEvent m_onDragging;
};

} // namespace zv
