/*
 * Reads a reply into records: fromReply leaves the splitting at CR LF to ReadReplyRecords, which
 * calls fromLine for each line.
 */
#include "Objects/shared/records/RecentPovRecord.h"

#include "Objects/shared/records/RecordReply.h"

namespace modShared {

RecentPovRecord RecentPovRecord::fromLine(QStringView Line)
{
    const RecordPieces p(Line);
    RecentPovRecord r;
    r.visitDate = p[1];
    // Indexes are the server's piece positions, counted from 1; 2 and 10 are not read, so the gaps
    // must stay.
    r.facility = p[3];
    r.icdCode = p[4];
    r.icdName = p[5];
    r.narrative = p[6];
    r.povIen = p[7];
    r.visitIen = p[8];
    r.icdIen = p[9];
    r.onsetDate = p[11];
    return r;
}

QList<RecentPovRecord> RecentPovRecord::fromReply(const QString &Reply)
{
    return ReadReplyRecords<RecentPovRecord>(Reply);
}

} // namespace modShared
