/*
 * Joins the refusal's fields by position, so their order here must follow the struct's numbering.
 */
#include "Objects/vaccination/RefusalSaveArgs.h"

#include "Objects/shared/ArgumentText.h"

namespace zvVaccination {

QString RefusalSaveArgs::text() const
{
    return modShared::JoinArgumentPieces({refusalIen, type, immIen, dfn, eventDate, comment, provider, reason}, 8);
}

} // namespace zvVaccination
