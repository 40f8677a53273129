/*
 * Derives the installation's folders from the file this library was loaded from; when that is
 * unknown, each result is an empty string.
 */
#include "platform/InstallPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#ifndef ZV_LIBRARY_TO_DATA
#define ZV_LIBRARY_TO_DATA "../../share/zv"
#endif

namespace zv::install {

QString libraryFolder()
{
    Dl_info info = {};
    if (::dladdr(reinterpret_cast<const void *>(&libraryFolder), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

QString componentFolder()
{
    const QString folder = libraryFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/zv");
}

QString dataFolder()
{
    const QString folder = libraryFolder();
    // With the default suffix, /usr/lib/x86_64-linux-gnu gives /usr/share/zv once cleanPath has
    // resolved the two ".." steps.
    return folder.isEmpty() ? QString() : QDir::cleanPath(folder + QLatin1Char('/') + QStringLiteral(ZV_LIBRARY_TO_DATA));
}

} // namespace zv::install
