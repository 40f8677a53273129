/*
 * Turns one visit diagnosis into the text of its save and, separately, into named values that can
 * be compared with the record read back. Both go by the same Length, so a short save claims no
 * dates.
 */
#include "Objects/shared/records/VPovSaveArgs.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/records/FieldRules.h"

namespace modShared {
namespace {

// A lone "@", even with spaces around it, becomes an empty value.
QString dateSent(const QString &Piece)
{
    return Piece.trimmed() == QLatin1String("@") ? QString() : SanitizeArgumentText(Piece);
}

} // namespace

QString VPovSaveArgs::text(Length length) const
{
    // The position in this list is the piece number, so 15 entries match Full.
    return JoinArgumentPieces({vpovIen, visitIen, diagnosis, dfn, narrative, stage, modifier, associatedWith, visitKind,
                               injuryCause, injuryPlace, primary, injuryDate, onsetDate, lexiconCode},
                              length);
}

zv::SentFields VPovSaveArgs::sentFields(Length length) const
{
    using namespace vpovField;
    const auto clean = [](const QString &Piece) { return SanitizeArgumentText(Piece); };
    zv::SentFields sent;
    // The leading "`" decides the name: "`123" goes under Diagnosis, ".9999" under DiagnosisCode.
    if (diagnosis.startsWith(QLatin1Char('`')))
        sent.add(Diagnosis, clean(diagnosis));
    else
        sent.add(DiagnosisCode, clean(diagnosis));
    sent.add(Narrative, clean(narrative), SameNarrative)
        .add(Stage, clean(stage))
        .add(Modifier, clean(modifier))
        .add(Association, associatedWith.trimmed() == QLatin1String("0") ? QString() : clean(associatedWith))
        .add(VisitKind, clean(visitKind))
        .add(InjuryCause, clean(injuryCause))
        .add(InjuryPlace, clean(injuryPlace))
        .add(Priority, primary.trimmed().isEmpty() ? QStringLiteral("S") : clean(primary));
    // Both dates lie beyond piece 12, where Basic ends.
    if (length >= Full)
        sent.add(InjuryDate, dateSent(injuryDate), SameEntryDate).add(OnsetDate, dateSent(onsetDate), SameEntryDate);
    return sent;
}

} // namespace modShared
