/*
 * Builds the argument of a problem save, and the field list by which that save is later recognised
 * in a record.
 */
#include "Objects/shared/records/ProblemSetArgs.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/records/FieldRules.h"

namespace modShared {
namespace {

// A lone "@" asks for removal, and the record then shows nothing, so the expected value is empty.
QString removedOr(const QString &Piece)
{
    return Piece.trimmed() == QLatin1String("@") ? QString() : SanitizeArgumentText(Piece);
}

} // namespace

QString ProblemSetArgs::text(Length length) const
{
    // The order here is the order of the argument; Shortcut stops after number and leaves priority
    // out.
    return JoinArgumentPieces({icd, narrative, facility, onset, history, status, dfn, problemIen, number, priority}, length);
}

zv::SentFields ProblemSetArgs::sentFields(Length length) const
{
    using namespace problemField;
    const auto clean = [](const QString &Piece) { return SanitizeArgumentText(Piece); };
    zv::SentFields sent;
    sent.add(icdIsEntry ? Diagnosis : DiagnosisCode, clean(icd))
        .add(Narrative, clean(narrative), SameNarrative)
        .add(Facility, clean(facility));
    // An empty onset is not compared, since the server keeps or chooses the date.
    if (!onset.isEmpty())
        sent.add(Onset, removedOr(onset), SameEntryDate);
    sent.add(History, clean(history)).add(Status, clean(status));
    if (!number.trimmed().isEmpty())
        sent.add(Number, clean(number), zv::SameNumber);
    if (length >= Full && !priority.isEmpty())
        sent.add(Priority, removedOr(priority));
    return sent;
}

} // namespace modShared
