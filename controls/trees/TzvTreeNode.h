#pragma once

#include "controls/zvControlsExport.h"

#include <QString>
#include <QTreeWidgetItem>

namespace zv {

class TzvTreeView;

// A tree node carrying a "^"-piece record; one piece of it can be the node's text.
class ZV_CONTROLS_EXPORT TzvTreeNode : public QTreeWidgetItem
{
public:
    static constexpr int NodeType = QTreeWidgetItem::UserType + 105;

    explicit TzvTreeNode(TzvTreeView *view);
    explicit TzvTreeNode(TzvTreeNode *parent);
    TzvTreeNode(const TzvTreeNode &other);

    // The record, split at the view's NodeDelim; with NodePiece set its piece is the text.
    QString StringData() const { return m_stringData; }
    void SetStringData(const QString &data);

    QString GetText() const { return text(0); }
    // As UpdateText(text, true).
    void SetText(const QString &text) { UpdateText(text, true); }
    // With UpdateData the record's NodePiece piece becomes the text too.
    void UpdateText(const QString &text, bool UpdateData);
    // Replaces one piece of the record; the text follows when it is the NodePiece.
    void SetPiece(int PieceNum, const QString &NewPiece);

    bool GetBold() const;
    void SetBold(bool bold);

    // Expands the parents and scrolls the node fully into view.
    void EnsureVisible();

    TzvTreeNode *GetParent() const;
    TzvTreeView *GetORTreeView() const;

    QTreeWidgetItem *clone() const override;

private:
    // The view's delimiter and piece when both name a piece, else null and 0.
    bool textIsPiece(QChar *delim, int *piece) const;

    QString m_stringData;
};

} // namespace zv
