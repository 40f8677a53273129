// The appointments/visits view library: one control class, a new control for every request.

#include "common/components/FrameworkClassIds.h"
#include "common/components/IzvCoverX.h"
#include "components/JOVVisits/TVisits.h"
#include "components/zvActiveForms/FormObject.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"

ZV_COM_LIBRARY_ENTRY
{
    using Object = zvActiveForms::CoverObject<JOVVisits::TVisits, zv::IzvCoverX>;
    classes.addClass(zv::frameworkids::visitsClass(), zv::frameworkids::visitsProgId(), QStringLiteral("Visits Cover Sheet Control"),
                     zv::com::makeClassFactory<Object>());
}

ZV_COM_CAN_UNLOAD_ENTRY
