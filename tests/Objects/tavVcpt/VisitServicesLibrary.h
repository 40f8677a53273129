#pragma once

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComponentLibrary.h"

#include <QString>

#include <memory>

// The built control library, its class registered by name as the host finds it.
inline void registerVisitServicesControl()
{
    static std::shared_ptr<zv::com::ComponentLibrary> library =
        zv::com::ComponentLibrary::load(QStringLiteral(ZV_KEPTAVVCPT_FILE));
    for (const zv::com::LibraryClass &c : library->classes())
        zv::com::ClassRegistry::instance().registerClass(c.clsid, c.progId, c.factory);
}
