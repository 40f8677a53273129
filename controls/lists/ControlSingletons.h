#pragma once

#include "controls/zvControlsExport.h"

#include <functional>

namespace zv {

// The controls library keeps a few process-wide user-interface objects (the item tip, the
// dropped-down combo, the shared bitmaps). Each registers how to let go of its object, so
// tests can start every case from none of them.
ZV_CONTROLS_EXPORT void RegisterControlSingleton(std::function<void()> reset);
// Drops every registered object; the next use creates it again.
ZV_CONTROLS_EXPORT void ResetControlSingletons();

} // namespace zv
