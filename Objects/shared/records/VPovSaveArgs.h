#pragma once

#include "common/session/SentFields.h"

#include <QString>

namespace modShared {

// The fields of a visit diagnosis by the names the user knows them by, as the save sends them
// (VPovSaveArgs::sentFields) and as a record read back shows them (VPovRecord::heldFields).
namespace vpovField {
inline const QString Diagnosis = QStringLiteral("the diagnosis");      // by its ICD entry ("`" and the entry)
inline const QString DiagnosisCode = QStringLiteral("the diagnosis code"); // by its code
inline const QString Narrative = QStringLiteral("the narrative");
inline const QString Stage = QStringLiteral("the stage");
inline const QString Modifier = QStringLiteral("the modifier");
inline const QString Association = QStringLiteral("what the injury is associated with");
inline const QString VisitKind = QStringLiteral("first visit or re-visit");
inline const QString InjuryCause = QStringLiteral("the injury cause");
inline const QString InjuryPlace = QStringLiteral("the place of injury");
inline const QString Priority = QStringLiteral("primary or secondary");
inline const QString InjuryDate = QStringLiteral("the injury date");
inline const QString OnsetDate = QStringLiteral("the onset date");
} // namespace vpovField

// The argument of "TAVVPOV SET": one visit diagnosis.
struct VPovSaveArgs
{
    // Basic ends after the primary/secondary piece (associated and extra diagnoses).
    enum Length { Basic = 12, Full = 15 };

    QString vpovIen;        // 1: the diagnosis being changed; empty adds one
    QString visitIen;       // 2
    QString diagnosis;      // 3: "`" + ICD entry, an ICD code, or ".9999" (uncoded)
    QString dfn;            // 4
    QString narrative;      // 5
    QString stage;          // 6
    QString modifier;       // 7: modifier code letter
    QString associatedWith; // 8
    QString visitKind;      // 9: "1" first visit, "2" re-visit
    QString injuryCause;    // 10: ICD entry
    QString injuryPlace;    // 11: code letter
    QString primary;        // 12: "P" or "S"
    QString injuryDate;     // 13: "@" deletes it
    QString onsetDate;      // 14: "@" deletes it
    QString lexiconCode;    // 15

    // The pieces joined by "^", none of them carrying "^", CR or LF of its own.
    QString text(Length length = Full) const;
    // What the first Length pieces tell the server, in the form a record read back shows it:
    // every piece but the keys (entry, visit, patient: how the record is found) and piece 15
    // (the lookup's term or the host's value, which names nothing the user enters and no list
    // shows; the diagnosis it goes with is compared). "@" and an empty date are no date, "0"
    // is no association, an empty priority is secondary.
    zv::SentFields sentFields(Length length = Full) const;
};

} // namespace modShared
