#include "Objects/shared/records/VPovSaveArgs.h"

#include "Objects/shared/ArgumentText.h"

namespace modShared {

QString VPovSaveArgs::text(Length length) const
{
    return JoinArgumentPieces({vpovIen, visitIen, diagnosis, dfn, narrative, stage, modifier, associatedWith, visitKind,
                               injuryCause, injuryPlace, primary, injuryDate, onsetDate, lexiconCode},
                              length);
}

} // namespace modShared
