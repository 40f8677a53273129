// The alerts view library: one control class, a new control for every request.

#include "common/components/FrameworkClassIds.h"
#include "common/components/IzvCoverX.h"
#include "components/JOVAlerts/TAlerts.h"
#include "components/zvActiveForms/FormObject.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"

ZV_COM_LIBRARY_ENTRY
{
    using Object = zvActiveForms::CoverObject<JOVAlerts::TAlerts, zv::IzvCoverX>;
    classes.addClass(zv::frameworkids::alertsClass(), zv::frameworkids::alertsProgId(), QStringLiteral("Alerts Control"),
                     zv::com::makeClassFactory<Object>());
}

ZV_COM_CAN_UNLOAD_ENTRY
