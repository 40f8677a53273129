#pragma once

#include <QPointer>
#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;

namespace modShared {

class frmLookupPov;

// How the diagnosis lookup searches: through the lexicon, by ICD code, or as the user's
// parameter "PovLookup-Opt" says ("1": by code).
enum class DiagnosisSearch { Lexicon, IcdCode, AsUserChose };
// Which injury (E) codes it returns: none, diagnoses and injury codes, or injury causes only.
enum class InjuryCodes { Refused, Offered, Only };

// Sets a fresh diagnosis lookup up to search Text for a diagnosis valid on Date
// (MM/DD/YYYY): its grid down to the header row, no automatic return of a single match,
// nothing chosen yet. The caller then runs its query and shows it when that chose nothing.
void prepareDiagnosisLookup(frmLookupPov &Lookup, const QString &Text, const QString &Date, DiagnosisSearch Search,
                            InjuryCodes Injury);
// Runs the prepared lookup's query and, when that chose nothing, shows the lookup. False when
// the lookup went away meanwhile (its form closed behind a question): nothing may touch it then.
bool runDiagnosisLookup(QPointer<frmLookupPov> &Lookup);
// The diagnosis box "txtIcd" of an entry form and its "..." button "cmdIcd".
void newDiagnosisBox(QWidget *Parent, QLineEdit *&Box, QPushButton *&Button);

} // namespace modShared
