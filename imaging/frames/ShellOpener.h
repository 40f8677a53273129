#pragma once

#include "imaging/zvImagingExport.h"

#include <QString>
#include <QUrl>

#include <functional>

// The desktop's "open" for a file or an address, as one seam tests replace.
namespace zvImaging70 {

using TShellOpener = std::function<bool(const QUrl &Target)>;

// Installs an opener (empty: the desktop's) and returns the one it replaces.
ZV_IMAGING_EXPORT TShellOpener SetShellOpener(TShellOpener Opener);
ZV_IMAGING_EXPORT bool ShellOpen(const QUrl &Target);
// Opens the address the server gave for an object; only http and https addresses are opened,
// anything else (a file, a program) is refused with an error box, as is an address no browser
// could be started for.
ZV_IMAGING_EXPORT void OpenObjectAddress(const QString &Address);

} // namespace zvImaging70
