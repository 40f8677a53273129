// The visit diagnosis control library: one control class, a new object for every request.

#include "Objects/shared/SharedState.h"
#include "Objects/tavVPOV/VPovClassIds.h"
#include "Objects/tavVPOV/tavVPOVObject.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"

#include <QStringList>

// Registers the library's one control class: it splits the build's version string into the numbers
// kept in modShared::LibraryVersion, then adds the class id, program id, display name and a
// factory for tavVPOVObject to the class table.
ZV_COM_LIBRARY_ENTRY
{
    const QStringList version = QStringLiteral(ZV_FILE_VERSION).split(QLatin1Char('.'));
    modShared::LibraryVersion = {version.value(0).toInt(), version.value(1).toInt(), version.value(3).toInt(),
                                 QStringLiteral("tav Visit Diagnosis")};
    classes.addClass(KepTavVPOV::ids::tavVPOVClass(), KepTavVPOV::ids::tavVPOVProgId(),
                     QStringLiteral("tav Visit Diagnosis"), zv::com::makeClassFactory<KepTavVPOV::tavVPOVObject>());
}
