#include "Objects/shared/records/VPedSaveArgs.h"

#include "Objects/shared/ArgumentText.h"

namespace modShared {

QString VPedSaveArgs::text(Length length) const
{
    return JoinArgumentPieces({vpedIen, topicIen, dfn, visitIen, provider, comprehension, trainingType, minutes, {},
                               comment, outcome, objective, eventDate, locationIen, locationText, historical},
                              length);
}

} // namespace modShared
