#pragma once

#include "platform/Export.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"
#include "platform/com/RegistrationStore.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>

namespace zv::com {

// Classes by ProgID and class identifier. A class is found first among the classes
// registered in this process (a host's own objects, a test's fakes), then in the
// registration records, whose library is loaded on first use, then in the component folders
// when the program named them (setComponentFolders): the first time a class is found
// nowhere else, the component libraries there are loaded and their classes kept, for this
// process only. Registering a server loads its library and writes a record for each of its
// classes; unregistering removes them. Used from the main thread, as the components it
// creates are.
class ZV_PLATFORM_EXPORT ClassRegistry
{
public:
    explicit ClassRegistry(std::shared_ptr<RegistrationStore> store = nullptr);
    ~ClassRegistry();

    // The process's registry, on the per-user registration records.
    static ClassRegistry &instance();

    std::shared_ptr<RegistrationStore> store() const { return m_store; }
    void setStore(std::shared_ptr<RegistrationStore> store);

    // Folders of component libraries (ComponentFolders.h) looked in last; none by default.
    // Setting them again forgets what was found in the earlier ones.
    void setComponentFolders(const QStringList &folders);
    const QStringList &componentFolders() const { return m_folders; }
    // "file: reason" for each library of the folders that could not be read or loaded, once
    // they were looked in.
    const QStringList &componentProblems() const { return m_folderProblems; }

    // Classes of this process only, never written to the records. A later registration of
    // the same class replaces the earlier one.
    void registerClass(const QUuid &clsid, const QString &progId, std::shared_ptr<IClassFactory> factory);
    void revokeClass(const QUuid &clsid);

    // Null / empty when the class is unknown.
    QUuid clsidFromProgId(const QString &progId) const;
    QString progIdFromClsid(const QUuid &clsid) const;

    // Raise ComError: "Class not registered" for an unknown class identifier, "Invalid class
    // string" for an unknown ProgID, the library's error when it cannot be loaded.
    std::shared_ptr<IClassFactory> classObject(const QUuid &clsid);
    UnknownPtr createInstance(const QUuid &clsid);
    UnknownPtr createInstance(const QString &progId);

    template <class T, class Key>
    std::shared_ptr<T> create(const Key &key)
    {
        return requireInterface<T>(createInstance(key));
    }

    // Loads the library and writes a record for each class it serves; returns them.
    QList<ClassRecord> registerServer(const QString &libraryPath);
    // Loads the library and removes the records of its classes.
    void unregisterServer(const QString &libraryPath);
    // The records registering the library would write, with libraryPath as their library,
    // and nothing written: loading it is the proof that it can be registered. Raises as
    // registerServer does.
    QList<ClassRecord> serverClasses(const QString &libraryPath);
    // The records the store holds whose library is libraryPath.
    QList<ClassRecord> recordsOfServer(const QString &libraryPath) const;
    // What libraryMoved changed, for undoLibraryMove.
    struct LibraryMove
    {
        QString placedPath;
        bool moved = false;                      // a library loaded from loadedPath was moved
        std::shared_ptr<ComponentLibrary> before; // what was loaded from placedPath; null when none
    };
    // The library loaded from loadedPath has been moved to placedPath (an update put it in
    // place): the classes recorded there come from it, never from a file loaded there before.
    LibraryMove libraryMoved(const QString &loadedPath, const QString &placedPath);
    // The moved file did not stand and what was there before is back on disk (or nothing is):
    // placedPath is served again by what was loaded from it before, or, when nothing was,
    // loaded from the file there on its next use.
    void undoLibraryMove(const LibraryMove &move);

private:
    struct LocalClass
    {
        QString progId;
        std::shared_ptr<IClassFactory> factory;
    };
    std::shared_ptr<ComponentLibrary> library(const QString &path);
    // The classes of the component folders, loaded on the first call.
    const QHash<QUuid, LocalClass> &folderClasses() const;

    std::shared_ptr<RegistrationStore> m_store;
    QHash<QUuid, LocalClass> m_local;
    QHash<QString, std::shared_ptr<ComponentLibrary>> m_libraries;
    QStringList m_folders;
    mutable bool m_foldersRead = false;
    mutable QHash<QUuid, LocalClass> m_folderClasses;
    mutable QStringList m_folderProblems;
    mutable QList<std::shared_ptr<ComponentLibrary>> m_folderLibraries;
};

} // namespace zv::com
