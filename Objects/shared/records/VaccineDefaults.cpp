/*
 * Reads a vaccine's defaults from the first record of a reply and its contraindications from the
 * rest.
 */
#include "Objects/shared/records/VaccineDefaults.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/records/RecordReply.h"
#include "Objects/shared/forms/FormText.h"

namespace modShared {

std::optional<VaccineDefaults> VaccineDefaults::fromReply(const QString &Reply)
{
    if (RPCErrorCode(Reply) != 0)
        return std::nullopt;
    const QStringList records = ReplyRecords(Reply);
    if (records.isEmpty())
        return std::nullopt;
    const RecordPieces first(records.first());
    VaccineDefaults d;
    d.lotIen = first[1];
    d.volume = first[2];
    d.sheetDate = first[3];
    // Starts at 1 because record 0 holds the defaults; a reply with one record leaves the list
    // empty.
    for (qsizetype i = 1; i < records.size(); ++i)
        d.contraindications << RecordPieces(records.at(i))[2];
    return d;
}

} // namespace modShared
