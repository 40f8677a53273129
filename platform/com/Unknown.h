#pragma once

#include "platform/Export.h"
#include "platform/com/ComError.h"

#include <QString>
#include <QUuid>

#include <memory>

// Declares the interface identifier of an interface class: ZV_COM_INTERFACE("{...}").
#define ZV_COM_INTERFACE(uuidText) \
    static QUuid iid() { return QUuid(QStringLiteral(uuidText)); }

namespace zv::com {

// The root of every interface. Objects live in std::shared_ptr; interfaces derive from it
// virtually, so one object offering several interfaces has one identity, and asking for
// another interface is a checked cast of the same object.
class ZV_PLATFORM_EXPORT IUnknown : public std::enable_shared_from_this<IUnknown>
{
public:
    virtual ~IUnknown();

    // Empty when the object does not offer T (or is not held by a shared_ptr).
    template <class T>
    std::shared_ptr<T> queryInterface()
    {
        return std::dynamic_pointer_cast<T>(weak_from_this().lock());
    }

    // Raises the platform's interface-not-supported error when the object does not offer T.
    template <class T>
    std::shared_ptr<T> requireInterface()
    {
        auto result = queryInterface<T>();
        if (!result)
            throwNoInterface();
        return result;
    }

    [[noreturn]] static void throwNoInterface();
};

using UnknownPtr = std::shared_ptr<IUnknown>;

// queryInterface on a possibly empty reference: empty stays empty.
template <class T, class From>
std::shared_ptr<T> queryInterface(const std::shared_ptr<From> &object)
{
    if (!object)
        return {};
    return std::dynamic_pointer_cast<T>(object);
}

// The cast that COM's "as" does: empty stays empty, an object without T raises.
template <class T, class From>
std::shared_ptr<T> requireInterface(const std::shared_ptr<From> &object)
{
    if (!object)
        return {};
    auto result = std::dynamic_pointer_cast<T>(object);
    if (!result)
        IUnknown::throwNoInterface();
    return result;
}

} // namespace zv::com
