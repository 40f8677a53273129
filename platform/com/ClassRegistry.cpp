#include "platform/com/ClassRegistry.h"

#include "platform/text/AsciiCase.h"

#include <QFileInfo>

namespace zv::com {

ClassRegistry::ClassRegistry(std::shared_ptr<RegistrationStore> store)
    : m_store(store ? std::move(store) : std::make_shared<SettingsRegistrationStore>())
{
}

ClassRegistry::~ClassRegistry() = default;

ClassRegistry &ClassRegistry::instance()
{
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::setStore(std::shared_ptr<RegistrationStore> store)
{
    m_store = store ? std::move(store) : std::make_shared<SettingsRegistrationStore>();
}

void ClassRegistry::registerClass(const QUuid &clsid, const QString &progId, std::shared_ptr<IClassFactory> factory)
{
    m_local.insert(clsid, LocalClass{progId, std::move(factory)});
}

void ClassRegistry::revokeClass(const QUuid &clsid)
{
    m_local.remove(clsid);
}

QUuid ClassRegistry::clsidFromProgId(const QString &progId) const
{
    if (progId.isEmpty())
        return {};
    for (auto it = m_local.cbegin(); it != m_local.cend(); ++it) {
        if (text::asciiEqualsNoCase(it->progId, progId))
            return it.key();
    }
    return m_store->clsidFromProgId(progId).value_or(QUuid());
}

QString ClassRegistry::progIdFromClsid(const QUuid &clsid) const
{
    if (auto it = m_local.constFind(clsid); it != m_local.cend())
        return it->progId;
    if (auto record = m_store->find(clsid))
        return record->progId;
    return {};
}

std::shared_ptr<ComponentLibrary> ClassRegistry::library(const QString &path)
{
    const QString key = QFileInfo(path).absoluteFilePath();
    if (auto it = m_libraries.constFind(key); it != m_libraries.cend())
        return *it;
    auto loaded = ComponentLibrary::load(key);
    m_libraries.insert(key, loaded);
    return loaded;
}

std::shared_ptr<IClassFactory> ClassRegistry::classObject(const QUuid &clsid)
{
    if (auto it = m_local.constFind(clsid); it != m_local.cend())
        return it->factory;
    const auto record = m_store->find(clsid);
    if (!record || record->libraryPath.isEmpty())
        throw ComError(QStringLiteral("Class not registered"), hresult::ClassNotRegistered);
    auto factory = library(record->libraryPath)->factory(clsid);
    if (!factory)
        throw ComError(QStringLiteral("Class not registered"), hresult::ClassNotRegistered);
    return factory;
}

UnknownPtr ClassRegistry::createInstance(const QUuid &clsid)
{
    return classObject(clsid)->createInstance();
}

UnknownPtr ClassRegistry::createInstance(const QString &progId)
{
    const QUuid clsid = clsidFromProgId(progId);
    if (clsid.isNull())
        throw ComError(QStringLiteral("Invalid class string"), hresult::InvalidClassString);
    return createInstance(clsid);
}

QList<ClassRecord> ClassRegistry::registerServer(const QString &libraryPath)
{
    auto lib = library(libraryPath);
    QList<ClassRecord> records;
    for (const auto &entry : lib->classes()) {
        ClassRecord record{entry.clsid, entry.progId, entry.description, lib->fileName()};
        m_store->write(record);
        records << record;
    }
    return records;
}

void ClassRegistry::unregisterServer(const QString &libraryPath)
{
    auto lib = library(libraryPath);
    for (const auto &entry : lib->classes())
        m_store->remove(entry.clsid);
}

} // namespace zv::com
