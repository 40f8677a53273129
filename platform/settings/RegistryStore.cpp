/*
 * Turns a registry root and key path into the path of one INI file, then answers key and value
 * calls by opening that file anew each time. Reads go through readFiles(), where the user's file
 * comes first and so wins over the system ones. Creating and writing calls resolve the path with
 * resolveFile(true), which makes the missing folders on the way, while deletes look it up without
 * creating anything. Subkeys and section names both pass through normalizedPath(), so they can be
 * compared as plain text. The object keeps no file contents between calls, only its root, key path
 * and protection.
 */
#include "platform/settings/RegistryStore.h"

#include "platform/Error.h"
#include "platform/settings/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace zv::settings {
namespace {

// Uses Qt's Unicode case rules, so letters beyond a-z match without case too.
bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Key names may hold what a file name cannot ("/", "..") or what would clash with the
// ".ini" of a sibling file; those characters are written as %XX.
QString encodePart(const QString &part)
{
    QString out;
    out.reserve(part.size());
    for (const QChar c : part) {
        // "%" itself must be escaped, or decodePart() would take a literal "%2F" in a key name for
        // a slash.
        if (c == u'%')
            out += QStringLiteral("%25");
        else if (c == u'/')
            out += QStringLiteral("%2F");
        else if (c.unicode() == 0)
            out += QStringLiteral("%00");
        else
            out += c;
    }
    if (out == QStringLiteral(".") || out == QStringLiteral(".."))
        out.replace(u'.', QStringLiteral("%2E"));
    // Key "a.ini" as a folder would collide with the file of key "a", so it becomes "a%2Eini"; the
    // last three letters keep their case.
    if (out.endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive))
        out = out.left(out.size() - 4) + QStringLiteral("%2E") + out.right(3);
    return out;
}

// Reverses encodePart(), but accepts any "%" followed by two characters that parse as hex, so
// "a%2Fb" gives "a/b". A "%" without such a pair stays as it is, which keeps names made by hand
// readable.
QString decodePart(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == u'%' && i + 2 < name.size()) {
            bool ok = false;
            const int code = name.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 2;
                continue;
            }
        }
        out += name[i];
    }
    return out;
}

// Follows symbolic links, so a linked file or folder counts as what it points to. A path that
// cannot be examined counts as absent.
bool isEntry(const QString &path, bool wantFile)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return wantFile ? S_ISREG(info.st_mode) : S_ISDIR(info.st_mode);
}

// The entry of the folder whose decoded name equals the part without regard to case. The name
// as written is looked up first: settings are read often (some once per download), and a
// listing is only needed when that name is not there.
QString findEntry(const QString &folder, const QString &part, bool wantFile)
{
    const QString exact = folder + u'/' + encodePart(part) + (wantFile ? QStringLiteral(".ini") : QString());
    if (isEntry(exact, wantFile))
        return exact;
    const QDir dir(folder);
    // Hidden entries are included because a key name may begin with a dot.
    const QStringList names = dir.entryList(wantFile ? QDir::Files | QDir::Hidden : QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : names) {
        if (wantFile && !name.endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive))
            continue;
        // The suffix goes before decoding, so that an escaped "%2Eini" belonging to the name
        // itself is not cut off.
        const QString bare = wantFile ? name.left(name.size() - 4) : name;
        if (sameName(decodePart(bare), part))
            return folder + u'/' + name;
    }
    return {};
}

// Makes one level only, so parents must be created first. A path that already exists is accepted,
// which also covers another process creating the folder at the same moment.
void makeFolder(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) == 0 || errno == EEXIST)
        return;
    // Saved at once, since building the message could change errno.
    const int error = errno;
    throw Error(QStringLiteral("Cannot create the folder ") + folder + QStringLiteral(": ")
                    + QString::fromLocal8Bit(std::strerror(error)),
                error);
}

// True for the key itself and its descendants: with key "A", sections "a" and "A\B" match but "AB"
// does not, as a "\" must follow the prefix. The key must be normalized already. An empty key
// matches only the empty section, so callers that mean the whole file handle that case themselves.
bool isAtOrBelow(const QString &section, const QString &key)
{
    const QString path = RegistryStore::normalizedPath(section);
    return sameName(path, key)
        || (path.size() > key.size() && path.at(key.size()) == u'\\' && sameName(QStringView(path).left(key.size()), key));
}

} // namespace

