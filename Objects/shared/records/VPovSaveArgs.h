#pragma once

#include <QString>

namespace modShared {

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
};

} // namespace modShared
