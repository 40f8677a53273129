// The lab orders view library: one control class, a new control for every request.

#include "common/components/FrameworkClassIds.h"
#include "common/components/IzvCoverX.h"
#include "components/JOVLabOrders/TLabOrders.h"
#include "components/zvActiveForms/FormObject.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"

ZV_COM_LIBRARY_ENTRY
{
    using Object = zvActiveForms::CoverObject<JOVLabOrders::TLabOrders, zv::IzvCoverX>;
    classes.addClass(zv::frameworkids::labOrdersClass(), zv::frameworkids::labOrdersProgId(), QStringLiteral("Lab Orders Control for Cover Sheet"),
                     zv::com::makeClassFactory<Object>());
}

ZV_COM_CAN_UNLOAD_ENTRY
