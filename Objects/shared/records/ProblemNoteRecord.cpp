/*
 * Reads note lines into records and lists the two fields by which a sent note is recognised in
 * them.
 */
#include "Objects/shared/records/ProblemNoteRecord.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/records/FieldRules.h"
#include "Objects/shared/records/RecordReply.h"

namespace modShared {
namespace {

// The sent and the held side share these names; a name changed on one side alone would no longer
// pair up.
const QString noteName = QStringLiteral("the note");
const QString facilityName = QStringLiteral("the note's facility");

} // namespace

zv::HeldFields ProblemNoteRecord::heldFields() const
{
    return zv::HeldFields().set(noteName, text).set(facilityName, facility);
}

ProblemNoteRecord ProblemNoteRecord::fromLine(QStringView Line)
{
    const RecordPieces p(Line);
    ProblemNoteRecord r;
    r.facility = p[1];
    r.ien = p[2];
    r.number = p[3];
    r.text = p[4];
    r.status = p[5];
    r.fmDate = p[6];
    r.author = p[7];
    return r;
}

QList<ProblemNoteRecord> ProblemNoteRecord::fromReply(const QString &Reply)
{
    return ReadReplyRecords<ProblemNoteRecord>(Reply);
}

zv::SentFields ProblemNoteSentFields(const QString &Facility, const QString &Note)
{
    // The values are cleaned first, so a note typed with "^" or a line break is compared in the
    // form it was sent.
    return zv::SentFields()
        .add(noteName, SanitizeArgumentText(Note), SameNarrative)
        .add(facilityName, SanitizeArgumentText(Facility));
}

} // namespace modShared
