#pragma once

#include "platform/com/Unknown.h"

#include <QString>
#include <QUuid>

// What the test control libraries offer: their copy of the shared services' state.
class ITestSharedServices : public virtual zv::com::IUnknown
{
public:
    ZV_COM_INTERFACE("{0C7D5E2A-3B61-4F0E-A1C4-7E2B9D40A101}")
    // InitObjects and ReleaseObjects; both return the reference count after the call.
    virtual int initObjects() = 0;
    virtual int releaseObjects() = 0;
    virtual bool hasSession() = 0;
    virtual void checkSecurity(const QString &parameter, const QString &key) = 0;
    virtual bool canEdit() = 0;
    virtual QString securityMessage() = 0;
};

namespace testcontrol {
inline QUuid servicesClass() { return QUuid(QStringLiteral("{0C7D5E2A-3B61-4F0E-A1C4-7E2B9D40A110}")); }
inline QString servicesProgId() { return QStringLiteral("zvTestControl.Services"); }
} // namespace testcontrol
