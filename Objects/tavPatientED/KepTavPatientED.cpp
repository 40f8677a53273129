// The patient education control library: one control class, a new object for every request.

#include "Objects/shared/SharedState.h"
#include "Objects/tavPatientED/PatEdClassIds.h"
#include "Objects/tavPatientED/tavPatEdObject.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"

ZV_COM_LIBRARY_ENTRY
{
    const QStringList version = QStringLiteral(ZV_FILE_VERSION).split(QLatin1Char('.'));
    modShared::LibraryVersion = {version.value(0).toInt(), version.value(1).toInt(), version.value(3).toInt(),
                                 QStringLiteral("tav Patient Education")};
    classes.addClass(KepTavPatientED::ids::tavPatEdClass(), KepTavPatientED::ids::tavPatEdProgId(),
                     QStringLiteral("tav Patient Education"), zv::com::makeClassFactory<KepTavPatientED::tavPatEdObject>());
}
