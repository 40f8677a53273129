#pragma once

#include "platform/Export.h"

#include <functional>

class QAbstractScrollArea;

namespace zv::ui {

// A list that has the focus and no current item (the suite's lists choose no row on focus) shows
// no focus on any row: it then shows the suite's focus mark along its own edge, over its frame
// and the first pixel inside, until a row is current or the focus leaves. showsFocusInside tells
// whether the area shows the focus itself (a current row). Installed once per area, it lasts as
// long as the area; the programs' style installs it on every item view.
ZV_PLATFORM_EXPORT void showFocusOnFrame(QAbstractScrollArea &area, std::function<bool()> showsFocusInside);
ZV_PLATFORM_EXPORT void removeFocusOnFrame(QAbstractScrollArea &area);

// Whether the area shows that mark now.
ZV_PLATFORM_EXPORT bool showsFocusOnFrame(const QAbstractScrollArea &area);

} // namespace zv::ui
