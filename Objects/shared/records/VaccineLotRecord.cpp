/*
 * Splits lot lines into records.
 */
#include "Objects/shared/records/VaccineLotRecord.h"

#include "Objects/shared/records/RecordReply.h"

namespace modShared {

VaccineLotRecord VaccineLotRecord::fromLine(QStringView Line)
{
    const RecordPieces p(Line);
    // The values fill the fields in their order of declaration, so reordering the struct would mix
    // them up.
    return {p[1], p[2], p[3]};
}

QList<VaccineLotRecord> VaccineLotRecord::fromReply(const QString &Reply)
{
    return ReadReplyRecords<VaccineLotRecord>(Reply);
}

} // namespace modShared
