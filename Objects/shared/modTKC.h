#pragma once

#include <QString>

namespace modShared {
class KeptContext;
}

// Actions on the data of the active visit that several components share.
namespace modTKC {

// "TAVVPRV SETVPRV" for the active visit. A failed call gives "-1" (an error reply without a
// message: the call's own error box has been shown) and sets *failed.
QString SetVisitProvider(int ProviderIEN, bool Primary, bool Force, bool *failed = nullptr);
// The same for the visit and patient a command kept.
QString SetVisitProvider(const modShared::KeptContext &Kept, int ProviderIEN, bool Primary, bool Force,
                         bool *failed = nullptr);
// Stores a diagnosis on the active visit and makes the user its primary provider. Gives the
// save reply (also when the user declines to become primary provider), an error reply, or
// "-1" when there is no active visit or a call failed (*failed then says which).
QString AddVisitPOV(const QString &IcdIEN, const QString &Narrative, const QString &Extra, bool *failed = nullptr);
// The same for the visit and patient of Kept, the command's: it stops once the host holds
// another patient or visit after one of its doors (the user is told), or once Kept's owner
// went. Stopped before the save it gives "-1"; stopped at the provider's question it gives
// the save reply. A stop is no failed call: the caller learns of it from Kept.
QString AddVisitPOV(modShared::KeptContext &Kept, const QString &IcdIEN, const QString &Narrative, const QString &Extra,
                    bool *failed = nullptr);

// Stores a service on the active visit as a new entry by the signed-on user ("TAVVCPT SET",
// twelve pieces). Gives the save reply, an error reply, or "-1" when there is no active visit
// or the call failed (*failed then says which). With Kept, the entry goes to the patient the
// command began with, on the visit its Prepare makes ready, and nothing is sent ("-1") when the
// host holds another patient after that Prepare or the command's owner went.
QString AddProcedure(const QString &CptIEN, const QString &Narrative, const QString &Quantity, const QString &Modifier1,
                     const QString &Modifier2, const QString &Primary, bool *failed = nullptr,
                     modShared::KeptContext *Kept = nullptr);

void SplitProblemId(const QString &ID, QString &Prefix, QString &Number);
int CompareProblemIds(const QString &A, const QString &B);

} // namespace modTKC
