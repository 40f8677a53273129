#include "Objects/shared/records/VPrcSaveArgs.h"

#include "Objects/shared/ArgumentText.h"

namespace modShared {

QString VPrcSaveArgs::text(Length length) const
{
    return JoinArgumentPieces({visitEntry, procedureIen, visitIen, dfn, {}, diagnosis, principal, narrative, infection,
                               operatingProvider, anesthesiologist, anesthesiaTime},
                              length);
}

} // namespace modShared
