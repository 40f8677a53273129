#include "Objects/vaccination/VImmSaveArgs.h"

#include "Objects/shared/ArgumentText.h"

namespace zvVaccination {

QString VImmSaveArgs::text() const
{
    if (historical) {
        return modShared::JoinArgumentPieces({visitIen, QStringLiteral("1"), dfn, immIen, vimmIen, provider, locationIen,
                                              locationText, eventDate, {}, reaction, {}, doseOverride},
                                             13);
    }
    return modShared::JoinArgumentPieces({visitIen, QStringLiteral("0"), dfn, immIen, vimmIen, provider, locationIen,
                                          locationText, eventDate, lot, reaction, visDate, doseOverride, injectionSite,
                                          volume},
                                         15);
}

} // namespace zvVaccination
