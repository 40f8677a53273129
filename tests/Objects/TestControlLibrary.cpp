// A minimal control library for the tests: it links its own copy of the shared services and
// offers their state through one class, as a host-loaded library offers its controls.

#include "TestControlInterfaces.h"

#include "Objects/shared/SharedObjects.h"
#include "Objects/shared/SharedState.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"

namespace {

class SharedServices : public ITestSharedServices
{
public:
    int initObjects() override
    {
        modShared::InitObjects(true);
        return modShared::ObjectRefCount;
    }
    int releaseObjects() override
    {
        modShared::ReleaseObjects();
        return modShared::ObjectRefCount;
    }
    bool hasSession() override { return bool(modShared::HostSession); }
    void checkSecurity(const QString &parameter, const QString &key) override { modShared::CheckSecurity(parameter, key); }
    bool canEdit() override { return modShared::CanEdit(true); }
    QString securityMessage() override { return modShared::SecurityMessage; }
};

} // namespace

ZV_COM_LIBRARY_ENTRY
{
    classes.addClass(testcontrol::servicesClass(), testcontrol::servicesProgId(), QStringLiteral("Test Shared Services"),
                     zv::com::makeClassFactory<SharedServices>());
}
