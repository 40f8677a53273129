#pragma once

#include <QString>
#include <QStringList>

// The component libraries of the demo host, registered for this process only.
namespace zvDemoHost {

struct RegisteredComponents
{
    QStringList progIds;  // the classes now creatable, in the order found
    QStringList controls; // those of them a window can show
    QStringList problems; // "file: reason" for each library that could not be loaded
};

// Loads every component library of the folders (zv::com::scanComponentFolders tells them
// without loading anything) and registers its classes with the class registry of this
// process; nothing is written to the user's registration records. Other programs' libraries
// there are passed over without a word. A class an earlier folder offered stays that folder's.
RegisteredComponents registerComponentLibraries(const QStringList &Folders);
// The folders the suite's programs look in (zv::com::componentFolders): those named by
// ZV_COMPONENT_PATH and the setting, beside the program, and the installed components' folder.
QStringList componentFolders();

} // namespace zvDemoHost
