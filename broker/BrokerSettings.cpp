#include "broker/BrokerSettings.h"

#include "platform/settings/IniFile.h"
#include "platform/settings/RegistryStore.h"
#include "platform/text/AsciiCase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QWidget>

#include <algorithm>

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
QString g_settingsFile;

// Preferences and Passwords share the key's one file, so it is always kept private.
settings::RegistryStore registry()
{
    return settings::RegistryStore(settings::RegistryRoot::CurrentUser, kRegistryKey,
                                   settings::FileProtection::Credentials);
}

QString programFolder()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

int clampedSetting(const QString &key, int defaultValue, int low, int high)
{
    const std::optional<int> v = settings::parseIniInteger(ReadSetting(ssSettings, key));
    return std::clamp(v.value_or(defaultValue), low, high);
}

} // namespace

QString BrokerSettingsFile()
{
    QMutexLocker lock(&g_fileLock);
    if (g_settingsFile.isEmpty()) {
        const QStringList folders = {programFolder(), QStringLiteral("/etc/zv"),
                                     settings::RegistryStore::configFolder()};
        for (const QString &folder : folders) {
            const QString candidate = QDir(folder).filePath(kFileName);
            if (QFileInfo::exists(candidate)) {
                g_settingsFile = candidate;
                break;
            }
        }
        if (g_settingsFile.isEmpty())
            g_settingsFile = QDir(programFolder()).filePath(kFileName);
    }
    return g_settingsFile;
}

void SetBrokerSettingsFile(const QString &fileName)
{
    QMutexLocker lock(&g_fileLock);
    g_settingsFile = fileName;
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
    const std::optional<QString> v = settings::IniFile(BrokerSettingsFile()).value(sectionName(section), key);
    return v ? *v : defaultValue;
}

void WriteSetting(int section, const QString &key, const QString &text)
{
    if (inRegistry(section))
        registry().writeString(sectionName(section), key, text);
    else
        settings::IniFile(BrokerSettingsFile()).writeString(sectionName(section), key, text);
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
    for (const settings::IniEntry &e : settings::IniFile(BrokerSettingsFile()).readSection(sectionName(section)))
        list << e.key + QLatin1Char('=') + e.value;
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
        QWidget *target = form.findChild<QWidget *>(control);
        if (!target)
            continue;
        if (target->metaObject()->indexOfProperty("text") >= 0)
            target->setProperty("text", value);
        else if (target->metaObject()->indexOfProperty("title") >= 0)
            target->setProperty("title", value);
    }
}

} // namespace zv
