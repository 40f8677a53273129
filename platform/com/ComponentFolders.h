#pragma once

#include "platform/Export.h"

#include <QString>
#include <QStringList>

namespace zv::com {

// The environment variable naming further folders of component libraries, separated by ":".
inline constexpr char componentPathVariable[] = "ZV_COMPONENT_PATH";
// The setting naming them: value "Path" of HKEY_LOCAL_MACHINE\Software\Halvorn\zvComponents
// (the machine's, so a site sets it in the system configuration folder), folders separated by ":".
ZV_PLATFORM_EXPORT QString componentPathKey();

// Where a program looks for component libraries, in this order, each folder once: those the
// environment variable names, those the setting names, the program's own folder, the library
// folder beside it (a build's lib), and the folder the suite's components are installed in
// (install::componentFolder()). Relative folders are left out. A ProgID found in two folders
// is the first one's.
ZV_PLATFORM_EXPORT QStringList componentFolders();

// What the folders hold, told without loading anything: component libraries are modules named
// after their deliverable (a ".so" without the "lib" prefix of runtime libraries) that export
// the component entry point. Another program's shared library there is passed over without a
// word; a file named like a component library that is no shared object (cut off, another
// machine's) is a problem, "file: reason", since a control the user expects is then missing.
struct ComponentScan
{
    QStringList libraries; // canonical paths, in folder order and by name within a folder, each once
    QStringList problems;
};
ZV_PLATFORM_EXPORT ComponentScan scanComponentFolders(const QStringList &folders);

} // namespace zv::com
