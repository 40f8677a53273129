#pragma once

#include <QString>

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

} // namespace modShared
