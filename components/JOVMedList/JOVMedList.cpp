// The medications view library: one control class, a new control for every request.

#include "common/components/FrameworkClassIds.h"
#include "common/components/IzvCoverX.h"
#include "components/JOVMedList/TMedList.h"
#include "components/zvActiveForms/FormObject.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"

ZV_COM_LIBRARY_ENTRY
{
    using Object = zvActiveForms::CoverObject<JOVMedList::TMedList, zv::IzvCoverX>;
    classes.addClass(zv::frameworkids::medListClass(), zv::frameworkids::medListProgId(), QStringLiteral("Medication List Control"),
                     zv::com::makeClassFactory<Object>());
}

ZV_COM_CAN_UNLOAD_ENTRY
