#pragma once

#include "platform/Export.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace zv::com {

// What registering a class leaves behind: its identifier, its ProgID, its description and
// the component library that serves it.
struct ClassRecord
{
    QUuid clsid;
    QString progId;
    QString description;
    QString libraryPath;

    friend bool operator==(const ClassRecord &, const ClassRecord &) = default;
};

// What a class's registration says beyond its record: the keys the object registry's
// local checks read.
struct ClassServerInfo
{
    QUuid clsid;
    QString progId;
    QString versionIndependentProgId;
    QString treatAs;       // the class that stands in for this one, empty when none
    QString inprocServer;  // the default value of InprocServer32
    QString localServer;   // the default value of LocalServer32
    bool insertable = false;
};

// Where registration records are kept.
class ZV_PLATFORM_EXPORT RegistrationStore
{
public:
    virtual ~RegistrationStore();

    virtual void write(const ClassRecord &record) = 0;
    virtual void remove(const QUuid &clsid) = 0;
    virtual std::optional<ClassRecord> find(const QUuid &clsid) const = 0;
    // ProgIDs compare without case, as on the platform.
    virtual std::optional<QUuid> clsidFromProgId(const QString &progId) const = 0;
    // Every class the store holds a record of; none for a store that cannot list them.
    virtual QList<QUuid> classIds() const;
};

// The class registration kept in the registry of the settings layer, as the platform
// keeps it: HKEY_CLASSES_ROOT\CLSID\{...} (description), its InprocServer32 (the library)
// and ProgID subkeys, and HKEY_CLASSES_ROOT\<ProgID> with its CLSID subkey. ProgIDs other
// than letters, digits, "." and "_" are refused, so a name never becomes a path elsewhere.
class ZV_PLATFORM_EXPORT SettingsRegistrationStore : public RegistrationStore
{
public:
    SettingsRegistrationStore();
    ~SettingsRegistrationStore() override;

    static bool isValidProgId(const QString &progId);

    void write(const ClassRecord &record) override;
    void remove(const QUuid &clsid) override;
    std::optional<ClassRecord> find(const QUuid &clsid) const override;
    std::optional<QUuid> clsidFromProgId(const QString &progId) const override;

    // Every class registered under CLSID, in the order the store keeps them; names that are
    // no class identifier are left out.
    QList<QUuid> classIds() const override;
    ClassServerInfo serverInfo(const QUuid &clsid) const;
};

} // namespace zv::com
