#include "broker/BrokerSettings.h"

#include "platform/settings/IniFile.h"
#include "platform/settings/IniFileCache.h"
#include "platform/settings/RegistryStore.h"
#include "platform/text/AsciiCase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace zv {
namespace {

const QString kRegistryKey = QStringLiteral("Software\\Halvorn\\ZAZ Irazad");
const QString kFileName = QStringLiteral("zvBroker.ini");

QString sectionName(int section)
{
    switch (section) {
    case ssServers: return QStringLiteral("Servers");
    case ssSettings: return QStringLiteral("Settings");
    case ssPreferences: return QStringLiteral("Preferences");
    case ssPasswords: return QStringLiteral("Passwords");
    case ssPrompts: return QStringLiteral("Prompts");
    }
    return {};
}

bool inRegistry(int section)
{
    return section == ssPreferences || section == ssPasswords;
}

QMutex g_fileLock;
QString g_settingsFile;       // one file for reads and writes, when set
QString g_programFolder;      // overrides of the places looked in (installations, tests)
QString g_systemFolder;
bool g_resolved = false;
QStringList g_readFiles;      // the installation's first
QString g_writeFile;

// A program asks for its settings dozens of times as it starts: each file is read once, and
// again once it changed, so an administrator's edit is still seen at the next read.
settings::IniFileCache &readFiles()
{
    static settings::IniFileCache cache;
    return cache;
}

settings::IniDocument settingsDocument(const QString &file)
{
    return readFiles().document(file);
}

// After a write of our own.
void forgetRead(const QString &file)
{
    readFiles().forget(file);
}

// Preferences and Passwords share the key's one file, so it is always kept private.
settings::RegistryStore registry()
{
    return settings::RegistryStore(settings::RegistryRoot::CurrentUser, kRegistryKey,
                                   settings::FileProtection::Credentials);
}

QString programFolder()
{
    if (!g_programFolder.isEmpty())
        return g_programFolder;
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

QStringList systemFolders()
{
    return g_systemFolder.isEmpty() ? settings::RegistryStore::systemConfigFolders() : QStringList{g_systemFolder};
}

// Fills the read layers and the write target once; g_fileLock is held.
void resolveLocked()
{
    if (g_resolved)
        return;
    g_resolved = true;
    g_readFiles.clear();
    if (!g_settingsFile.isEmpty()) {
        g_readFiles << g_settingsFile;
        g_writeFile = g_settingsFile;
        return;
    }
    const QString program = QDir(programFolder()).filePath(kFileName);
    const QString user = QDir(settings::RegistryStore::configFolder()).filePath(kFileName);
    g_readFiles << program;
    for (const QString &folder : systemFolders())
        g_readFiles << QDir(folder).filePath(kFileName);
    g_readFiles << user;
    // The user's settings, never the program's folder, even where it can be written (as root).
    g_writeFile = user;
}

struct Layers
{
    QStringList readFiles;
    QString writeFile;
};

Layers layers()
{
    QMutexLocker lock(&g_fileLock);
    resolveLocked();
    return {g_readFiles, g_writeFile};
}

void forgetLocked()
{
    g_resolved = false;
    g_readFiles.clear();
    g_writeFile.clear();
}

// The files a section's key is looked in, in order. A server the user saved or deleted in
// the file writes go to stands over the installation's entry of that name, so the file
// writes go to is looked in first for the Servers section.
QStringList lookupOrder(int section, const Layers &l)
{
    if (section != ssServers || l.writeFile.isEmpty())
        return l.readFiles;
    QStringList files{l.writeFile};
    for (const QString &file : l.readFiles) {
        if (file != l.writeFile)
            files << file;
    }
    return files;
}

// A key's value and the file it came from; no value for an absent key. An empty Servers
// entry in the file writes go to is a server the user deleted there: absent, whatever
// the files after it hold.
struct Found
{
    std::optional<QString> value;
    QString file;
};

Found findKey(int section, const QString &key, const Layers &l)
{
    for (const QString &file : lookupOrder(section, l)) {
        if (std::optional<QString> v = settingsDocument(file).value(sectionName(section), key)) {
            if (section == ssServers && file == l.writeFile && v->isEmpty())
                return {};
            return {std::move(v), file};
        }
    }
    return {};
}

int clampedSetting(const QString &key, int defaultValue, int low, int high)
{
    const std::optional<int> v = settings::parseIniInteger(ReadSetting(ssSettings, key));
    return std::clamp(v.value_or(defaultValue), low, high);
}

} // namespace

QString BrokerSettingsFile()
{
    return layers().writeFile;
}

QStringList BrokerSettingsFiles()
{
    return layers().readFiles;
}

void SetBrokerSettingsFile(const QString &fileName)
{
    QMutexLocker lock(&g_fileLock);
    g_settingsFile = fileName;
    forgetLocked();
}

void SetBrokerSettingsFolders(const QString &programFolder, const QString &systemFolder)
{
    QMutexLocker lock(&g_fileLock);
    g_programFolder = programFolder;
    g_systemFolder = systemFolder;
    forgetLocked();
}

QString SettingFile(int section, const QString &key)
{
    if (key.isEmpty() || inRegistry(section))
        return {};
    return findKey(section, key, layers()).file;
}

QString ReadSetting(int section, const QString &key)
{
    return ReadSettingDef(section, key, QString());
}

QString ReadSettingDef(int section, const QString &key, const QString &defaultValue)
{
    if (key.isEmpty())
        return defaultValue;
    if (inRegistry(section))
        return registry().readString(sectionName(section), key, defaultValue);
    return findKey(section, key, layers()).value.value_or(defaultValue);
}

void WriteSetting(int section, const QString &key, const QString &text)
{
    if (inRegistry(section)) {
        registry().writeString(sectionName(section), key, text);
        return;
    }
    const QString file = BrokerSettingsFile();
    // The user's configuration folder may not exist before the first write.
    QDir().mkpath(QFileInfo(file).absolutePath());
    settings::IniFile(file).writeString(sectionName(section), key, text);
    forgetRead(file);
}

void DeleteSetting(int section, const QString &key)
{
    if (inRegistry(section)) {
        registry().deleteValue(sectionName(section), key);
        return;
    }
    const Layers l = layers();
    settings::IniFile target(l.writeFile);
    // A server that another file (the installation's, read-only) still lists is kept
    // deleted by an empty entry in the file writes go to.
    const bool listedElsewhere = section == ssServers && std::any_of(l.readFiles.cbegin(), l.readFiles.cend(), [&](const QString &file) {
        return file != l.writeFile && !settingsDocument(file).value(sectionName(section), key).value_or(QString()).isEmpty();
    });
    if (listedElsewhere) {
        QDir().mkpath(QFileInfo(l.writeFile).absolutePath());
        target.writeString(sectionName(section), key, QString());
    } else {
        target.deleteKey(sectionName(section), key);
    }
    forgetRead(l.writeFile);
}

void ReadSection(int section, QStringList &list)
{
    list.clear();
    if (inRegistry(section)) {
        const settings::RegistryStore store = registry();
        for (const QString &name : store.valueNames(sectionName(section)))
            list << name + QLatin1Char('=') + store.readString(sectionName(section), name);
        return;
    }
    // Every layer's keys, the installation's first; a key a file before it holds is not
    // taken again (keys compare without case). Its value is the one a read of the key gets,
    // so a server the user replaced keeps its place with the user's value, and one the user
    // deleted is left out.
    const Layers l = layers();
    QStringList seen;
    for (const QString &file : l.readFiles) {
        for (const settings::IniEntry &e : settingsDocument(file).entries(sectionName(section))) {
            if (std::any_of(seen.cbegin(), seen.cend(), [&](const QString &k) { return text::asciiEqualsNoCase(k, e.key); }))
                continue;
            seen << e.key;
            if (section != ssServers) {
                list << e.key + QLatin1Char('=') + e.value;
                continue;
            }
            if (const std::optional<QString> value = findKey(section, e.key, l).value)
                list << e.key + QLatin1Char('=') + *value;
        }
    }
}

int ServerEditLevel()
{
    return clampedSetting(QStringLiteral("ServerEdit"), 0, 0, 2);
}

int ReadBufferSizeSetting()
{
    return clampedSetting(QStringLiteral("ReadBufferSize"), 32, 16, 512);
}

int MaxReplySizeSetting()
{
    return clampedSetting(QStringLiteral("MaxReplySize"), 512, 1, 4096);
}

QString CipherTableFile()
{
    const QString key = QStringLiteral("CipherTable");
    const QString path = ReadSetting(ssSettings, key).trimmed();
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    return QFileInfo(SettingFile(ssSettings, key)).dir().filePath(path);
}

void ApplyPrompts(QWidget &form)
{
    static QMutex lock;
    static bool loaded = false;
    static QStringList prompts;
    {
        QMutexLocker guard(&lock);
        if (!loaded) {
            ReadSection(ssPrompts, prompts);
            std::sort(prompts.begin(), prompts.end(), [](const QString &a, const QString &b) {
                return text::asciiCompareNoCase(a, b) < 0;
            });
            loaded = true;
        }
    }
    const QString prefix = form.objectName() + QLatin1Char('.');
    for (const QString &line : std::as_const(prompts)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = line.left(eq);
        if (!text::asciiStartsWithNoCase(key, prefix))
            continue;
        const QString control = key.mid(prefix.size());
        const QString value = line.mid(eq + 1);
        if (text::asciiEqualsNoCase(control, u"Caption")) {
            form.setWindowTitle(value);
            continue;
        }
        // Control names are matched as form names are: without regard to case.
        QWidget *target = nullptr;
        for (QWidget *child : form.findChildren<QWidget *>()) {
            if (text::asciiEqualsNoCase(child->objectName(), control)) {
                target = child;
                break;
            }
        }
        if (!target)
            continue;
        if (target->metaObject()->indexOfProperty("text") >= 0)
            target->setProperty("text", value);
        else if (target->metaObject()->indexOfProperty("title") >= 0)
            target->setProperty("title", value);
    }
}

} // namespace zv