// These names are also the file and folder names on disk, so changing one would cut the store off
// from settings already saved.
QString registryRootName(RegistryRoot root)
{
    switch (root) {
    case RegistryRoot::ClassesRoot:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case RegistryRoot::CurrentUser:
        return QStringLiteral("HKEY_CURRENT_USER");
    case RegistryRoot::LocalMachine:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case RegistryRoot::Users:
        return QStringLiteral("HKEY_USERS");
    case RegistryRoot::CurrentConfig:
        return QStringLiteral("HKEY_CURRENT_CONFIG");
    }
    return {};
}

RegistryStore::RegistryStore(RegistryRoot root, const QString &keyPath, FileProtection protection)
    : m_root(root)
    , m_keyPath(normalizedPath(keyPath))
    , m_protection(protection)
{
}

QString RegistryStore::configFolder()
{
    const QString configured = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return QDir::cleanPath(configured);
    return QDir::homePath() + QStringLiteral("/.config");
}

QString RegistryStore::registryFolder()
{
    return configFolder() + QStringLiteral("/zvRegistry");
}

QStringList RegistryStore::systemConfigFolders()
{
    QStringList folders;
    // The order of the list is kept, and it decides which folder's default wins. Relative entries
    // are dropped, and a list with nothing else in it falls back as an unset one does.
    const QString configured = QFile::decodeName(qgetenv("XDG_CONFIG_DIRS"));
    for (const QString &folder : configured.split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            folders << QDir::cleanPath(folder);
    }
    if (folders.isEmpty())
        folders << QStringLiteral("/etc/xdg");
    return folders;
}

QString RegistryStore::normalizedPath(const QString &path)
{
    return path.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}

QString RegistryStore::resolveFile(bool createFolders) const
{
    return resolveFileIn(registryFolder(), createFolders);
}

QStringList RegistryStore::readFiles() const
{
    // The user's file is listed even when it does not exist yet; the system files are checked
    // first.
    QStringList files{fileName()};
    if (m_root != RegistryRoot::LocalMachine && m_root != RegistryRoot::ClassesRoot)
        return files;
    for (const QString &folder : systemConfigFolders()) {
        const QString file = resolveFileIn(folder + QStringLiteral("/zvRegistry"), false);
        if (isEntry(file, true))
            files << file;
    }
    return files;
}

// Under a base folder, the key path "Software\App" of the current user gives
// HKEY_CURRENT_USER/Software/App.ini, and an empty key path gives HKEY_CURRENT_USER.ini. Existing
// entries keep the spelling they have on disk; missing ones are spelled by encodePart().
QString RegistryStore::resolveFileIn(const QString &base, bool createFolders) const
{
    const QString rootName = registryRootName(m_root);
    if (createFolders) {
        // makeFolder() cannot create missing parents, so the configuration folder has to be there
        // before the base is made.
        QDir().mkpath(configFolder());
        makeFolder(base);
    }
    const QStringList parts = m_keyPath.split(u'\\', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return base + u'/' + rootName + QStringLiteral(".ini");

    QString folder = base + u'/' + rootName;
    if (createFolders)
        makeFolder(folder);
    // Stops before the last part, which names the file. Without createFolders a missing folder is
    // only added to the path, so the result may name a file that does not exist.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        QString next = findEntry(folder, parts[i], false);
        if (next.isEmpty()) {
            next = folder + u'/' + encodePart(parts[i]);
            if (createFolders)
                makeFolder(next);
        }
        folder = next;
    }
    const QString file = findEntry(folder, parts.last(), true);
    return file.isEmpty() ? folder + u'/' + encodePart(parts.last()) + QStringLiteral(".ini") : file;
}

QString RegistryStore::fileName() const
{
    return resolveFile(false);
}

bool RegistryStore::keyExists(const QString &subKey) const
{
    const QString key = normalizedPath(subKey);
    for (const QString &name : readFiles()) {
        const IniFile file(name);
        if (!file.exists())
            continue;
        // The store's own key exists as soon as one of its files does, even without sections.
        if (key.isEmpty())
            return true;
        // A subkey counts as existing when only something below it has a section: "A\B" alone
        // makes "A" exist.
        const QStringList sections = file.sectionNames();
        if (std::any_of(sections.begin(), sections.end(), [&](const QString &section) { return isAtOrBelow(section, key); }))
            return true;
    }
    return false;
}

