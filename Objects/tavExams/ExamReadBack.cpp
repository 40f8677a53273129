#include "Objects/tavExams/ExamReadBack.h"

#include "Objects/shared/SharedText.h"
#include "Objects/tavExams/ExamRecord.h"
#include "Objects/vaccination/EventDate.h"
#include "common/mstrings/ArgumentText.h"

#include <functional>

namespace KepTavExams {

namespace {

using modShared::ReadBack;

ReadBack readBack(int Dfn, const std::function<bool(const ExamRecord &)> &Matches)
{
    return modShared::ReadBackRecords(QStringLiteral("TAVVEXAM GET"), QString::number(Dfn),
                                      [&](const QString &line) { return Matches(ExamRecord::fromLine(line)); });
}

// The comment as it goes ("^" out, line breaks as blanks; none is "@") and as it is listed,
// spacing and letter case aside.
bool sameComment(const QString &Listed, const QString &Sent)
{
    const QString sent = Sent == QLatin1String("@") ? QString() : zv::SanitizeArgumentText(Sent);
    return modShared::EqualsNoCase(Listed.simplified(), sent.simplified());
}

} // namespace

bool HoldsSentExam(const ExamRecord &Record, const SentExam &Sent)
{
    using enum ExamRecord::Column;
    if (Record.kind != (Sent.refusal ? ExamRecord::Refusal : ExamRecord::Exam))
        return false;
    const bool sameResult = modShared::EqualsNoCase(Record.columns[ColResult].trimmed(), Sent.result.trimmed());
    if (!Sent.entry.isEmpty())
        return Record.columns[ColVExamIen].trimmed() == Sent.entry && sameResult && sameComment(Record.columns[ColComment], Sent.comment);
    if (Record.columns[ColExamIen] != Sent.exam || Sent.known.contains(Record.key()))
        return false;
    if (Sent.refusal)
        return sameResult;
    const bool historical = Record.columns[ColVCat] == QLatin1String("E");
    if (Sent.historical)
        return historical && zvVaccination::EventDateWithin(Record.columns[ColVisitDate], Sent.date);
    return !historical && Record.columns[ColVisitIen] == Sent.visit;
}

ReadBack ReadBackExam(int Dfn, const SentExam &Sent)
{
    return readBack(Dfn, [&](const ExamRecord &r) { return HoldsSentExam(r, Sent); });
}

ReadBack ReadBackExamKey(int Dfn, const QString &Key)
{
    return readBack(Dfn, [&](const ExamRecord &r) { return r.key() == Key; });
}

} // namespace KepTavExams
