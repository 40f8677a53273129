#pragma once

#include "platform/com/Unknown.h"

#include <QString>

// Interfaces of the component library the com tests load. The library shows none of its
// symbols; a dynamic_cast still knows the interface, as the type names compare equal.
class ITestGreeter : public virtual zv::com::IUnknown
{
public:
    ZV_COM_INTERFACE("{6F1B2C1E-0E55-4E0B-9D7A-1A2B3C4D5E01}")
    virtual QString greet(const QString &name) = 0;
    virtual int instanceNumber() = 0;
};

class ITestCounter : public virtual zv::com::IUnknown
{
public:
    virtual int next() = 0;
};

namespace comtest {
inline QUuid greeterClass() { return QUuid(QStringLiteral("{6F1B2C1E-0E55-4E0B-9D7A-1A2B3C4D5E10}")); }
inline QUuid counterClass() { return QUuid(QStringLiteral("{6F1B2C1E-0E55-4E0B-9D7A-1A2B3C4D5E11}")); }
inline QString greeterProgId() { return QStringLiteral("zvComTest.Greeter"); }
inline QString counterProgId() { return QStringLiteral("zvComTest.Counter"); }
} // namespace comtest
