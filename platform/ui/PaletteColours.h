#pragma once

#include "platform/Export.h"

#include <QColor>
#include <QPalette>

#include <optional>

class QStyleOption;

class QPainter;
class QRect;
class QWidget;

namespace zv::ui {

// The suite's colours with a meaning, and the contrast rules they are shown by: each is the
// colour it has always had on a light background, moved only as far as a palette's background
// needs for it to stay readable there (a dark theme gets a lighter blue, not a black row).

// Contrast ratios of WCAG 2.1: text (1.4.3) and marks such as the focus frame (1.4.11).
inline constexpr double TextContrast = 4.5;
inline constexpr double MarkContrast = 3.0;

// WCAG 2.1 relative luminance of an opaque colour, 0 (black) to 1 (white).
ZV_PLATFORM_EXPORT double relativeLuminance(const QColor &colour);
// The contrast ratio of two colours, 1 to 21; a translucent foreground counts as laid on the
// background.
ZV_PLATFORM_EXPORT double contrastRatio(const QColor &foreground, const QColor &background);
// Wanted itself when it reaches the ratio on the background; else the colour of its hue and
// saturation, lighter or darker, nearest to it that does (black or white when none of its hue
// can).
ZV_PLATFORM_EXPORT QColor readableOn(const QColor &wanted, const QColor &background, double ratio = TextContrast);

// The colours as laid down on a light background.
ZV_PLATFORM_EXPORT QColor openVisitColour(); // the open visit's entries: blue
ZV_PLATFORM_EXPORT QColor warningColour();   // a failure or a refusal: dark red
ZV_PLATFORM_EXPORT QColor headingColour();   // a caption or a value set apart: navy
// The same, readable on the palette's background role.
ZV_PLATFORM_EXPORT QColor openVisitColour(const QPalette &palette, QPalette::ColorRole background = QPalette::Base);
ZV_PLATFORM_EXPORT QColor warningColour(const QPalette &palette, QPalette::ColorRole background = QPalette::Window);
ZV_PLATFORM_EXPORT QColor headingColour(const QPalette &palette, QPalette::ColorRole background = QPalette::Window);

// A tint that keeps every other row of a list apart without hiding its selection: a pale blue
// on a light base, a little of the highlight in a dark one.
ZV_PLATFORM_EXPORT QColor stripeColour(const QPalette &palette);

// The colour group the style paints an option in: disabled, else active or inactive.
ZV_PLATFORM_EXPORT QPalette::ColorGroup paintedGroup(const QStyleOption &option);

// The focus mark on a background: the palette's highlight, moved where it would not stand out
// by MarkContrast (on a selected row, whose fill is the highlight itself).
ZV_PLATFORM_EXPORT QColor focusMarkColour(const QPalette &palette, const QColor &background);
// Draws the focus mark inside rect: a frame 2 pixels wide, one pixel in from the edge, so that
// every pixel beside it is the background it was chosen for.
ZV_PLATFORM_EXPORT void paintFocusMark(QPainter &painter, const QRect &rect, const QPalette &palette,
                                       const QColor &background);

// Shows the widget's text role in colour, or in its nearest readable colour on the background
// role, now and whenever its palette or style changes. The text role is the widget's own from
// then on; the background still follows its parent and the application.
ZV_PLATFORM_EXPORT void keepTextColour(QWidget &widget, const QColor &colour,
                                       QPalette::ColorRole text = QPalette::WindowText,
                                       QPalette::ColorRole background = QPalette::Window);

// A dark palette in the colours of the desktop's usual dark theme (Adwaita's dark variant).
ZV_PLATFORM_EXPORT QPalette darkPalette();
// The desktop's colour scheme as its settings portal gives it over the session bus (setting
// color-scheme of org.freedesktop.appearance): 1 prefers dark, 2 prefers light, 0 states no
// preference; nothing without a portal that answers.
ZV_PLATFORM_EXPORT std::optional<uint> desktopColourScheme();
// Gives the application the dark palette when the desktop asks for a dark theme and its platform
// theme gave Qt none: GTK_THEME naming a dark variant ("Adwaita:dark", "Adwaita-dark"), or the
// portal's colour scheme preferring dark, which this Qt's platform themes read no palette from.
// Programs call it once the application is made; "-style" and QT_STYLE_OVERRIDE choose the style
// as for any Qt program.
ZV_PLATFORM_EXPORT void followDesktopColourScheme();

} // namespace zv::ui
