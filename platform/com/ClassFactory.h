#pragma once

#include "platform/Export.h"
#include "platform/com/Unknown.h"

#include <functional>
#include <memory>

namespace zv::com {

// Makes new objects of one class.
class ZV_PLATFORM_EXPORT IClassFactory : public virtual IUnknown
{
public:
    ZV_COM_INTERFACE("{00000001-0000-0000-C000-000000000046}")
    ~IClassFactory() override;

    virtual UnknownPtr createInstance() = 0;
};

// A factory that runs a function; the usual way a library states how to make its classes.
class ZV_PLATFORM_EXPORT FunctionClassFactory : public IClassFactory
{
public:
    explicit FunctionClassFactory(std::function<UnknownPtr()> create);
    ~FunctionClassFactory() override;

    UnknownPtr createInstance() override;

private:
    std::function<UnknownPtr()> m_create;
};

// The factory of a class whose objects are made with make_shared<T>().
template <class T>
std::shared_ptr<IClassFactory> makeClassFactory()
{
    return std::make_shared<FunctionClassFactory>([] { return UnknownPtr(std::make_shared<T>()); });
}

} // namespace zv::com
