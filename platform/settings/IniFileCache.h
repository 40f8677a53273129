#pragma once

#include "platform/Export.h"
#include "platform/settings/IniDocument.h"

#include <QString>

#include <memory>

namespace zv::settings {

// INI files read once and again only after they changed: written, replaced, removed or touched
// (the kernel tells of each change of a file's folder as it happens, and a file whose size or
// time of change differs is read again as well). For settings a program asks for many times,
// where an administrator's edit must still be seen at the next read. Safe from any thread.
class ZV_PLATFORM_EXPORT IniFileCache
{
public:
    IniFileCache();
    ~IniFileCache();
    IniFileCache(const IniFileCache &) = delete;
    IniFileCache &operator=(const IniFileCache &) = delete;

    // The file as IniFile::read() reads it: empty when it is missing or cannot be read.
    IniDocument document(const QString &fileName);
    // Reads the file afresh next time (after a write of one's own).
    void forget(const QString &fileName);
    // How many times a file was read from disk so far: what the cache saves.
    int fileReads() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zv::settings
