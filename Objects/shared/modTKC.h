#pragma once

#include <QString>

namespace modShared {
class KeptContext;
}

// Actions on the data of the active visit that several components share.
namespace modTKC {

// How a step that stores or deletes stands once it ended: done (the server's reply, or a lost
// reply whose read-back found it done), not done (refused, never sent, or a lost reply whose
// read-back found nothing done), or unclear (a lost reply the read-back could not settle: the
// user was told, the list is to be read again, and nothing is sent twice).
enum class Took { No, Yes, Unclear };

// "TAVVPRV SETVPRV" for the visit and patient the command kept. A failed call gives "-1" (an
// error reply without a message: the call's own box has been shown) and sets *failed. A lost
// reply is read back (the visit's primary provider): found, it gives "1"; otherwise it is said
// so and counts as failed, *Provider telling whether it is unclear. Sending it again is safe:
// a provider already primary stays so.
QString SetVisitProvider(const modShared::KeptContext &Kept, int ProviderIEN, bool Primary, bool Force,
                         bool *failed = nullptr, Took *Provider = nullptr);

// Makes the user the primary provider of the visit of Kept, whose diagnosis is stored: asks
// first when the visit has another (error 1098), and says what stands when a call fails or is
// refused. True when the user is its primary provider, or chose to keep the one it has
// (*Declined then true).
bool MakeUserPrimary(modShared::KeptContext &Kept, bool *Declined = nullptr);
// The name of MakeUserPrimary's step in the words of a command.
QString PrimaryProviderStep();

// What AddVisitPOV does with a diagnosis whose code the visit holds already: add it, or ask
// first ("... is already a diagnosis of this visit. Add it again?", No the default).
enum class SameCode { Adds, AsksFirst };

// Stores a diagnosis on the visit and patient of Kept, the command's, on the visit its
// Prepare makes ready, and makes the user the visit's primary provider. It stops once the host
// holds another patient or visit after one of its doors (the user is told), or once Kept's
// owner went. Gives the save reply once the diagnosis is stored, whatever the provider step
// did (a provider step that failed or was refused is told with what stands); the save's error
// reply; "-1" when nothing was stored for want of a visit (said so), a failed call (*failed
// then set, its box shown), a lost reply (read back and told: *failed set unless the diagnosis
// was found, whose entry it then gives) or a stop; "" when the user chose not to add a code
// again. *Stored says whether the diagnosis went to the visit. A stop is no failed call: the
// caller learns of it from Kept.
QString AddVisitPOV(modShared::KeptContext &Kept, const QString &IcdIEN, const QString &Narrative, const QString &Extra,
                    bool *failed = nullptr, SameCode Same = SameCode::Adds, Took *Stored = nullptr);

// Stores a service as a new entry by the signed-on user ("TAVVCPT SET", twelve pieces) for
// the patient of Kept, the command's, on the visit its Prepare makes ready. Gives the save
// reply, an error reply, or "-1" when there is no active visit, the call failed (*failed then
// set) or nothing was sent because the host holds another patient after that Prepare or the
// command's owner went. *Sent says whether the save went out (the user has been told why not).
// A call whose reply was lost sets *unknown too and shows no box: the caller reads the visit's
// services again before it says or sends anything more.
QString AddProcedure(modShared::KeptContext &Kept, const QString &CptIEN, const QString &Narrative,
                     const QString &Quantity, const QString &Modifier1, const QString &Modifier2,
                     const QString &Primary, bool *failed = nullptr, bool *unknown = nullptr, bool *Sent = nullptr);

void SplitProblemId(const QString &ID, QString &Prefix, QString &Number);
int CompareProblemIds(const QString &A, const QString &B);

} // namespace modTKC
