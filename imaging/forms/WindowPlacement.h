#pragma once

#include "imaging/zvImagingExport.h"

#include <QRect>

class QWidget;

// Where the imaging package's windows open: on the work area of their screen, never partly
// below or beside it.
namespace zvImaging70 {

// Where a window whose frame (title bar and borders included) is Frame goes inside Area: where
// it is when it fits; moved in across the edge it crosses; no larger than the area.
ZV_IMAGING_EXPORT QRect PlacedInside(const QRect &Frame, const QRect &Area);
// Moves a top-level window, and shrinks it when it is larger (never below its minimum size),
// so that all of it, title bar included, lies on the work area of its screen: the program's
// one rule for its windows (zv::ui::placeInsideScreen).
ZV_IMAGING_EXPORT void KeepOnScreen(QWidget &Window);
// Centres a window on Over (the window it was opened from), then keeps it on the screen; a
// window opened from one of its own kind steps down and right of it instead, so it does not
// hide it exactly.
ZV_IMAGING_EXPORT void PlaceOver(QWidget &Window, const QWidget *Over);

} // namespace zvImaging70
