// The immunization record control library: one control class, a new object for every request.

#include "Objects/shared/SharedState.h"
#include "Objects/tavImmunization/ImmClassIds.h"
#include "Objects/tavImmunization/tavImmObject.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"

ZV_COM_LIBRARY_ENTRY
{
    const QStringList version = QStringLiteral(ZV_FILE_VERSION).split(QLatin1Char('.'));
    modShared::LibraryVersion = {version.value(0).toInt(), version.value(1).toInt(), version.value(3).toInt(),
                                 QStringLiteral("tav Immunization")};
    classes.addClass(KepTavImmunization::ids::tavImmClass(), KepTavImmunization::ids::tavImmProgId(),
                     QStringLiteral("tav Immunization"), zv::com::makeClassFactory<KepTavImmunization::tavImmObject>());
}
