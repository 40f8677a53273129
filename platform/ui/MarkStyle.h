#pragma once

#include "platform/Export.h"

#include <QProxyStyle>

namespace zv::ui {

// The marks a user acts by, drawn to stand out at 3:1 in every palette over the style beneath:
// an item view's current item has the suite's focus mark instead of the style's faint fill, an
// item view with the focus and no current item shows it along its frame (showFocusOnFrame), and
// check boxes and option buttons, in forms and in item views, are outlined in a colour that
// stands out from their face and from what lies around them (Fusion draws the outline a little
// darker than the window, under 2:1 in a light palette and all but invisible in a dark one).
// Everything else is the style's own. The programs' style (installCaptionStyle) is one.
class ZV_PLATFORM_EXPORT MarkStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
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
