// A minimal control library for the tests: it links its own copy of the shared services and
// exposes their state through C entry points, as a host-loaded library would use them.

#include "Objects/shared/SharedObjects.h"
#include "Objects/shared/SharedState.h"

#define TEST_CONTROL_EXPORT extern "C" __attribute__((visibility("default")))

TEST_CONTROL_EXPORT int tcl_init()
{
    modShared::InitObjects(true);
    return modShared::ObjectRefCount;
}

TEST_CONTROL_EXPORT int tcl_release()
{
    modShared::ReleaseObjects();
    return modShared::ObjectRefCount;
}

TEST_CONTROL_EXPORT bool tcl_hasSession()
{
    return bool(modShared::HostSession);
}

TEST_CONTROL_EXPORT void tcl_checkSecurity(const char16_t *parameter, const char16_t *key)
{
    modShared::CheckSecurity(QString::fromUtf16(parameter), QString::fromUtf16(key));
}

TEST_CONTROL_EXPORT bool tcl_canEdit()
{
    return modShared::CanEdit(true);
}

// Valid until the next call into this library.
TEST_CONTROL_EXPORT const char16_t *tcl_securityMessage()
{
    static QString copy;
    copy = modShared::SecurityMessage;
    return reinterpret_cast<const char16_t *>(copy.utf16());
}
