#pragma once

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComponentLibrary.h"

#include <QHash>
#include <QString>

#include <memory>

// The built control library File, loaded once for the process, its classes registered by
// name as the host finds them.
inline void RegisterControlLibrary(const QString &File)
{
    static QHash<QString, std::shared_ptr<zv::com::ComponentLibrary>> libraries;
    std::shared_ptr<zv::com::ComponentLibrary> &library = libraries[File];
    if (!library)
        library = zv::com::ComponentLibrary::load(File);
    for (const zv::com::LibraryClass &c : library->classes())
        zv::com::ClassRegistry::instance().registerClass(c.clsid, c.progId, c.factory);
}
