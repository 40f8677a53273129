// The exams control library: one control class, a new object for every request.

#include "Objects/shared/SharedState.h"
#include "Objects/tavExams/ExamsClassIds.h"
#include "Objects/tavExams/tavExamsObject.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"

#include <QStringList>

ZV_COM_LIBRARY_ENTRY
{
    const QStringList version = QStringLiteral(ZV_FILE_VERSION).split(QLatin1Char('.'));
    modShared::LibraryVersion = {version.value(0).toInt(), version.value(1).toInt(), version.value(3).toInt(),
                                 QStringLiteral("tav Exams")};
    classes.addClass(KepTavExams::ids::tavExamsClass(), KepTavExams::ids::tavExamsProgId(),
                     QStringLiteral("tav Exams"), zv::com::makeClassFactory<KepTavExams::tavExamsObject>());
}
