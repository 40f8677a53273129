#include "platform/ui/MarkStyle.h"

#include "platform/ui/FrameFocusMark.h"
#include "platform/ui/PaletteColours.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QTreeView>

namespace zv::ui {

namespace {

QPalette inGroup(const QPalette &palette, QPalette::ColorGroup group)
{
    QPalette p(palette);
    p.setCurrentColorGroup(group);
    return p;
}

// What lies under an item's text (or under all of it): the highlight when it is selected, else
// its own colour or the row's base. The highlight lies under the whole item only where the view
// shows the decoration selected.
enum class ItemPart { Text, Whole };
QColor itemBackground(const QStyleOptionViewItem &item, ItemPart part)
{
    const QPalette::ColorGroup group = paintedGroup(item);
    if ((item.state & QStyle::State_Selected) && (part == ItemPart::Text || item.showDecorationSelected))
        return item.palette.color(group, QPalette::Highlight);
    if (item.backgroundBrush.style() != Qt::NoBrush)
        return item.backgroundBrush.color();
    const bool alternate = item.features & QStyleOptionViewItem::Alternate;
    return item.palette.color(group, alternate ? QPalette::AlternateBase : QPalette::Base);
}

// A tree view that shows its focus on the whole current row (the suite's list views) paints
// that mark after the row's cells, naming no widget, on its viewport.
const QTreeView *rowFocusTree(const QPainter *painter, const QWidget *widget)
{
    if (widget || !painter)
        return nullptr;
    const auto *device = dynamic_cast<const QWidget *>(painter->device());
    const auto *tree = device ? qobject_cast<const QTreeView *>(device->parentWidget()) : nullptr;
    return tree && tree->viewport() == device && tree->allColumnsShowFocus() ? tree : nullptr;
}

// The current row's area when the cell lies in the current row of such a tree view with the
// focus; empty otherwise.
QRect focusedRowOf(const QStyleOptionViewItem &cell, const QWidget *widget)
{
    const auto *tree = qobject_cast<const QTreeView *>(widget);
    if (!tree || !tree->allColumnsShowFocus() || !(tree->hasFocus() || tree->viewport()->hasFocus()))
        return {};
    const QModelIndex current = tree->currentIndex();
    if (!current.isValid() || !cell.index.isValid() || cell.index.row() != current.row()
        || cell.index.parent() != current.parent())
        return {};
    return QRect(-tree->header()->offset(), cell.rect.top(), tree->header()->length(), cell.rect.height());
}

QColor mixed(const QColor &from, const QColor &to, double part)
{
    const auto mix = [part](int a, int b) { return int(std::lround(a + (b - a) * part)); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
}

// The style's own outline moved toward the ink only as far as it takes to stand out from the
// indicator's face and from what lies around it, as painted where a line covers each pixel only
// by coverage (an antialiased circle); the ink itself, or the nearest to it, where nothing on the
// way does.
QColor standingOutline(const QColor &own, const QColor &ink, const QColor &face, const QColor &around, double coverage)
{
    constexpr int steps = 64;
    QColor best = ink;
    double bestLowest = 0;
    for (int step = 0; step <= steps; ++step) {
        const QColor colour = mixed(own, ink, double(step) / steps);
        const double lowest = std::min(contrastRatio(mixed(face, colour, coverage), face),
                                       contrastRatio(mixed(around, colour, coverage), around));
        if (lowest >= MarkContrast)
            return colour;
        if (lowest > bestLowest) {
            bestLowest = lowest;
            best = colour;
        }
    }
    return best;
}

bool isFusion(const QStyle *style)
{
    return style && style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

// A button's focus shows, as the style shows its own, once a key has moved the focus (a click
// leaves none); an edit's whenever it has the focus.
bool showsKeyFocus(const QStyleOption &option)
{
    return (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange);
}

template <class Option>
Option withoutFocus(const Option &option)
{
    Option plain(option);
    plain.state &= ~QStyle::State_HasFocus;
    return plain;
}

} // namespace

QColor edgeFocusMarkColour(const QPalette &palette)
{
    // What lies beside the mark: the window outside; inside, an edit's base or a button's face,
    // which styles shade from the button colour up to about 1.6 times as light (Fusion's gradient),
    // a default button's with a tint of the highlight.
    const QColor button = palette.color(QPalette::Button);
    const QColor face = button.lighter(160);
    const QColor beside[] = {palette.color(QPalette::Window), palette.color(QPalette::Base), button, face,
                             mixed(face, palette.color(QPalette::Highlight), 0.15), palette.color(QPalette::Light),
                             palette.color(QPalette::Midlight)};
    QColor colour = focusMarkColour(palette, beside[0]);
    for (const QColor &background : beside) {
        if (contrastRatio(colour, background) < MarkContrast)
            colour = readableOn(colour, background, MarkContrast);
    }
    for (const QColor &background : beside) {
        if (contrastRatio(colour, background) < MarkContrast)
            return palette.color(QPalette::WindowText); // a palette light and dark at once
    }
    return colour;
}

void paintEdgeFocusMark(QPainter &painter, const QRect &rect, const QPalette &palette)
{
    if (rect.width() < 6 || rect.height() < 6)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A 2-pixel pen along the rectangle 1 pixel in covers the edge's two pixels whole, with the
    // style's rounded corners.
    painter.setPen(QPen(edgeFocusMarkColour(palette), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), 2, 2);
    painter.restore();
}

void MarkStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    if (!option || !painter) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    switch (element) {
    case PE_FrameFocusRect:
        // An item's focus, and a whole row's, is drawn with the item's background, under its
        // text (PE_PanelItemViewItem): drawn over it, a 2-pixel mark hid the letters' tops and
        // tails in a list's tight rows.
        if ((option->state & State_Item) || rowFocusTree(painter, widget))
            return;
        // Any other item view's own focus frame.
        if (qobject_cast<const QAbstractItemView *>(widget)) {
            const QPalette palette = inGroup(option->palette, paintedGroup(*option));
            const QColor highlight = palette.color(QPalette::Highlight);
            const auto *frame = qstyleoption_cast<const QStyleOptionFocusRect *>(option);
            const bool selected = (option->state & State_Selected) || (frame && frame->backgroundColor == highlight);
            paintFocusMark(*painter, option->rect, palette, selected ? highlight : palette.color(QPalette::Base));
            return;
        }
        // Any other control's (a tab, a check box's caption, a control's own): a solid line where
        // the style draws its faint one.
        if (option->state & State_KeyboardFocusChange) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, false);
            painter->setPen(edgeFocusMarkColour(inGroup(option->palette, paintedGroup(*option))));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            painter->restore();
        }
        return;
    case PE_FrameLineEdit:
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option); frame && (frame->state & State_HasFocus)) {
            const QStyleOptionFrame plain = withoutFocus(*frame);
            QProxyStyle::drawPrimitive(element, &plain, painter, widget);
            paintEdgeFocusMark(*painter, option->rect, inGroup(option->palette, paintedGroup(*option)));
            return;
        }
        break;
    case PE_PanelItemViewItem:
        if (const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option)) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            const QPalette palette = inGroup(item->palette, paintedGroup(*item));
            if (item->state & State_HasFocus) {
                // Where the style would put its focus frame, against what lies under the text.
                paintFocusMark(*painter, proxy()->subElementRect(SE_ItemViewItemFocusRect, item, widget), palette,
                               itemBackground(*item, ItemPart::Text));
            } else if (const QRect row = focusedRowOf(*item, widget); !row.isEmpty()) {
                // This cell's part of the row's mark.
                painter->save();
                painter->setClipRect(item->rect, Qt::IntersectClip);
                paintFocusMark(*painter, row, palette,
                               item->state & State_Selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base));
                painter->restore();
            }
            return;
        }
        break;
    case PE_IndicatorCheckBox:
    case PE_IndicatorRadioButton:
        if (isFusion(baseStyle())) {
            drawIndicator(element, *option, painter, widget, option->palette.color(paintedGroup(*option), QPalette::Window),
                          QPalette::WindowText);
            return;
        }
        break;
    case PE_IndicatorItemViewItemCheck:
        if (isFusion(baseStyle())) {
            const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option);
            const QColor around = item ? itemBackground(*item, ItemPart::Whole) : option->palette.color(paintedGroup(*option), QPalette::Base);
            QStyleOption box(*option);
            box.state &= ~State_MouseOver;
            drawIndicator(PE_IndicatorCheckBox, box, painter, widget, around, QPalette::Text);
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void MarkStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                            const QWidget *widget) const
{
    if (const auto *tab = element == CE_TabBarTabLabel ? qstyleoption_cast<const QStyleOptionTab *>(option) : nullptr;
        tab && painter && (tab->state & State_HasFocus)) {
        // The style draws a tab's focus frame itself, past the proxy: the same frame, solid, in
        // the place the common style gives it.
        const QStyleOptionTab plain = withoutFocus(*tab);
        QProxyStyle::drawControl(element, &plain, painter, widget);
        const int offset = 1 + proxy()->pixelMetric(PM_DefaultFrameWidth, tab, widget);
        QStyleOptionFocusRect frame;
        frame.QStyleOption::operator=(*tab);
        frame.rect = QRect(tab->rect.left() + 1 + offset, tab->rect.top() + offset, tab->rect.width() - 1 - 2 * offset,
                           tab->rect.height() - 2 * offset);
        proxy()->drawPrimitive(PE_FrameFocusRect, &frame, painter, widget);
        return;
    }
    const auto *button = element == CE_PushButton ? qstyleoption_cast<const QStyleOptionButton *>(option) : nullptr;
    if (!button || !painter || !(button->state & State_HasFocus)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The style's own focus on a button (its outline in a shade of the highlight, a faint
    // frame inside) gives way to the edge mark.
    const QStyleOptionButton plain = withoutFocus(*button);
    QProxyStyle::drawControl(element, &plain, painter, widget);
    if (showsKeyFocus(*button))
        paintEdgeFocusMark(*painter, button->rect, inGroup(button->palette, paintedGroup(*button)));
}

void MarkStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                   const QWidget *widget) const
{
    if (!option || !painter || !(option->state & State_HasFocus)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QPalette palette = inGroup(option->palette, paintedGroup(*option));
    if (const auto *tool = control == CC_ToolButton ? qstyleoption_cast<const QStyleOptionToolButton *>(option) : nullptr) {
        const QStyleOptionToolButton plain = withoutFocus(*tool);
        QProxyStyle::drawComplexControl(control, &plain, painter, widget);
        if (showsKeyFocus(*tool))
            paintEdgeFocusMark(*painter, tool->rect, palette);
        return;
    }
    if (const auto *combo = control == CC_ComboBox ? qstyleoption_cast<const QStyleOptionComboBox *>(option) : nullptr) {
        const QStyleOptionComboBox plain = withoutFocus(*combo);
        QProxyStyle::drawComplexControl(control, &plain, painter, widget);
        // An editable one is an edit; a list to choose from, a button.
        if (combo->editable || showsKeyFocus(*combo))
            paintEdgeFocusMark(*painter, combo->rect, palette);
        return;
    }
    if (const auto *spin = control == CC_SpinBox ? qstyleoption_cast<const QStyleOptionSpinBox *>(option) : nullptr) {
        const QStyleOptionSpinBox plain = withoutFocus(*spin);
        QProxyStyle::drawComplexControl(control, &plain, painter, widget);
        if (spin->frame)
            paintEdgeFocusMark(*painter, spin->rect, palette);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void MarkStyle::drawIndicator(PrimitiveElement element, const QStyleOption &option, QPainter *painter,
                              const QWidget *widget, const QColor &around, QPalette::ColorRole ink) const
{
    const QPalette::ColorGroup group = paintedGroup(option);
    const QPalette palette = inGroup(option.palette, group);
    const QColor window = palette.color(QPalette::Window);
    // Fusion's own outline stands out from the face and the window by under 2:1, and its
    // keyboard focus's by about 2:1 in a dark palette.
    const bool radio = element == PE_IndicatorRadioButton;
    const QColor own = radio ? window.darker(150) : window.darker(140).lighter(110);
    // The circle's line covers the pixels it runs through by about 0.9 at most; the box's whole.
    const double coverage = radio ? 0.85 : 1.0;
    const bool focused = (option.state & State_HasFocus) && (option.state & State_KeyboardFocusChange);
    const QColor outline = focused ? focusMarkColour(palette, around)
                                   : standingOutline(own, palette.color(ink), palette.color(QPalette::Base), around, coverage);

    // Fusion draws its outline in a colour made from the window's: a clear window leaves the
    // face and the mark as Fusion draws them, and the outline to be drawn here, where Fusion
    // draws it.
    QStyleOptionButton box;
    if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(&option))
        box = *button;
    else
        box.QStyleOption::operator=(option);
    box.state &= ~State_HasFocus;
    box.palette.setColor(QPalette::Window, QColor(0, 0, 0, 0));
    QProxyStyle::drawPrimitive(element, &box, painter, widget);

    const QRect rect = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(outline));
    painter->setBrush(Qt::NoBrush);
    if (radio) {
        QPainterPath circle;
        const QPointF centre = rect.center() + QPoint(1, 1);
        const qreal radius = (rect.width() + (rect.width() + 1) % 2) / 2.0 - 1;
        circle.addEllipse(centre, radius, radius);
        painter->drawPath(circle);
    } else {
        painter->translate(0.5, 0.5);
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

void MarkStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (auto *view = qobject_cast<QAbstractItemView *>(widget))
        showFocusOnFrame(*view, [view] { return view->currentIndex().isValid(); });
}

void MarkStyle::unpolish(QWidget *widget)
{
    if (auto *view = qobject_cast<QAbstractItemView *>(widget))
        removeFocusOnFrame(*view);
    QProxyStyle::unpolish(widget);
}

} // namespace zv::ui
