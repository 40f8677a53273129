/*
 * Wraps a stored function as a class factory.
 */
#include "platform/com/ClassFactory.h"

namespace zv::com {

IClassFactory::~IClassFactory() = default;

FunctionClassFactory::FunctionClassFactory(std::function<UnknownPtr()> create)
    : m_create(std::move(create))
{
}

FunctionClassFactory::~FunctionClassFactory() = default;

UnknownPtr FunctionClassFactory::createInstance()
{
    // An empty function and one returning null end alike in ComError, so callers never receive a
    // null object.
    UnknownPtr object = m_create ? m_create() : nullptr;
    if (!object)
        throw ComError(QStringLiteral("The class factory made no object"), hresult::Fail);
    return object;
}

} // namespace zv::com
