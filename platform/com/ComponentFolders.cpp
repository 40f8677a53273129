/*
 * Builds the ordered list of folders to search and picks the component libraries out of them. The
 * two are separate steps: componentFolders() only gathers paths, which need not exist, and
 * scanComponentFolders() inspects the files of whatever list it is given. Both keep the first of
 * any duplicates, so folder order decides precedence.
 */
#include "platform/com/ComponentFolders.h"

#include "platform/InstallPaths.h"
#include "platform/com/ComponentLibrary.h"
#include "platform/com/ElfExports.h"
#include "platform/settings/RegistryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace zv::com {
namespace {

void addFolders(QStringList &folders, const QString &list)
{
    for (const QString &folder : list.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // A relative folder would depend on where the program was started from.
        if (!QDir::isAbsolutePath(folder))
            continue;
        const QString clean = QDir::cleanPath(folder);
        if (!folders.contains(clean))
            folders << clean;
    }
}

} // namespace

QString componentPathKey()
{
    return QStringLiteral("Software\\Halvorn\\zvComponents");
}

QStringList componentFolders()
{
    QStringList folders;
    addFolders(folders, qEnvironmentVariable(componentPathVariable));
    const settings::RegistryStore setting(settings::RegistryRoot::LocalMachine, componentPathKey());
    addFolders(folders, setting.readString(QString(), QStringLiteral("Path")));
    // applicationDirPath() needs an application object, so the program's folders are left out
    // without one.
    if (QCoreApplication::instance()) {
        const QString program = QCoreApplication::applicationDirPath();
        addFolders(folders, program);
        // The cleanPath() call in addFolders resolves the "..": /opt/zv/bin gives /opt/zv/lib.
        addFolders(folders, program + QStringLiteral("/../lib"));
    }
    // Empty when the library's own folder is unknown; addFolders then adds nothing.
    addFolders(folders, install::componentFolder());
    return folders;
}

ComponentScan scanComponentFolders(const QStringList &folders)
{
    ComponentScan scan;
    QStringList seen;
    for (const QString &folder : folders) {
        const QFileInfoList entries = QDir(folder).entryInfoList({QStringLiteral("*.so")}, QDir::Files, QDir::Name);
        for (const QFileInfo &entry : entries) {
            // Runtime libraries carry the "lib" prefix; component libraries are named after
            // their deliverable.
            if (entry.fileName().startsWith(QLatin1String("lib")))
                continue;
            // The canonical path resolves symbolic links, so a library reached through two folders
            // or two links is listed once; it is empty when the file no longer exists.
            const QString path = entry.canonicalFilePath();
            if (path.isEmpty() || seen.contains(path))
                continue;
            seen << path;
            switch (fileExportedFunction(path, componentEntryPoint)) {
            case ElfExport::Present:
                scan.libraries << path;
                break;
            case ElfExport::Absent:
                break;
            case ElfExport::NoSharedObject:
                scan.problems << entry.fileName()
                        + QStringLiteral(": no shared library this program can load (another machine's, or cut off)");
                break;
            }
        }
    }
    return scan;
}

} // namespace zv::com
