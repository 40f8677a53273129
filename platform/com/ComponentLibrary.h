#pragma once

#include "platform/Export.h"
#include "platform/com/ClassFactory.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <memory>

namespace zv::com {

// What a class's objects are to a host: a control it can place on a window, or an object
// without a window of its own (a user context, a service).
enum class ClassKind { Control, Object };

// One class a component library serves.
struct LibraryClass
{
    QUuid clsid;
    QString progId;
    QString description;
    std::shared_ptr<IClassFactory> factory;
    ClassKind kind = ClassKind::Control;
};

// Handed to a library's entry point, which adds each of its classes.
class ZV_PLATFORM_EXPORT ClassCollector
{
public:
    void addClass(const QUuid &clsid, const QString &progId, const QString &description,
                  std::shared_ptr<IClassFactory> factory, ClassKind kind = ClassKind::Control);
    const QList<LibraryClass> &classes() const { return m_classes; }

private:
    QList<LibraryClass> m_classes;
};

// The C entry point every component library exports, found by this name:
//   ZV_COM_LIBRARY_ENTRY { classes.addClass(...); }
inline constexpr char componentEntryPoint[] = "zvComRegisterClasses";
using ComponentEntryFunction = void (*)(ClassCollector &classes);

#define ZV_COM_LIBRARY_ENTRY \
    extern "C" __attribute__((visibility("default"))) void zvComRegisterClasses(zv::com::ClassCollector &classes)

// A component library loaded as a shared library. It stays loaded for the life of the
// process: objects it made may be held anywhere.
class ZV_PLATFORM_EXPORT ComponentLibrary
{
public:
    // Raises ComError when the file cannot be loaded or exports no entry point. A host tells a
    // component library before loading it (ComponentFolders.h).
    static std::shared_ptr<ComponentLibrary> load(const QString &fileName);

    const QString &fileName() const { return m_fileName; }
    const QList<LibraryClass> &classes() const { return m_classes; }
    // Empty when the library does not serve that class.
    std::shared_ptr<IClassFactory> factory(const QUuid &clsid) const;

private:
    ComponentLibrary() = default;

    QString m_fileName;
    QList<LibraryClass> m_classes;
};

} // namespace zv::com
