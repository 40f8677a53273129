// The visit services control library: one control class, a new object for every request.

#include "Objects/shared/SharedState.h"
#include "Objects/tavVcpt/VCptClassIds.h"
#include "Objects/tavVcpt/tavVCPTObject.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"

#include <QStringList>

ZV_COM_LIBRARY_ENTRY
{
    const QStringList version = QStringLiteral(ZV_FILE_VERSION).split(QLatin1Char('.'));
    modShared::LibraryVersion = {version.value(0).toInt(), version.value(1).toInt(), version.value(3).toInt(),
                                 QStringLiteral("tav Visit CPTs")};
    classes.addClass(KepTavVCPT::ids::tavVCPTClass(), KepTavVCPT::ids::tavVCPTProgId(),
                     QStringLiteral("tav Visit CPTs"), zv::com::makeClassFactory<KepTavVCPT::tavVCPTObject>());
}
