#pragma once

#include "platform/Export.h"

#include <QString>

namespace zv::install {

// Where the suite's files lie once installed, found from the runtime libraries' own folder, so
// an installation moved to another prefix (or unpacked below a staging folder) finds its files.
// In a build folder the same places do not exist, and callers look beside the program first.

// The folder holding the runtime libraries (this library's own).
ZV_PLATFORM_EXPORT QString libraryFolder();
// The folder of the component libraries: zv below the library folder.
ZV_PLATFORM_EXPORT QString componentFolder();
// The suite's data folder (share/zv): the shipped cipher table, the help pages.
ZV_PLATFORM_EXPORT QString dataFolder();

} // namespace zv::install
