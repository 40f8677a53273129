#pragma once

#include "platform/Export.h"

class QObject;

namespace zv::ui {

// An Alt+letter that no access key takes reaches the widget with the focus, and a drop-down list
// takes its letter as a search: Alt+A chose "Anesthesia" or "Asthma Status" silently, a value
// the user never picked and a form could save. Such a key is refused with a beep instead; the
// list's own keys (Alt+Down, typed letters) are untouched. A program installs it once on its
// application; installing again changes nothing.
ZV_PLATFORM_EXPORT void installAltKeys(QObject *Application);

} // namespace zv::ui
