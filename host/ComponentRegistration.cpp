/*
 * Turns component folders into classes this process can create: a scan picks the libraries, each
 * is loaded in turn, and its classes go to the shared class registry while the result records what
 * was registered and what failed.
 */
#include "host/ComponentRegistration.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComponentFolders.h"
#include "platform/com/ComponentLibrary.h"

#include <QFileInfo>

namespace zvDemoHost {

RegisteredComponents registerComponentLibraries(const QStringList &Folders)
{
    RegisteredComponents result;
    const zv::com::ComponentScan scan = zv::com::scanComponentFolders(Folders);
    result.problems = scan.problems;
    for (const QString &path : scan.libraries) {
        try {
            const auto library = zv::com::ComponentLibrary::load(path);
            for (const zv::com::LibraryClass &c : library->classes()) {
                // A class an earlier folder offered stays that folder's.
                if (result.progIds.contains(c.progId, Qt::CaseInsensitive))
                    continue;
                // Registered before it is listed, so a class whose registration throws never
                // appears in progIds.
                zv::com::ClassRegistry::instance().registerClass(c.clsid, c.progId, c.factory);
                result.progIds << c.progId;
                if (c.kind == zv::com::ClassKind::Control)
                    result.controls << c.progId;
            }
        } catch (const zv::Error &e) {
            // Only the rest of this library is given up: classes registered before the error stay
            // registered and listed, and the loop goes on.
            result.problems << QFileInfo(path).fileName() + QStringLiteral(": ") + e.message();
        }
    }
    return result;
}

QStringList componentFolders()
{
    return zv::com::componentFolders();
}

} // namespace zvDemoHost
