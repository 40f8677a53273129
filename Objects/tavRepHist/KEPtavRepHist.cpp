// The personal health control library: one control class, a new object for every request.

#include "Objects/shared/SharedState.h"
#include "Objects/tavRepHist/RepHistClassIds.h"
#include "Objects/tavRepHist/keptavRepHistObject.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"

#include <QStringList>

ZV_COM_LIBRARY_ENTRY
{
    const QStringList version = QStringLiteral(ZV_FILE_VERSION).split(QLatin1Char('.'));
    modShared::LibraryVersion = {version.value(0).toInt(), version.value(1).toInt(),
                                 version.value(version.size() > 3 ? 3 : 2).toInt(), KEPtavRepHist::ids::description()};
    classes.addClass(KEPtavRepHist::ids::keptavRepHistCtrlClass(), KEPtavRepHist::ids::keptavRepHistCtrlProgId(),
                     KEPtavRepHist::ids::description(), zv::com::makeClassFactory<KEPtavRepHist::keptavRepHistObject>());
}
