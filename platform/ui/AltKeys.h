#pragma once

#include "platform/Export.h"

class QObject;

namespace zv::ui {

// An Alt+letter that no access key takes reaches the widget with the focus: a text box types
// the letter ("93000" became "93000o" and was searched for) and a drop-down list takes it as a
// search (Alt+A chose "Anesthesia" silently, a value the user never picked and a form could
// save). Such a key is refused with a beep wherever the focus is, as Windows does; access keys,
// an open menu's letters and the keys that type nothing (Alt+Down) are untouched. A program
// installs it once on its application; installing again changes nothing.
ZV_PLATFORM_EXPORT void installAltKeys(QObject *Application);

} // namespace zv::ui
