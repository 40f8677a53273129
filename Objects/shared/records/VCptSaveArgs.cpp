#include "Objects/shared/records/VCptSaveArgs.h"

#include "Objects/shared/ArgumentText.h"

namespace modShared {

void VCptSaveArgs::setModifiers(const QString &First, const QString &Second)
{
    if (First.isEmpty() && !Second.isEmpty()) {
        modifier1 = Second;
        modifier2.clear();
    } else {
        modifier1 = First;
        modifier2 = Second;
    }
}

QString VCptSaveArgs::text(Length length) const
{
    return JoinArgumentPieces({visitIen, cptIen, dfn, {}, quantity, diagnosis, modifier1, provider, principal, visitEntry,
                               narrative, modifier2, {}, {}, {}, {}, noDuplicates},
                              length);
}

} // namespace modShared
