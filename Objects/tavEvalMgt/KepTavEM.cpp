// The E&M control library: one control class, a new object for every request.

#include "Objects/shared/SharedState.h"
#include "Objects/tavEvalMgt/EMClassIds.h"
#include "Objects/tavEvalMgt/tavEMCtrlObject.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"

ZV_COM_LIBRARY_ENTRY
{
    const QStringList version = QStringLiteral(ZV_FILE_VERSION).split(QLatin1Char('.'));
    modShared::LibraryVersion = {version.value(0).toInt(), version.value(1).toInt(), version.value(3).toInt(),
                                 QStringLiteral("tav Evaluation and Management")};
    classes.addClass(KepTavEM::ids::tavEMCtrlClass(), KepTavEM::ids::tavEMCtrlProgId(),
                     QStringLiteral("tav Evaluation and Management"), zv::com::makeClassFactory<KepTavEM::tavEMCtrlObject>());
}
