#pragma once

#include "platform/Export.h"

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
};

} // namespace zv::com
