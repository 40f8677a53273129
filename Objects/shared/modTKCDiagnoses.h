#pragma once

#include <QString>

namespace modShared {
class KeptContext;
}

// The visit-data actions on diagnoses: removing one from a visit with the education events
// documented for it, and putting one on the patient's problem list.
namespace modTKC {

// Asks, then removes the visit diagnosis POVIEN for the command that kept Kept; true only when
// the server removed it. Then offers to remove the visit's education events of the same
// diagnosis. After each question it stops, removing nothing more, once the host holds another
// patient or visit (the user is told) or Kept's owner went.
bool DeletePOV(modShared::KeptContext &Kept, const QString &VisitIEN, const QString &POVIEN, const QString &IcdIEN);
// Offers the visit's education events of the diagnosis IcdIEN, of the patient of Kept, for
// removal: all of them to the visit's primary provider, otherwise those the user provided. It
// stops as DeletePOV does, and names the events that stay when a removal failed.
void DeletePatientEd(modShared::KeptContext &Kept, const QString &VisitIEN, const QString &IcdIEN);
// "TAVPROB SET" for an active problem of the patient of Kept; an empty Onset sends the
// server's date as MM/dd/yyyy. Gives the reply, "" when the call failed.
QString AddProblem(const modShared::KeptContext &Kept, const QString &IcdIEN, const QString &Narrative,
                   const QString &Onset);

} // namespace modTKC
