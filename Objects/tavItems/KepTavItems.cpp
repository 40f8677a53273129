// The super-bill control library: one control class, a new object for every request.

#include "Objects/shared/SharedState.h"
#include "Objects/tavItems/tavItems.h"
#include "common/components/ItemsClassIds.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"

ZV_COM_LIBRARY_ENTRY
{
    modShared::LibraryVersion = {2, 0, 1, QStringLiteral("tav Items")};
    classes.addClass(zv::itemsids::tavItemsClass(), zv::itemsids::tavItemsProgId(), QStringLiteral("tav Items"),
                     zv::com::makeClassFactory<KepTavItems::tavItems>());
}
