#pragma once

#include "common/session/SentFields.h"

#include <QString>

namespace modShared {

// The fields of a problem by the names the user knows them by, as the save sends them
// (ProblemSetArgs::sentFields) and as a record read back shows them (ProblemRecord::heldFields).
namespace problemField {
inline const QString Diagnosis = QStringLiteral("the diagnosis");          // by its ICD entry
inline const QString DiagnosisCode = QStringLiteral("the diagnosis code"); // by its code
inline const QString Narrative = QStringLiteral("the narrative");
inline const QString Facility = QStringLiteral("the facility");
inline const QString Onset = QStringLiteral("the onset date");
inline const QString History = QStringLiteral("personal or family history");
inline const QString Status = QStringLiteral("the status");
inline const QString Number = QStringLiteral("the problem ID");
inline const QString Priority = QStringLiteral("the priority");
} // namespace problemField

// The argument of "TAVPROB SET": one problem of the patient's list.
struct ProblemSetArgs
{
    // A diagnosis put on the list from a visit sends the first nine pieces.
    enum Length { Shortcut = 9, Full = 10 };

    QString icd;        // 1: the ICD entry (icdIsEntry), a code, or ".9999" (uncoded)
    bool icdIsEntry = true;
    QString narrative;  // 2
    QString facility;   // 3
    QString onset;      // 4: "" leaves it as it is, "@" removes it
    QString history;    // 5: "P" personal, "F" family history, "" neither
    QString status;     // 6: "A" or "I"
    QString dfn;        // 7
    QString problemIen; // 8: empty for a new problem
    QString number;     // 9: the ID number; "" leaves it as it is (or the server's next)
    QString priority;   // 10: "" leaves it as it is, "@" removes it

    // The pieces joined by "^", none of them carrying "^", CR or LF of its own.
    QString text(Length length = Full) const;
    // What the first Length pieces tell the server, in the form a record read back shows it:
    // every piece but the keys (patient, problem: how the record is found) and those left
    // empty to keep what is there; "@" is no onset or priority.
    zv::SentFields sentFields(Length length = Full) const;
};

} // namespace modShared
