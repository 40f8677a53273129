/*
 * Gives the four reactions with a reason code of their own that code (entry 6 gives 3) and any
 * other number OtherReason.
 */
#include "Objects/vaccination/Contraindication.h"

namespace zvVaccination {

int ContraindicationReason(int ReactionEntry)
{
    switch (ReactionEntry) {
    case 6:
        return 3;
    case 7:
        return 5;
    case 9:
        return 4;
    case 12:
        return 1;
    default:
        return OtherReason;
    }
}

} // namespace zvVaccination
