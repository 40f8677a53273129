// The context adapter library: one automation class, a new object for every request.

#include "common/components/FrameworkClassIds.h"
#include "components/JOVContextAdapter/TContextAdapter.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"

ZV_COM_LIBRARY_ENTRY
{
    classes.addClass(zv::frameworkids::contextAdapterClass(), zv::frameworkids::contextAdapterProgId(),
                     QStringLiteral("Context Adapter Object"),
                     zv::com::makeClassFactory<JOVContextAdapter::TContextAdapter>(), zv::com::ClassKind::Object);
}

ZV_COM_CAN_UNLOAD_ENTRY
