/*
 * Turns a ProgID or class identifier into a factory and then into an object. Libraries named by
 * records are loaded once per absolute path and shared through m_libraries; those in the component
 * folders are scanned on the first lookup that gets that far, and their classes are kept apart in
 * m_folderClasses. Registering and unregistering go through the same library cache as lookups do.
 * A library file moved on disk has to be reported through libraryMoved(), so that the cache
 * follows it, and undoLibraryMove() takes the result of that call to put the earlier entry back.
 */
#include "platform/com/ClassRegistry.h"

#include "platform/com/ComponentFolders.h"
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
    // Null brings back the default settings store, so m_store is never null and lookups use it
    // unchecked.
    m_store = store ? std::move(store) : std::make_shared<SettingsRegistrationStore>();
}

// Only forgets the earlier findings; the new folders are read by the next folderClasses() call.
// m_folderLibraries is not emptied, so libraries loaded before stay referenced.
void ClassRegistry::setComponentFolders(const QStringList &folders)
{
    m_folders = folders;
    m_foldersRead = false;
    m_folderClasses.clear();
    m_folderProblems.clear();
}

const QHash<QUuid, ClassRegistry::LocalClass> &ClassRegistry::folderClasses() const
{
    if (m_foldersRead)
        return m_folderClasses;
    // Set before the scan, so the folders are read once even if libraries in them fail; only
    // setComponentFolders() clears it.
    m_foldersRead = true;
    const ComponentScan scan = scanComponentFolders(m_folders);
    m_folderProblems = scan.problems;
    for (const QString &path : scan.libraries) {
        // Each library has its own try: one that fails adds a line to the problems and the rest
        // still load.
        try {
            const auto loaded = ComponentLibrary::load(path);
            m_folderLibraries << loaded;
            for (const LibraryClass &c : loaded->classes()) {
                // A class an earlier folder offered stays that folder's.
                if (!m_folderClasses.contains(c.clsid))
                    m_folderClasses.insert(c.clsid, LocalClass{c.progId, c.factory});
            }
        } catch (const Error &e) {
            m_folderProblems << QFileInfo(path).fileName() + QStringLiteral(": ") + e.message();
        }
    }
    return m_folderClasses;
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
    // The table is keyed by class identifier, so finding a ProgID takes a linear scan, ignoring
    // ASCII case.
    for (auto it = m_local.cbegin(); it != m_local.cend(); ++it) {
        if (text::asciiEqualsNoCase(it->progId, progId))
            return it.key();
    }
    if (const std::optional<QUuid> recorded = m_store->clsidFromProgId(progId))
        return *recorded;
    if (m_folders.isEmpty())
        return {};
    const QHash<QUuid, LocalClass> &found = folderClasses();
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        if (text::asciiEqualsNoCase(it->progId, progId))
            return it.key();
    }
    return {};
}

QString ClassRegistry::progIdFromClsid(const QUuid &clsid) const
{
    if (auto it = m_local.constFind(clsid); it != m_local.cend())
        return it->progId;
    if (auto record = m_store->find(clsid))
        return record->progId;
    if (m_folders.isEmpty())
        return {};
    return folderClasses().value(clsid).progId;
}

std::shared_ptr<ComponentLibrary> ClassRegistry::library(const QString &path)
{
    // The absolute path is the key, so a relative and an absolute spelling of one file share one
    // loaded library. A failed load throws before the insert and is tried again next time.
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
    // A record without a library path counts as no record, so the folders still get their turn.
    if (!record || record->libraryPath.isEmpty()) {
        if (!m_folders.isEmpty()) {
            if (auto it = folderClasses().constFind(clsid); it != m_folderClasses.cend())
                return it->factory;
        }
        throw ComError(QStringLiteral("Class not registered"), hresult::ClassNotRegistered);
    }
    // Once a record names a library the folders are not asked: a library that lacks the class ends
    // in the same error.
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
    // All records are built before the first is written, so a library that fails to load leaves
    // the store unchanged.
    const QList<ClassRecord> records = serverClasses(libraryPath);
    for (const ClassRecord &record : records)
        m_store->write(record);
    return records;
}

QList<ClassRecord> ClassRegistry::serverClasses(const QString &libraryPath)
{
    // Recorded under the path asked for: a library moved into place was loaded elsewhere.
    const QString path = QFileInfo(libraryPath).absoluteFilePath();
    QList<ClassRecord> records;
    for (const auto &entry : library(libraryPath)->classes())
        records << ClassRecord{entry.clsid, entry.progId, entry.description, path};
    return records;
}

QList<ClassRecord> ClassRegistry::recordsOfServer(const QString &libraryPath) const
{
    const QString path = QFileInfo(libraryPath).absoluteFilePath();
    QList<ClassRecord> records;
    for (const QUuid &clsid : m_store->classIds()) {
        const std::optional<ClassRecord> record = m_store->find(clsid);
        if (record && !record->libraryPath.isEmpty() && QFileInfo(record->libraryPath).absoluteFilePath() == path)
            records << *record;
    }
    return records;
}

ClassRegistry::LibraryMove ClassRegistry::libraryMoved(const QString &loadedPath, const QString &placedPath)
{
    const QString placed = QFileInfo(placedPath).absoluteFilePath();
    // What placedPath served is saved here, before the insert below replaces it.
    LibraryMove move{placed, false, m_libraries.value(placed)};
    const auto loaded = m_libraries.constFind(QFileInfo(loadedPath).absoluteFilePath());
    if (loaded == m_libraries.cend())
        return move;
    // Copied out because the remove() below invalidates the iterator and drops the map's own
    // reference.
    const std::shared_ptr<ComponentLibrary> library = *loaded;
    m_libraries.remove(QFileInfo(loadedPath).absoluteFilePath());
    m_libraries.insert(placed, library);
    move.moved = true;
    return move;
}

void ClassRegistry::undoLibraryMove(const LibraryMove &move)
{
    if (!move.moved)
        return;
    if (move.before)
        m_libraries.insert(move.placedPath, move.before);
    else
        m_libraries.remove(move.placedPath);
}

void ClassRegistry::unregisterServer(const QString &libraryPath)
{
    // The identifiers to remove come from the library itself, so a failed load throws before a
    // record is touched.
    auto lib = library(libraryPath);
    for (const auto &entry : lib->classes())
        m_store->remove(entry.clsid);
}

} // namespace zv::com
