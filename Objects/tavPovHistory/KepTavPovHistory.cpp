// The diagnosis history control library: one control class, a new object for every request.

#include "Objects/shared/SharedState.h"
#include "Objects/tavPovHistory/PovHistoryClassIds.h"
#include "Objects/tavPovHistory/tavPovHistoryObject.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"

ZV_COM_LIBRARY_ENTRY
{
    const QStringList version = QStringLiteral(ZV_FILE_VERSION).split(QLatin1Char('.'));
    modShared::LibraryVersion = {version.value(0).toInt(), version.value(1).toInt(), version.value(3).toInt(),
                                 QStringLiteral("tav POV History")};
    classes.addClass(KepTavPovHistory::ids::tavPovHistoryClass(), KepTavPovHistory::ids::tavPovHistoryProgId(),
                     QStringLiteral("tav POV History"),
                     zv::com::makeClassFactory<KepTavPovHistory::tavPovHistoryObject>());
}
