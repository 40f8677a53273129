#pragma once

#include "platform/Export.h"

class QObject;

namespace zv::ui {

// Shift+F10 asks for the context menu of the widget with the focus, as the Menu key does: a
// keyboard request (QContextMenuEvent::Keyboard) at the widget's current spot, which its menu
// code answers. Qt on X11 turns only the Menu key into one. A program installs it once on its
// application; installing again changes nothing.
ZV_PLATFORM_EXPORT void installMenuKey(QObject *Application);

} // namespace zv::ui
