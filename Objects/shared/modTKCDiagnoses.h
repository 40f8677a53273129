#pragma once

#include <QString>

// The visit-data actions on diagnoses: removing one from a visit with the education events
// documented for it, and putting one on the patient's problem list.
namespace modTKC {

// Asks, then removes the visit diagnosis POVIEN; true only when the server removed it. Then
// offers to remove the visit's education events of the same diagnosis.
bool DeletePOV(const QString &VisitIEN, const QString &POVIEN, const QString &IcdIEN);
// Offers the visit's education events of the diagnosis IcdIEN for removal: all of them to
// the visit's primary provider, otherwise those the user provided.
void DeletePatientEd(const QString &VisitIEN, const QString &IcdIEN);
// "TAVPROB SET" for an active problem; an empty Onset sends the server's date as MM/dd/yyyy.
// Gives the reply, "" when the call failed.
QString AddProblem(const QString &IcdIEN, const QString &Narrative, const QString &Onset);

} // namespace modTKC
