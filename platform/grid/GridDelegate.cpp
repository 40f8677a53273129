#include "platform/grid/GridDelegate.h"

#include "platform/grid/GridTypes.h"
#include "platform/ui/PaletteColours.h"

#include <QPainter>

namespace zv::grid {

namespace {

// What lies under an unselected cell's text: its own colour, else the row's base.
QColor backgroundOf(const QStyleOptionViewItem &option, QPalette::ColorGroup group)
{
    if (option.backgroundBrush.style() != Qt::NoBrush)
        return option.backgroundBrush.color();
    const bool alternate = option.features & QStyleOptionViewItem::Alternate;
    return option.palette.color(group, alternate ? QPalette::AlternateBase : QPalette::Base);
}

} // namespace

void GridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // A check the user cannot change looks like a disabled check box that is ticked.
    if (index.data(FixedCheckRole).toBool())
        option->state &= ~QStyle::State_Enabled;
    // A selected cell shows the palette's own pair, highlighted text on the highlight.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor text = option->palette.color(group, QPalette::Text);
        option->palette.setColor(group, QPalette::Text, ui::readableOn(text, backgroundOf(*option, group)));
    }
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell(option);
    cell.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, cell, index);
    if (!(option.state & QStyle::State_HasFocus))
        return;
    initStyleOption(&cell, index);
    const QPalette::ColorGroup group = zv::ui::paintedGroup(cell);
    const QColor background = cell.state & QStyle::State_Selected ? cell.palette.color(group, QPalette::Highlight)
                                                                   : backgroundOf(cell, group);
    QPalette palette = cell.palette;
    palette.setCurrentColorGroup(group);
    ui::paintFocusMark(*painter, option.rect, palette, background);
}

} // namespace zv::grid
