#include "Objects/vaccination/RefusalSaveArgs.h"

#include "Objects/shared/ArgumentText.h"

namespace zvVaccination {

QString RefusalSaveArgs::text() const
{
    return modShared::JoinArgumentPieces({refusalIen, QStringLiteral("IMMUNIZATION"), immIen, dfn, eventDate, {}, provider,
                                          QStringLiteral("R")},
                                         8);
}

} // namespace zvVaccination
