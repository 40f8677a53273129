/*
 * Keeps class registrations as registry keys that point both ways: the CLSID key names the ProgID,
 * and the ProgID key names the CLSID. Writing and removing keep the two sides in step, and an old
 * ProgID key is deleted only while it still points back at the class. Each call opens the keys it
 * needs, and the store object holds no state of its own.
 */
#include "platform/com/RegistrationStore.h"

#include "platform/com/ComError.h"
#include "platform/settings/RegistryStore.h"

namespace zv::com {

namespace {

using settings::RegistryRoot;
using settings::RegistryStore;

QString clsidText(const QUuid &clsid)
{
    return clsid.toString(QUuid::WithBraces).toUpper();
}

RegistryStore clsidKey()
{
    return RegistryStore(RegistryRoot::ClassesRoot, QStringLiteral("CLSID"));
}

RegistryStore progIdKey(const QString &progId)
{
    return RegistryStore(RegistryRoot::ClassesRoot, progId);
}

} // namespace

RegistrationStore::~RegistrationStore() = default;

QList<QUuid> RegistrationStore::classIds() const
{
    return {};
}

SettingsRegistrationStore::SettingsRegistrationStore() = default;
SettingsRegistrationStore::~SettingsRegistrationStore() = default;

// The name becomes a key directly under the classes root, so a backslash would reach into another
// key. isLetter accepts letters of other scripts, but the loop then limits every character to
// ASCII.
bool SettingsRegistrationStore::isValidProgId(const QString &progId)
{
    if (progId.isEmpty() || progId.size() > 39 || !progId.front().isLetter())
        return false;
    for (const QChar c : progId) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
            || u == u'.' || u == u'_';
        if (!ok)
            return false;
    }
    return true;
}

void SettingsRegistrationStore::write(const ClassRecord &record)
{
    // Checked before anything is written, so a refused name leaves the store as it was.
    if (!record.progId.isEmpty() && !isValidProgId(record.progId))
        throw ComError(QStringLiteral("Invalid class string"), hresult::InvalidClassString);
    const QString id = clsidText(record.clsid);
    RegistryStore classes = clsidKey();
    // A class that changes its ProgID must not leave the old name pointing at it.
    const QString previous = classes.readString(id + QStringLiteral("\\ProgID"), QString());
    // When class A moves from Zv.Old to Zv.New, Zv.Old is deleted only if its CLSID still reads A.
    // A change of case alone deletes nothing, as both spellings name one ProgID.
    if (!previous.isEmpty() && previous.compare(record.progId, Qt::CaseInsensitive) != 0 && isValidProgId(previous)
        && clsidFromProgId(previous) == record.clsid)
        progIdKey(previous).deleteKey(QString());
    classes.writeString(id, QString(), record.description);
    classes.writeString(id + QStringLiteral("\\InprocServer32"), QString(), record.libraryPath);
    // An empty ProgID is allowed: the class then stays registered by its identifier alone.
    if (record.progId.isEmpty()) {
        classes.deleteKey(id + QStringLiteral("\\ProgID"));
        return;
    }
    classes.writeString(id + QStringLiteral("\\ProgID"), QString(), record.progId);
    RegistryStore name = progIdKey(record.progId);
    name.writeString(QString(), QString(), record.description);
    name.writeString(QStringLiteral("CLSID"), QString(), id);
}

void SettingsRegistrationStore::remove(const QUuid &clsid)
{
    const QString id = clsidText(clsid);
    RegistryStore classes = clsidKey();
    // Read before the class key is deleted, since the ProgID is stored beneath it.
    const QString progId = classes.readString(id + QStringLiteral("\\ProgID"), QString());
    // The ProgID goes only while it still names this class.
    if (isValidProgId(progId) && clsidFromProgId(progId) == clsid)
        progIdKey(progId).deleteKey(QString());
    classes.deleteKey(id);
}

std::optional<ClassRecord> SettingsRegistrationStore::find(const QUuid &clsid) const
{
    const QString id = clsidText(clsid);
    RegistryStore classes = clsidKey();
    // The library subkey decides whether a record exists, so a class with only LocalServer32 is
    // not found here though classIds lists it.
    if (!classes.keyExists(id + QStringLiteral("\\InprocServer32")))
        return std::nullopt;
    ClassRecord record;
    record.clsid = clsid;
    record.description = classes.readString(id, QString());
    record.libraryPath = classes.readString(id + QStringLiteral("\\InprocServer32"), QString());
    record.progId = classes.readString(id + QStringLiteral("\\ProgID"), QString());
    return record;
}

std::optional<QUuid> SettingsRegistrationStore::clsidFromProgId(const QString &progId) const
{
    if (!isValidProgId(progId))
        return std::nullopt;
    // Missing or malformed text parses to a null identifier, which counts as not found.
    const QUuid clsid(progIdKey(progId).readString(QStringLiteral("CLSID"), QString()));
    if (clsid.isNull())
        return std::nullopt;
    return clsid;
}

QList<QUuid> SettingsRegistrationStore::classIds() const
{
    QList<QUuid> ids;
    for (const QString &name : clsidKey().subKeyNames()) {
        const QUuid clsid = QUuid::fromString(name);
        // Different spellings can parse to one identifier, such as with and without braces; the
        // first is kept.
        if (!clsid.isNull() && !ids.contains(clsid))
            ids << clsid;
    }
    return ids;
}

// Makes no check that the class exists: an unknown one gives empty strings and insertable false.
ClassServerInfo SettingsRegistrationStore::serverInfo(const QUuid &clsid) const
{
    const QString id = clsidText(clsid) + u'\\';
    const RegistryStore classes = clsidKey();
    ClassServerInfo info;
    info.clsid = clsid;
    info.progId = classes.readString(id + QStringLiteral("ProgID"), QString());
    info.versionIndependentProgId = classes.readString(id + QStringLiteral("VersionIndependentProgID"), QString());
    info.treatAs = classes.readString(id + QStringLiteral("TreatAs"), QString());
    info.inprocServer = classes.readString(id + QStringLiteral("InprocServer32"), QString());
    info.localServer = classes.readString(id + QStringLiteral("LocalServer32"), QString());
    info.insertable = classes.keyExists(id + QStringLiteral("Insertable"));
    return info;
}

} // namespace zv::com
