/*
 * Reads problem lines into records and gives their fields under the problemField names, so that
 * they can be compared with ProblemSetArgs::sentFields.
 */
#include "Objects/shared/records/ProblemRecord.h"

#include "Objects/shared/records/ProblemSetArgs.h"
#include "Objects/shared/records/RecordReply.h"

namespace modShared {

zv::HeldFields ProblemRecord::heldFields() const
{
    using namespace problemField;
    zv::HeldFields held;
    // The diagnosis and its code are set only when filled, so an empty piece does not count as a
    // held value that differs.
    if (!icdIen.trimmed().isEmpty())
        held.set(Diagnosis, icdIen);
    if (!icd.trimmed().isEmpty())
        held.set(DiagnosisCode, icd);
    // "<prefix>-<number>", or the number alone.
    const QString shownNumber = id.contains(QLatin1Char('-')) ? id.section(QLatin1Char('-'), 1) : id;
    // The ID loses what stands before its first hyphen: "AB-12" is held as "12". Onset and
    // priority are set even when empty, which is how a removed one shows.
    held.set(Narrative, narrative)
        .set(Facility, facilityIen)
        .set(Onset, onset)
        .set(History, historyClass)
        .set(Status, status)
        .set(Number, shownNumber)
        .set(Priority, priority);
    return held;
}

ProblemRecord ProblemRecord::fromLine(QStringView Line)
{
    const RecordPieces p(Line);
    ProblemRecord r;
    r.id = p[1];
    // Piece 2 is passed over, so the ICD code is piece 3.
    r.icd = p[3];
    r.modified = p[4];
    r.historyClass = p[5];
    r.narrative = p[6];
    r.entered = p[7];
    r.status = p[8];
    r.onset = p[9];
    r.ien = p[10];
    r.notes = p[11];
    r.icdIen = p[12];
    r.icdName = p[13];
    r.provider = p[14];
    r.facilityIen = p[15];
    r.priority = p[16];
    return r;
}

QList<ProblemRecord> ProblemRecord::fromReply(const QString &Reply)
{
    return ReadReplyRecords<ProblemRecord>(Reply);
}

} // namespace modShared
