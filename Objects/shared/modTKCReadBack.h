#pragma once

#include "Objects/shared/LostReply.h"
#include "common/session/SentFields.h"

#include <QString>
#include <QStringList>

// The visit data a store or a delete whose reply was lost would have changed, read again with
// no box of its own: the visit's diagnoses and primary provider, the patient's education
// events, problems and problem notes. A store is found only when a record holds every field it
// sent (its SentFields, compared with the record reader's HeldFields); a new record is one that
// is none of HeldBefore, the entries (by number) known before the store.
namespace modTKC {

using modShared::ReadBack;

// What a read-back found: Found (entry: the record that holds what was sent), Missing (no
// record holds it, or the one named holds something else), or Unreadable: the read failed,
// or a record may hold it and the list cannot show some of what was sent (unshown names them).
struct Finding
{
    ReadBack found = ReadBack::Unreadable;
    QString entry;
    QStringList unshown;
};

// A new diagnosis of the visit that holds Sent.
Finding FindNewDiagnosis(int Visit, const zv::SentFields &Sent, const QStringList &HeldBefore);
// The diagnosis VpovIen of the visit, holding Sent (with no fields: while it is there).
Finding FindDiagnosis(int Visit, const QString &VpovIen, const zv::SentFields &Sent = {});
// Found when User is the visit's primary provider.
ReadBack FindPrimaryProvider(int Visit, int User);

// A new education event of the patient that holds Sent, read of Visit (all the patient's
// events for Visit 0: a historical event gets a visit of its own).
Finding FindNewEducation(int Dfn, int Visit, const zv::SentFields &Sent, const QStringList &HeldBefore);
Finding FindEducation(int Dfn, const QString &VpedIen, const zv::SentFields &Sent = {});

// A new problem of the patient's list that holds Sent.
Finding FindNewProblem(int Dfn, const zv::SentFields &Sent, const QStringList &HeldBefore);
Finding FindProblem(int Dfn, const QString &ProblemIen, const zv::SentFields &Sent = {});

// A new note of the problem that holds Sent; notes by "facility^note" (ProblemNoteRecord::key).
Finding FindNewNote(const QString &ProblemIen, const zv::SentFields &Sent, const QStringList &HeldBefore);
Finding FindNote(const QString &ProblemIen, const QString &NoteKey);

// The box after a lost store: the suite's words for what was found; a field the list cannot
// show is named, with what the user checks (Check: "the visit's diagnoses"). When it cannot be
// told whether the step went, the later steps held back for it are named (NotSent).
QString LostStoreText(const Finding &Found, const QString &What, const QString &Check, const QStringList &NotSent = {});
void TellLostStore(const Finding &Found, const QString &What, const QString &Check, const QStringList &NotSent = {});
// Whether a form can keep its entries for another try of a lost store it could not tell:
// the session is up and the list can show every field sent, so another read can tell.
bool CanHoldStore(const Finding &Found);
// The box of a lost store the form holds (CanHoldStore): the entries stay, and the next press
// of Save looks for it first and sends only what is missing; the later steps held back for
// it are named (NotSent).
void TellHeldStore(const QString &What, const QStringList &NotSent);
// Whether a form keeps its entries for a lost store the gone session kept it from reading: the
// list can show every field sent, so the read after the next sign-on can tell.
bool CanHoldStoreWhileGone(const Finding &Found);
// Its box: it cannot be told now, the entries stay, and Save after the sign-on looks for it
// first; the sign-on is offered there and then. True when the user signed on from it (the
// form then reads back at once and carries on from what it finds).
bool TellHeldStoreWhileGone(const QString &What, const QStringList &NotSent);
// The box after a lost delete, naming the later steps held back when it cannot be told.
void TellLostDelete(ReadBack Found, const QString &What, const QStringList &NotSent);

// Two narratives the same once stored: blanks around them and letter case do not count.
bool SameNarrative(const QString &A, const QString &B);

} // namespace modTKC
