#pragma once

#include <QStyledItemDelegate>

namespace zv::grid {

// Paints the grid's cells as the style does, each text readable on the background it lies on
// whatever colours the palette and the program gave them, and the current cell with a focus
// mark that stands out (the style's own is a faint fill).
class GridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

} // namespace zv::grid
