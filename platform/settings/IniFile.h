#pragma once

#include "platform/Export.h"
#include "platform/settings/AtomicFile.h"
#include "platform/settings/IniDocument.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv::settings {

// An INI file on disk, read afresh for every call as the profile functions do, so edits by
// an administrator or another process are seen at once. Reads never throw: a missing or
// unreadable file reads as empty. Writes replace the file atomically and throw zv::Error
// when it cannot be read back first or cannot be written; an unreadable file is never
// overwritten with the one changed key.
class ZV_PLATFORM_EXPORT IniFile
{
public:
    explicit IniFile(const QString &fileName, FileProtection protection = FileProtection::Normal);

    const QString &fileName() const { return m_fileName; }
    FileProtection protection() const { return m_protection; }
    bool exists() const;

    QStringList sectionNames() const;
    bool sectionExists(const QString &section) const;
    QStringList keys(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QList<IniEntry> readSection(const QString &section) const;
    std::optional<QString> value(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // A value that is not a whole decimal 32-bit number gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    bool deleteKey(const QString &section, const QString &key);
    bool eraseSection(const QString &section);

    // For several changes in one replacement of the file.
    IniDocument read() const;
    IniDocument readForUpdate() const; // throws when an existing file cannot be read
    void write(const IniDocument &document);

private:
    QString m_fileName;
    FileProtection m_protection = FileProtection::Normal;
};

// Parses a whole decimal number with an optional sign; blanks around it are allowed.
ZV_PLATFORM_EXPORT std::optional<int> parseIniInteger(QStringView text);

} // namespace zv::settings
