#pragma once

#include "platform/com/Unknown.h"

#include <QString>

// Interfaces of the component library the com tests load. Default visibility, so that the
// test and the library agree on the interface's identity in a dynamic_cast.
class __attribute__((visibility("default"))) ITestGreeter : public virtual zv::com::IUnknown
{
public:
    ZV_COM_INTERFACE("{6F1B2C1E-0E55-4E0B-9D7A-1A2B3C4D5E01}")
    virtual QString greet(const QString &name) = 0;
    virtual int instanceNumber() = 0;
};

class __attribute__((visibility("default"))) ITestCounter : public virtual zv::com::IUnknown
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
