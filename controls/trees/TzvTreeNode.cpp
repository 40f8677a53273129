/*
 * Keeps each node's caption and one piece of its delimited record in step, with the delimiter and
 * piece number read from the owning view at the time of the call. Changing the record rewrites the
 * caption, and changing the caption can write back into the record. A node outside a view, or in a
 * view that names no piece, still holds its record and its caption, but then neither drives the
 * other.
 */
#include "controls/trees/TzvTreeNode.h"

#include "common/mstrings/MFunctions.h"
#include "controls/trees/TzvTreeView.h"

#include <QScrollBar>

namespace zv {

TzvTreeNode::TzvTreeNode(TzvTreeView *view)
    : QTreeWidgetItem(view, NodeType)
{
}

TzvTreeNode::TzvTreeNode(TzvTreeNode *parent)
    : QTreeWidgetItem(parent, NodeType)
{
}

TzvTreeNode::TzvTreeNode(const TzvTreeNode &other)
    : QTreeWidgetItem(NodeType)
    , m_stringData(other.m_stringData)
{
    // The platform's copy would not keep the node type.
    QTreeWidgetItem::operator=(other);
}

QTreeWidgetItem *TzvTreeNode::clone() const
{
    // The copy belongs to no view or parent until the caller inserts it, so the caller owns it;
    // the child clones are attached to it and go with it.
    auto *copy = new TzvTreeNode(*this);
    for (int i = 0; i < childCount(); ++i)
        copy->addChild(child(i)->clone());
    return copy;
}

bool TzvTreeNode::textIsPiece(QChar *delim, int *piece) const
{
    const TzvTreeView *view = GetORTreeView();
    if (!view || view->NodeDelim().isNull() || view->NodePiece() <= 0)
        return false;
    *delim = view->NodeDelim();
    *piece = view->NodePiece();
    return true;
}

void TzvTreeNode::SetStringData(const QString &data)
{
    if (data == m_stringData)
        return;
    m_stringData = data;
    QChar delim;
    int piece = 0;
    if (textIsPiece(&delim, &piece))
        setText(0, Piece(m_stringData, delim, piece));
}

void TzvTreeNode::UpdateText(const QString &text, bool UpdateData)
{
    setText(0, text);
    QChar delim;
    int piece = 0;
    if (UpdateData && textIsPiece(&delim, &piece))
        zv::SetPiece(m_stringData, QStringView(&delim, 1), text, piece);
}

void TzvTreeNode::SetPiece(int PieceNum, const QString &NewPiece)
{
    const TzvTreeView *view = GetORTreeView();
    // Outside a view the piece is still written, cut at the same character a view starts with.
    const QChar delim = view ? view->NodeDelim() : QChar(u'^');
    zv::SetPiece(m_stringData, QStringView(&delim, 1), NewPiece, PieceNum);
    if (view && PieceNum == view->NodePiece())
        setText(0, NewPiece);
}

bool TzvTreeNode::GetBold() const
{
    return font(0).bold();
}

void TzvTreeNode::SetBold(bool bold)
{
    QFont f = font(0);
    f.setBold(bold);
    setFont(0, f);
}

void TzvTreeNode::EnsureVisible()
{
    TzvTreeView *view = GetORTreeView();
    if (!view)
        return;
    for (QTreeWidgetItem *p = parent(); p; p = p->parent())
        p->setExpanded(true);
    view->scrollToItem(this, QAbstractItemView::EnsureVisible);
    const QRect rect = view->visualItemRect(this);
    const int clientHeight = view->viewport()->height();
    const int bottom = rect.top() + rect.height();
    if (rect.top() < 0) {
        view->scrollToItem(this, QAbstractItemView::PositionAtTop);
    } else if (bottom > clientHeight && rect.height() > 0) {
        QScrollBar *bar = view->verticalScrollBar();
        // The bar counts rows, so the overhang is turned into rows plus one: 30 pixels over with
        // 20-pixel rows gives 30 / 21 + 1 = 2.
        bar->setValue(bar->value() + (bottom - clientHeight) / (rect.height() + 1) + 1);
    }
}

TzvTreeNode *TzvTreeNode::GetParent() const
{
    QTreeWidgetItem *p = parent();
    return p && p->type() == NodeType ? static_cast<TzvTreeNode *>(p) : nullptr;
}

TzvTreeView *TzvTreeNode::GetORTreeView() const
{
    return qobject_cast<TzvTreeView *>(treeWidget());
}

} // namespace zv
