/*
 * Loads component libraries and registers their classes with the process's class registry, keeping
 * each loaded library in a map by path.
 */
#include "testkit/controls/DateControlLibraries.h"

#include "common/components/DateClassIds.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComponentLibrary.h"

#include <QHash>

#include <memory>

namespace zv::testkit {

namespace {

void registerLibrary(const QString &path)
{
    static QHash<QString, std::shared_ptr<com::ComponentLibrary>> loaded;
    auto &library = loaded[path];
    if (!library)
        library = com::ComponentLibrary::load(path);
    // Runs on every call, even for a library already loaded, so registering the service again
    // after revokeDateService brings its class back.
    for (const com::LibraryClass &c : library->classes())
        com::ClassRegistry::instance().registerClass(c.clsid, c.progId, c.factory);
}

} // namespace

void registerDateControl()
{
    registerLibrary(QStringLiteral(ZV_KEPTAVZVDATE_FILE));
    registerDateService();
}

void registerDateService()
{
    registerLibrary(QStringLiteral(ZV_ZVDATE_FILE));
}

void registerComponentFile(const QString &path)
{
    registerLibrary(path);
}

void revokeDateService()
{
    // Removes only the class registration; the library stays in the map.
    com::ClassRegistry::instance().revokeClass(dateids::zvDatesClass());
}

} // namespace zv::testkit
