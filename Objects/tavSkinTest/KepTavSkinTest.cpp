// The skin test history library: one control class, a new object for every request.

#include "Objects/shared/SharedState.h"
#include "Objects/tavSkinTest/SkinTestClassIds.h"
#include "Objects/tavSkinTest/keptavSKObject.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"

ZV_COM_LIBRARY_ENTRY
{
    const QStringList version = QStringLiteral(ZV_FILE_VERSION).split(QLatin1Char('.'));
    modShared::LibraryVersion = {version.value(0).toInt(), version.value(1).toInt(), version.value(3).toInt(),
                                 QStringLiteral("Skin Test History")};
    classes.addClass(KepTavSkinTest::ids::keptavSKClass(), KepTavSkinTest::ids::keptavSKProgId(),
                     QStringLiteral("Skin Test History"), zv::com::makeClassFactory<KepTavSkinTest::keptavSKObject>());
}
