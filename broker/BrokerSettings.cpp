#include "broker/BrokerSettings.h"

#include "platform/settings/IniFile.h"
#include "platform/settings/RegistryStore.h"
#include "platform/text/AsciiCase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QWidget>

#include <algorithm>

#include <unistd.h>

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
SettingsFolderWritable g_writable;
bool g_resolved = false;
QStringList g_readFiles;      // the installation's first
QString g_writeFile;

bool folderWritable(const QString &path)
{
    // access() asks the kernel, so a read-only mount counts too.
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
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

QString systemFolder()
{
    return g_systemFolder.isEmpty() ? QStringLiteral("/etc/zv") : g_systemFolder;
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
    g_readFiles << program << QDir(systemFolder()).filePath(kFileName) << user;
    const QString target = QFileInfo::exists(program) ? program : programFolder();
    const bool writable = g_writable ? g_writable(target) : folderWritable(target);
    g_writeFile = SettingsWriteFile(program, user, writable);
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

int clampedSetting(const QString &key, int defaultValue, int low, int high)
{
    const std::optional<int> v = settings::parseIniInteger(ReadSetting(ssSettings, key));
    return std::clamp(v.value_or(defaultValue), low, high);
}

} // namespace

QString SettingsWriteFile(const QString &programFile, const QString &userFile, bool programFolderWritable)
{
    return programFolderWritable ? programFile : userFile;
}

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

SettingsFolderWritable SetSettingsFolderWritableCheck(SettingsFolderWritable check)
{
    QMutexLocker lock(&g_fileLock);
    SettingsFolderWritable previous = std::move(g_writable);
    g_writable = std::move(check);
    forgetLocked();
    return previous;
}

QString SettingFile(int section, const QString &key)
{
    if (key.isEmpty() || inRegistry(section))
        return {};
    for (const QString &file : layers().readFiles) {
        if (settings::IniFile(file).valueExists(sectionName(section), key))
            return file;
    }
    return {};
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
    for (const QString &file : layers().readFiles) {
        if (const std::optional<QString> v = settings::IniFile(file).value(sectionName(section), key))
            return *v;
    }
    return defaultValue;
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
}

void DeleteSetting(int section, const QString &key)
{
    if (inRegistry(section))
        registry().deleteValue(sectionName(section), key);
    else
        settings::IniFile(BrokerSettingsFile()).deleteKey(sectionName(section), key);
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
    // taken again (keys compare without case).
    QStringList seen;
    for (const QString &file : layers().readFiles) {
        for (const settings::IniEntry &e : settings::IniFile(file).readSection(sectionName(section))) {
            if (std::any_of(seen.cbegin(), seen.cend(), [&](const QString &k) { return text::asciiEqualsNoCase(k, e.key); }))
                continue;
            seen << e.key;
            list << e.key + QLatin1Char('=') + e.value;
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
