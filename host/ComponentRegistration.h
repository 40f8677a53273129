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

// Loads every component library (a module without the "lib" prefix, as the build names
// them) in the folders and registers its classes with the class registry of this process;
// nothing is written to the user's registration records. Other programs' libraries there
// (no component entry point) are passed over without a word.
RegisteredComponents registerComponentLibraries(const QStringList &Folders);
// The folders beside the program: its own and the library folder next to it.
QStringList componentFolders();

} // namespace zvDemoHost
