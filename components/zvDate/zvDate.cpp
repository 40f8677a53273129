// The date service library: one class, a new object for every request.

#include "common/components/DateClassIds.h"
#include "components/zvDate/zvDates.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"

ZV_COM_LIBRARY_ENTRY
{
    classes.addClass(zv::dateids::zvDatesClass(), zv::dateids::zvDatesProgId(), QStringLiteral("zvDates Object"),
                     zv::com::makeClassFactory<zvDate::zvDates>(), zv::com::ClassKind::Object);
}
