/*
 * Loads a shared library, runs its entry point once to collect the classes it offers, and keeps
 * that list with the path for later lookups by class identifier.
 */
#include "platform/com/ComponentLibrary.h"

#include <QFileInfo>
#include <QLibrary>

namespace zv::com {

void ClassCollector::addClass(const QUuid &clsid, const QString &progId, const QString &description,
                              std::shared_ptr<IClassFactory> factory, ClassKind kind)
{
    m_classes.append(LibraryClass{clsid, progId, description, std::move(factory), kind});
}

std::shared_ptr<ComponentLibrary> ComponentLibrary::load(const QString &fileName)
{
    const QString path = QFileInfo(fileName).absoluteFilePath();
    // QLibrary's destructor does not unload, so the code behind the collected factories stays
    // mapped after this local object is gone.
    QLibrary library(path);
    if (!library.load())
        throw ComError(QStringLiteral("The component library %1 cannot be loaded: %2")
                           .arg(path, library.errorString()),
                       hresult::ModuleNotFound);
    auto entry = reinterpret_cast<ComponentEntryFunction>(library.resolve(componentEntryPoint));
    if (!entry)
        throw ComError(QStringLiteral("The library %1 is not a component library").arg(path),
                       hresult::ModuleNotFound);
    ClassCollector collector;
    entry(collector);
    std::shared_ptr<ComponentLibrary> result(new ComponentLibrary);
    result->m_fileName = path;
    result->m_classes = collector.classes();
    return result;
}

// Null when the library does not offer the class; ClassRegistry::classObject() turns that into
// "Class not registered".
std::shared_ptr<IClassFactory> ComponentLibrary::factory(const QUuid &clsid) const
{
    for (const auto &entry : m_classes) {
        if (entry.clsid == clsid)
            return entry.factory;
    }
    return {};
}

} // namespace zv::com
