// The health factors control library: one control class, a new object for every request.

#include "Objects/shared/SharedState.h"
#include "Objects/tavHealthFactors/HealthFactorClassIds.h"
#include "Objects/tavHealthFactors/tavHFObject.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"

#include <QStringList>

ZV_COM_LIBRARY_ENTRY
{
    const QStringList version = QStringLiteral(ZV_FILE_VERSION).split(QLatin1Char('.'));
    modShared::LibraryVersion = {version.value(0).toInt(), version.value(1).toInt(), version.value(3).toInt(),
                                 QStringLiteral("tav Health Factors")};
    classes.addClass(KepTavHealthFactors::ids::tavHFClass(), KepTavHealthFactors::ids::tavHFProgId(),
                     QStringLiteral("tav Health Factors"), zv::com::makeClassFactory<KepTavHealthFactors::tavHFObject>());
}
