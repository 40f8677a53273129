#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// One line of the "TAVPROB GET" reply and how the problem grid shows it.
namespace KepTavProblem {

// The grid's columns, in their order.
enum ProblemColumn {
    colID,
    colNarrative,
    colStatus,
    colModified,
    colPriority,
    colNotes,
    colOnset,
    colEntered,
    colProvider,
    colICD,
    colICDName,
    colIen,
    colICDIen,
    colFacilityIen,
    ProblemColumnCount
};

// The record's "^" pieces, from 1.
namespace piece {
inline constexpr int ID = 1;
inline constexpr int ICD = 3;
inline constexpr int Modified = 4;
inline constexpr int Class = 5;
inline constexpr int Narrative = 6;
inline constexpr int Entered = 7;
inline constexpr int Status = 8;
inline constexpr int Onset = 9;
inline constexpr int Ien = 10;
inline constexpr int Notes = 11;
inline constexpr int ICDIen = 12;
inline constexpr int ICDName = 13;
inline constexpr int Provider = 14;
inline constexpr int FacilityIen = 15;
inline constexpr int Priority = 16;
} // namespace piece

// The entries of the filter list, by index.
enum ProblemFilter { AllProblems, ActiveOnly, InactiveOnly, PersonalHistoryOnly, FamilyHistoryOnly, ProblemFilterCount };

QStringList ProblemHeadings();
QStringList ProblemFilterEntries();
// The piece each column shows as it comes; 0 for the columns worked out below.
const std::vector<int> &ProblemColumnPieces();

// The "^" piece N (from 1) of a record; empty when it has fewer.
QStringView RecordPiece(QStringView Record, int N);

// "Active" for status "A" exactly, else "Inactive"; class "P" makes it "Personal History" and
// "F" "Family History".
QString ProblemStatusText(QStringView Status, QStringView Class);
// The provider's name parts joined by ", ", in proper case.
QString ProblemProviderText(QStringView Provider);
// The notes as the user typed them: a clinician's words are never recased ("no NSAIDs").
QString ProblemNotesText(QStringView Notes);

// Whether the filter entry shows a row of that status text (exact comparison); "Active Only"
// shows personal history too when InclPersHist is set.
bool ProblemFilterShows(int Filter, QStringView Status, bool InclPersHist);
// The entry form's status option (1 to 4) for a status text; 0 for none.
int ProblemStatusOption(QStringView Status);

} // namespace KepTavProblem
