#include "host/ComponentRegistration.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComponentLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace zvDemoHost {

RegisteredComponents registerComponentLibraries(const QStringList &Folders)
{
    RegisteredComponents result;
    QStringList seen;
    for (const QString &folder : Folders) {
        const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.so")}, QDir::Files, QDir::Name);
        for (const QFileInfo &file : files) {
            const QString path = file.canonicalFilePath();
            // Runtime libraries carry the "lib" prefix; component libraries are named after
            // their deliverable.
            if (file.fileName().startsWith(QLatin1String("lib")) || seen.contains(path))
                continue;
            seen << path;
            if (zv::com::ComponentLibrary::isPlainLibrary(path))
                continue;
            try {
                const auto library = zv::com::ComponentLibrary::load(path);
                for (const zv::com::LibraryClass &c : library->classes()) {
                    zv::com::ClassRegistry::instance().registerClass(c.clsid, c.progId, c.factory);
                    result.progIds << c.progId;
                    if (c.kind == zv::com::ClassKind::Control)
                        result.controls << c.progId;
                }
            } catch (const zv::Error &e) {
                result.problems << file.fileName() + QStringLiteral(": ") + e.message();
            }
        }
    }
    return result;
}

QStringList componentFolders()
{
    const QString program = QCoreApplication::applicationDirPath();
    return {program, QDir(program).absoluteFilePath(QStringLiteral("../lib"))};
}

} // namespace zvDemoHost
