// The user context library: one automation class, a new object for every request.

#include "common/host/HostClassIds.h"
#include "components/LYSUser/TUser.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"

ZV_COM_LIBRARY_ENTRY
{
    classes.addClass(zv::hostids::userClass(), zv::hostids::userProgId(), QStringLiteral("User Object"),
                     zv::com::makeClassFactory<LYSUser::TUser>(), zv::com::ClassKind::Object);
}

ZV_COM_CAN_UNLOAD_ENTRY
