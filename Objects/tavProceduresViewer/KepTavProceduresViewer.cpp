// The historical services control library: one control class, a new object for every request.

#include "Objects/shared/SharedState.h"
#include "Objects/tavProceduresViewer/ProcViewClassIds.h"
#include "Objects/tavProceduresViewer/tavProcViewObject.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"

#include <QStringList>

ZV_COM_LIBRARY_ENTRY
{
    const QStringList version = QStringLiteral(ZV_FILE_VERSION).split(QLatin1Char('.'));
    modShared::LibraryVersion = {version.value(0).toInt(), version.value(1).toInt(), version.value(3).toInt(),
                                 QStringLiteral("tav Historical Procedures")};
    classes.addClass(KepTavProceduresViewer::ids::tavProcViewClass(), KepTavProceduresViewer::ids::tavProcViewProgId(),
                     QStringLiteral("tav Historical Procedures"),
                     zv::com::makeClassFactory<KepTavProceduresViewer::tavProcViewObject>());
}
