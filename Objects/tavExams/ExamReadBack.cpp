/*
 * Tells whether an exam or a refusal sent to the server is in the patient's list, by reading the
 * list again and comparing fields. SentExam::sentFields labels what was sent and HeldExam labels
 * what a list line holds, with the same words on both sides, so a label changed in one must change
 * in the other. ReadBackExam picks the lines that could be the sent record and hands their fields
 * over for comparison; ReadBackExamKey looks for a record by its key alone.
 */
#include "Objects/tavExams/ExamReadBack.h"

#include "Objects/shared/forms/entry/RefusalFields.h"
#include "Objects/shared/records/RefusalRecord.h"
#include "Objects/tavExams/ExamRecord.h"
#include "Objects/vaccination/EventDate.h"
#include "common/mstrings/ArgumentText.h"

#include <optional>

namespace KepTavExams {

namespace {

using modShared::ReadBack;

// The comment as it goes ("^" out, line breaks as blanks; none is "@") and as it is listed,
// spacing and letter case aside.
bool sameComment(const QString &Sent, const QString &Held)
{
    // A sent "@" becomes empty text and so matches a line whose comment is blank.
    const QString sent = Sent == QLatin1String("@") ? QString() : zv::SanitizeArgumentText(Sent);
    return zv::SameText(sent.simplified(), Held.simplified());
}

// A date as sent (FileMan) and as the list shows it (a date text, a time after a blank aside):
// the same day, month or year, a month never taken for a day in it.
bool sameEventDate(const QString &Sent, const QString &Held)
{
    // Both sides are cut to the day: a sent 3240305.1030 becomes 3240305, and a listed date
    // matches when its date part converts to that same number. A listed date that converts to
    // nothing never matches, even against an empty sent date.
    const QString held = zvVaccination::EventDateToFMDate(Held.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('@'), 0, 0));
    return !held.isEmpty() && held == Sent.section(QLatin1Char('.'), 0, 0).trimmed();
}

} // namespace

zv::SentFields SentExam::sentFields() const
{
    if (refusal)
        return modShared::RefusalSentFields(refusalArgs);
    zv::SentFields sent;
    sent.add(QStringLiteral("the exam"), exam, modShared::SameEntry)
        .add(QStringLiteral("the result"), result)
        .add(QStringLiteral("the comment"), comment, sameComment);
    // Without a provider sent, the field is left out, so whatever provider the list shows cannot
    // make the comparison fail.
    if (!provider.isEmpty())
        sent.add(QStringLiteral("the provider"), provider, modShared::SameEntry);
    // An exam that is not historical is tied to its visit, so date and location are not compared.
    if (!historical) {
        sent.add(QStringLiteral("the visit"), visit, modShared::SameEntry);
        return sent;
    }
    sent.add(QStringLiteral("the date"), date, sameEventDate);
    // A location entry takes precedence over a typed place; only one of the two is compared.
    if (!location.isEmpty())
        sent.add(QStringLiteral("the location"), location, modShared::SameEntry);
    else
        sent.add(QStringLiteral("the place"), place);
    return sent;
}

zv::HeldFields HeldExam(const QString &Line)
{
    const ExamRecord r = ExamRecord::fromLine(Line);
    if (r.kind == ExamRecord::Refusal)
        return modShared::RefusalHeldFields(modShared::RefusalRecord::fromLine(Line));
    using enum ExamRecord::Column;
    zv::HeldFields held;
    held.set(QStringLiteral("the exam"), r.columns[ColExamIen])
        .set(QStringLiteral("the result"), r.columns[ColResult])
        .set(QStringLiteral("the comment"), r.columns[ColComment])
        .set(QStringLiteral("the provider"), r.columns[ColPrvIen])
        .set(QStringLiteral("the visit"), r.columns[ColVisitIen])
        .set(QStringLiteral("the date"), r.columns[ColVisitDate])
        .set(QStringLiteral("the location"), r.columns[ColLocIen]);
    // The place shows only where no location is named.
    if (r.columns[ColLocIen].trimmed().isEmpty())
        held.set(QStringLiteral("the place"), r.columns[ColLocation]);
    return held;
}

modShared::SentReadBack ReadBackExam(int Dfn, const SentExam &Sent)
{
    const ExamRecord::Kind kind = Sent.refusal ? ExamRecord::Refusal : ExamRecord::Exam;
    return modShared::ReadBackSent(QStringLiteral("TAVVEXAM GET"), QString::number(Dfn), Sent.sentFields(),
                                   [&](const QString &Line) -> std::optional<zv::HeldFields> {
                                       const ExamRecord r = ExamRecord::fromLine(Line);
                                       if (r.kind != kind)
                                           return std::nullopt;
                                       // Category "E" marks a line as historical.
                                       const bool historical = r.columns[ExamRecord::ColVCat] == QLatin1String("E");
                                       // With an entry number, only that entry qualifies. Without
                                       // one, the record must be new: if known holds the keys of A
                                       // and B and the list shows A, B and C, only C is
                                       // considered. A new exam must also agree on being
                                       // historical or not, a test refusals skip.
                                       const bool candidate = !Sent.entry.isEmpty()
                                           ? modShared::SameEntry(Sent.entry, r.columns[ExamRecord::ColVExamIen])
                                           : !Sent.known.contains(r.key()) && (Sent.refusal || historical == Sent.historical);
                                       if (!candidate)
                                           return std::nullopt;
                                       return HeldExam(Line);
                                   });
}

ReadBack ReadBackExamKey(int Dfn, const QString &Key)
{
    // Kind is not checked, so exams and refusals are both matched.
    return modShared::ReadBackRecords(QStringLiteral("TAVVEXAM GET"), QString::number(Dfn),
                                      [&](const QString &line) { return ExamRecord::fromLine(line).key() == Key; });
}

} // namespace KepTavExams
