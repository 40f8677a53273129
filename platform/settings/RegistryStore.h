#pragma once

#include "platform/Export.h"
#include "platform/settings/AtomicFile.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zv::settings {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

// "HKEY_CURRENT_USER" and so on.
ZV_PLATFORM_EXPORT QString registryRootName(RegistryRoot root);

// A registry key and everything below it, kept as one INI file under the user's
// configuration folder: $XDG_CONFIG_HOME/zvRegistry/<root>/<key path>.ini (the key path's
// parts become folders, compared without case as registry names are). The key's own values
// sit in the section "[]", each subkey in a section named by its path below the key
// ("Passwords", "{...}\InprocServer32"). The default value of a key is the value named "".
// Key paths use "\"; empty parts and a leading "\" are ignored.
//
// Reads never throw; a missing file or key reads as empty. Writes replace the file
// atomically and throw zv::Error on failure, also for a name or value the file cannot hold
// (line breaks; "=", outer blanks or a leading ";" or "[" in a value name; "]" in a key name).
//
// The machine's keys (HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT) also have the installation's
// defaults, in the same layout under zvRegistry/ of each system configuration folder: a value
// the user's file does not hold is read from the first of those files that holds it, and the
// names of keys and values are those of all the files. Writes and deletes touch the user's file
// alone, so a default deleted there is read again.
class ZV_PLATFORM_EXPORT RegistryStore
{
public:
    RegistryStore(RegistryRoot root, const QString &keyPath, FileProtection protection = FileProtection::Normal);

    // $XDG_CONFIG_HOME when it is an absolute path, else ~/.config; looked up on every call.
    static QString configFolder();
    static QString registryFolder();
    // The absolute folders of $XDG_CONFIG_DIRS (separated by ":"), else /etc/xdg; looked up on
    // every call. The installation's settings, read before or beneath the user's.
    static QStringList systemConfigFolders();

    RegistryRoot root() const { return m_root; }
    const QString &keyPath() const { return m_keyPath; }
    // The file as it is or would be created now.
    QString fileName() const;

    bool keyExists(const QString &subKey = {}) const;
    // True when the key exists or, with canCreate, has been created.
    bool openKey(const QString &subKey, bool canCreate);
    QStringList subKeyNames(const QString &subKey = {}) const;
    QStringList valueNames(const QString &subKey = {}) const;
    bool valueExists(const QString &subKey, const QString &name) const;
    QString readString(const QString &subKey, const QString &name, const QString &defaultValue = {}) const;
    // A value that is not a decimal 32-bit number gives the default.
    int readInteger(const QString &subKey, const QString &name, int defaultValue = 0) const;

    // Writing a value creates its key.
    void writeString(const QString &subKey, const QString &name, const QString &value);
    void writeInteger(const QString &subKey, const QString &name, int value);
    bool deleteValue(const QString &subKey, const QString &name);
    // Deletes the key with all its subkeys; the empty subkey deletes the whole file.
    bool deleteKey(const QString &subKey);

    // "a\\b\" -> "a\b".
    static QString normalizedPath(const QString &path);

private:
    QString resolveFile(bool createFolders) const;
    QString resolveFileIn(const QString &base, bool createFolders) const;
    std::optional<QString> value(const QString &subKey, const QString &name) const;
    // The user's file, then the installation's files that exist (for the machine's keys).
    QStringList readFiles() const;

    RegistryRoot m_root;
    QString m_keyPath;
    FileProtection m_protection = FileProtection::Normal;
};

} // namespace zv::settings
