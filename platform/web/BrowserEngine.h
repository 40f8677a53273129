#pragma once

#include "platform/Export.h"
#include "platform/web/WebView.h"

#include <QProcessEnvironment>
#include <QString>

// The full browser engine (Chromium, through Qt WebEngine) lives in a library of its own,
// libzvWebEngine beside this one, loaded when the first browser is made: programs that never
// show a web page neither link nor load it, and a build without it keeps the plain viewer.
namespace zv::web {

// Empty when the engine may start in a process with this environment; otherwise why not.
// Chromium ends the whole process when it starts as root with its sandbox on, or without its
// helper program, so the engine is refused then. Only whoever starts the program turns the
// sandbox off (QTWEBENGINE_DISABLE_SANDBOX, or --no-sandbox in QTWEBENGINE_CHROMIUM_FLAGS).
ZV_PLATFORM_EXPORT QString engineRefusal(const QProcessEnvironment &environment, bool asRoot);

// The engine library's file: beside the library holding this function.
ZV_PLATFORM_EXPORT QString engineLibraryPath();

// Makes engine browsers; empty when the engine cannot run here or its library cannot be
// loaded (the reason is written to the log once). Decided on the first call.
ZV_PLATFORM_EXPORT WebViewFactory engineFactory();

} // namespace zv::web
