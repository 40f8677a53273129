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
    const QString flag = historical ? QStringLiteral("1") : QString();
    return JoinArgumentPieces({visitIen, cptIen, dfn, visitDate, quantity, diagnosis, modifier1, provider, principal,
                               visitEntry, narrative, modifier2, locationIen, outsideLocation, flag, flag, noDuplicates},
                              length);
}

} // namespace modShared
