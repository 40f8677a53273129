#pragma once

#include "Objects/shared/modTKC.h"
#include "Objects/shared/records/ProblemRecord.h"

#include <QList>
#include <QString>

namespace modShared {
class KeptContext;
}

// The visit-data actions on diagnoses: removing one from a visit with the education events
// documented for it, and putting one on the patient's problem list.
namespace modTKC {

// Asks, then removes the visit diagnosis POVIEN for the command that kept Kept: Yes only when
// it is gone (the server said so, or after a lost reply the visit read again no longer holds
// it), Unclear when that could not be read (said so). Then offers to remove the visit's
// education events of the same diagnosis. After each question it stops, removing nothing
// more, once the host holds another patient or visit (the user is told) or Kept's owner went.
Took DeletePOV(modShared::KeptContext &Kept, const QString &VisitIEN, const QString &POVIEN, const QString &IcdIEN);
// Offers the visit's education events of the diagnosis IcdIEN, of the patient of Kept, for
// removal: all of them to the visit's primary provider, otherwise those the user provided. It
// stops as DeletePOV does, and names the events that stay when a removal failed (and those a
// lost reply leaves unclear).
void DeletePatientEd(modShared::KeptContext &Kept, const QString &VisitIEN, const QString &IcdIEN);
// Before a problem of the diagnosis IcdIEN (without one, of the narrative) goes on a list that
// holds Problems: when one of them is that diagnosis and active, asks "<id> - <narrative> is
// already on the problem list. Add it again?" (No the default). True to go on (none there, or
// Yes); *Asked tells whether the question was put, a door.
bool AddsProblemAgain(const QList<modShared::ProblemRecord> &Problems, const QString &IcdIEN, const QString &Narrative,
                      bool *Asked = nullptr);
// Puts the diagnosis IcdIEN on the problem list of the patient of Kept as an active problem
// ("TAVPROB SET"; an empty Onset sends the server's date as MM/dd/yyyy). The list is read
// first: an active problem of the same diagnosis goes again only when the user says so
// (AddsProblemAgain), and the list unread stores nothing. Gives the reply; "" when nothing was sent (the
// user's No, a stop, a failed read: said so), when the call failed (its box shown) or when its
// reply was lost (read back and told; then the problem found, if it was). *Stored says how it
// stands.
QString AddProblem(const modShared::KeptContext &Kept, const QString &IcdIEN, const QString &Narrative,
                   const QString &Onset, Took *Stored = nullptr);

} // namespace modTKC
