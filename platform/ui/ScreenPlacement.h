#pragma once

#include "platform/Export.h"

#include <QMargins>
#include <QRect>

class QWidget;

namespace zv::ui {

// Where a window's frame goes so that it lies inside area, moved as little as it can be: a
// frame wider or taller than area starts at area's left or top edge.
ZV_PLATFORM_EXPORT QRect placedInside(const QRect &frame, const QRect &area);

// Keeps a top-level window inside the available area of its screen. A window larger than the
// area is made smaller (never below its minimum size); one whose frame reaches past an edge is
// moved in. A window that nobody placed yet is centred over its parent, or on the screen when it
// has none; a dialog is left to Qt, which centres it and keeps it inside once its size fits.
// A maximised or full-screen window is left alone. Forms call it before they show; runModal and
// showModeless call it for every form they run.
ZV_PLATFORM_EXPORT void placeInsideScreen(QWidget &window);

// The frame a window gets around its contents: its own once shown, else that of another
// window shown, else a common title bar and border.
ZV_PLATFORM_EXPORT QMargins frameMarginsOf(const QWidget &window);

} // namespace zv::ui
