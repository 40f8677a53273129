#pragma once

#include "platform/Export.h"

#include <QByteArrayView>
#include <QString>

namespace zv::com {

enum class ElfExport {
    NoSharedObject, // no ELF shared object of this machine's class and byte order, or one cut off
    Absent,         // a shared object that does not export the function
    Present,
};

// Whether an ELF shared object defines the named function in its dynamic symbol table, read
// from the file's bytes without loading it: a host tells its component libraries from other
// libraries so, and loads only those. Tables that point outside the image make it no shared
// object.
ZV_PLATFORM_EXPORT ElfExport elfExportedFunction(QByteArrayView image, QByteArrayView name);
// The same for a file; NoSharedObject when it cannot be read or is no regular file.
ZV_PLATFORM_EXPORT ElfExport fileExportedFunction(const QString &fileName, QByteArrayView name);

} // namespace zv::com
