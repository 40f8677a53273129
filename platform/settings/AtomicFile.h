#pragma once

#include "platform/Export.h"

#include <QByteArray>
#include <QString>

namespace zv::settings {

enum class FileProtection {
    Normal,     // a new file gets the usual mode, a rewritten file keeps its own
    Credentials // owner read/write only (0600), on creation and on every rewrite
};

// Writes the whole file to a temporary file in the same folder, flushes it to disk and
// renames it over the old one, so a crash leaves either the old or the new file, never
// half of one. Throws zv::Error when the file cannot be written; the old file then stays.
ZV_PLATFORM_EXPORT void writeFileAtomically(const QString &fileName, const QByteArray &contents,
                                            FileProtection protection = FileProtection::Normal);

} // namespace zv::settings
