#pragma once

#include "platform/Export.h"

#include <QProxyStyle>

namespace zv::ui {

// The focus mark along a control's edge: 2 pixels wide over its outline and the first pixel
// inside, in a colour that stands out by 3:1 from the window beside it and from the face or
// base inside. Focused buttons, edits, combo boxes and spin boxes show it; so may a control that
// paints its own frame.
ZV_PLATFORM_EXPORT QColor edgeFocusMarkColour(const QPalette &palette);
ZV_PLATFORM_EXPORT void paintEdgeFocusMark(QPainter &painter, const QRect &rect, const QPalette &palette);

// The marks a user acts by, drawn to stand out at 3:1 in every palette over the style beneath:
// an item view's current item has the suite's focus mark instead of the style's faint fill, an
// item view with the focus and no current item shows it along its frame (showFocusOnFrame), and
// check boxes and option buttons, in forms and in item views, are outlined in a colour that
// stands out from their face and from what lies around them (Fusion draws the outline a little
// darker than the window, under 2:1 in a light palette and all but invisible in a dark one).
// Buttons, tool buttons, edits, combo boxes and spin boxes show their focus by the edge mark
// (paintEdgeFocusMark) where the style would tint their outline with the highlight (about 1.3:1
// in a dark palette), and any other focus frame is a solid line in its colour. Each shows when
// the style would show its own: a button's after a key moved the focus, an edit's whenever it
// has it. Everything else is the style's own. The programs' style (installCaptionStyle) is one.
class ZV_PLATFORM_EXPORT MarkStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;

    using QProxyStyle::polish;
    using QProxyStyle::unpolish;
    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;

private:
    void drawIndicator(PrimitiveElement element, const QStyleOption &option, QPainter *painter,
                       const QWidget *widget, const QColor &around, QPalette::ColorRole ink) const;
};

} // namespace zv::ui
