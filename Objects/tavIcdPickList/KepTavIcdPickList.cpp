// The ICD pick list control library: one control class, a new object for every request.

#include "Objects/shared/SharedState.h"
#include "Objects/tavIcdPickList/IcdPickListClassIds.h"
#include "Objects/tavIcdPickList/IcdPickListObject.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"

ZV_COM_LIBRARY_ENTRY
{
    const QStringList version = QStringLiteral(ZV_FILE_VERSION).split(QLatin1Char('.'));
    modShared::LibraryVersion = {version.value(0).toInt(), version.value(1).toInt(), version.value(3).toInt(),
                                 QStringLiteral("tav ICD Pick List")};
    classes.addClass(KepTavIcdPickList::ids::IcdPickListClass(), KepTavIcdPickList::ids::IcdPickListProgId(),
                     QStringLiteral("tav ICD Pick List"),
                     zv::com::makeClassFactory<KepTavIcdPickList::IcdPickListObject>());
}
