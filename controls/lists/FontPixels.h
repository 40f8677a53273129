#pragma once

#include "controls/zvControlsExport.h"

class QFont;

namespace zv {

// Average character width of a font: half the width of the 52 letters A-Z a-z per 26,
// rounded; the unit of typed tab stops.
ZV_CONTROLS_EXPORT int FontWidthPixel(const QFont &font);
// Height of one line of the font in pixels.
ZV_CONTROLS_EXPORT int FontHeightPixel(const QFont &font);

} // namespace zv