// A key found only in a system file is enough for success, and then nothing is created in the
// user's folder.
bool RegistryStore::openKey(const QString &subKey, bool canCreate)
{
    if (keyExists(subKey))
        return true;
    if (!canCreate)
        return false;
    IniFile file(resolveFile(true), m_protection);
    IniDocument document = file.readForUpdate();
    // An empty subkey adds no section, but the write below still creates the file.
    const QString key = normalizedPath(subKey);
    if (!key.isEmpty())
        document.addSection(key);
    file.write(document);
    return true;
}

QStringList RegistryStore::subKeyNames(const QString &subKey) const
{
    const QString key = normalizedPath(subKey);
    QStringList names;
    QStringList sections;
    for (const QString &file : readFiles())
        sections << IniFile(file).sectionNames();
    // With key "A", section "A\B\C" leaves the rest "B\C" and yields the child "B". The key's own
    // section leaves nothing and is skipped. A child seen again in another case is not repeated,
    // so the user's spelling comes first.
    for (const QString &section : std::as_const(sections)) {
        const QString path = normalizedPath(section);
        QString rest;
        if (key.isEmpty())
            rest = path;
        else if (isAtOrBelow(path, key) && path.size() > key.size())
            rest = path.mid(key.size() + 1);
        if (rest.isEmpty())
            continue;
        const QString child = rest.section(u'\\', 0, 0);
        if (!names.contains(child, Qt::CaseInsensitive))
            names.append(child);
    }
    return names;
}

QStringList RegistryStore::valueNames(const QString &subKey) const
{
    QStringList names;
    for (const QString &file : readFiles()) {
        for (const QString &name : IniFile(file).keys(normalizedPath(subKey))) {
            if (!names.contains(name, Qt::CaseInsensitive))
                names << name;
        }
    }
    return names;
}

// The first file holding the name decides, even if its value is an empty string; only a missing
// value moves on to the next file.
std::optional<QString> RegistryStore::value(const QString &subKey, const QString &name) const
{
    for (const QString &file : readFiles()) {
        if (std::optional<QString> v = IniFile(file).value(normalizedPath(subKey), name))
            return v;
    }
    return std::nullopt;
}

bool RegistryStore::valueExists(const QString &subKey, const QString &name) const
{
    return value(subKey, name).has_value();
}

QString RegistryStore::readString(const QString &subKey, const QString &name, const QString &defaultValue) const
{
    return value(subKey, name).value_or(defaultValue);
}

// Text that is no number gives the default straight away, without trying the system files behind
// it.
int RegistryStore::readInteger(const QString &subKey, const QString &name, int defaultValue) const
{
    const std::optional<QString> v = value(subKey, name);
    return v ? parseIniInteger(*v).value_or(defaultValue) : defaultValue;
}

void RegistryStore::writeString(const QString &subKey, const QString &name, const QString &value)
{
    IniFile(resolveFile(true), m_protection).writeString(normalizedPath(subKey), name, value);
}

void RegistryStore::writeInteger(const QString &subKey, const QString &name, int value)
{
    writeString(subKey, name, QString::number(value));
}

bool RegistryStore::deleteValue(const QString &subKey, const QString &name)
{
    // Looked up without creating folders, so deleting from a store never written leaves the disk
    // untouched.
    IniFile file(fileName(), m_protection);
    if (!file.exists())
        return false;
    return file.deleteKey(normalizedPath(subKey), name);
}

bool RegistryStore::deleteKey(const QString &subKey)
{
    IniFile file(fileName(), m_protection);
    if (!file.exists())
        return false;
    const QString key = normalizedPath(subKey);
    if (key.isEmpty())
        return QFile::remove(file.fileName());
    IniDocument document = file.readForUpdate();
    bool removed = false;
    // Each section is removed separately, since subkeys are not nested in the file. The removal
    // stands before "|| removed" so that it still runs after an earlier success.
    for (const QString &section : document.sectionNames()) {
        if (isAtOrBelow(section, key))
            removed = document.removeSection(section) || removed;
    }
    if (removed)
        file.write(document);
    return removed;
}

} // namespace zv::settings
