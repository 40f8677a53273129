// The date entry control library: one control class, a new object for every request.

#include "Objects/tavZvDate/tavZvDat.h"
#include "common/components/DateClassIds.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"

ZV_COM_LIBRARY_ENTRY
{
    classes.addClass(zv::dateids::tavZvDatClass(), zv::dateids::tavZvDatProgId(), QStringLiteral("tav ZvDate"),
                     zv::com::makeClassFactory<KepTavZvDate::tavZvDat>());
}
