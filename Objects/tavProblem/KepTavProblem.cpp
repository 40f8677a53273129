// The problem list control library: one control class, a new object for every request.

#include "Objects/shared/SharedState.h"
#include "Objects/tavProblem/ProblemClassIds.h"
#include "Objects/tavProblem/tavProblemControl.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"

#include <QStringList>

ZV_COM_LIBRARY_ENTRY
{
    const QStringList version = QStringLiteral(ZV_FILE_VERSION).split(QLatin1Char('.'));
    modShared::LibraryVersion = {version.value(0).toInt(), version.value(1).toInt(), version.value(version.size() > 3 ? 3 : 2).toInt(),
                                 KepTavProblem::tavProblemDescription()};
    classes.addClass(KepTavProblem::tavProblemClass(), KepTavProblem::tavProblemProgId(),
                     KepTavProblem::tavProblemDescription(),
                     zv::com::makeClassFactory<KepTavProblem::tavProblemControl>());
}
