#pragma once

#include "Objects/shared/records/ProblemSetArgs.h"

#include <QString>

// The arguments that store a problem ("TAVPROB SET") and one of its notes ("TAVPRBN SET").
namespace KepTavProblem {

// What the entry form holds when it saves.
struct ProblemSaveFields
{
    QString icdTag;      // the ICD box's tag: the ICD entry number once one is known
    QString icdText;     // the ICD box's text
    QString narrative;
    QString facilityIEN; // the user's facility
    QString onset;       // the date box's value; empty: no onset
    bool keepOnset = false; // no date box to read: leave the stored onset alone
    int status = 1;      // 1 Active Problem, 2 Inactive Problem, 3 Personal History, 4 Family History
    QString dfn;
    QString problemIEN;  // empty for a new problem
    QString number;      // the ID number to send; empty when the ID check said not to
    QString priority;    // "" never set, " " no priority, else the digit
};

// Ten "^" pieces: ICD ("`" entry number, the code before " - ", or ".9999" uncoded), narrative,
// facility, onset ("@" removes it), "P"/"F" history class, "A"/"I", DFN, problem IEN, ID
// number, priority ("@" removes it). Texts lose any "^", CR or LF.
QString ProblemSaveArgs(const ProblemSaveFields &Fields);
// The same pieces as the shared argument struct, whose field list a read-back compares.
modShared::ProblemSetArgs ProblemSetArgsOf(const ProblemSaveFields &Fields);
// Five pieces: problem IEN, "", facility, "", the note (without "^", CR or LF).
QString ProblemNoteSaveArgs(const QString &ProblemIEN, const QString &FacilityIEN, const QString &Note);

} // namespace KepTavProblem
