#pragma once

#include "Objects/shared/modTKCReadBack.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace modShared {
class KeptContext;
}

// The later steps of a command whose first step's outcome could not be read (the session gone,
// or its read-back lost too), kept by this library's copy for the patient and visit the
// command began with, with the user's entries for them. They are settled at the next chance
// (the sign-on's REFRESH, the control's next command): the first step read again, found on
// file, only the later steps go; not there, the user is told what to enter again.
namespace modTKC {

struct OwedSteps
{
    int dfn = 0;
    int visit = 0;        // 0: the patient's (a problem), whatever the visit
    QString what;         // the first step's record ("the problem LOW BACK PAIN")
    QStringList steps;    // the later steps not sent ("its note")
    QString reenter;      // what the user enters again when the first step is not on file
    std::function<Finding()> readBack;
    // Sends the later steps for the record found (Entry), for the patient and visit of Kept:
    // the steps it sent (one the user declined is not among them), nullopt when one failed
    // (its own box has told what stands).
    std::function<std::optional<QStringList>(modShared::KeptContext &Kept, const QString &Entry)> send;
    // The first step removed the record: the later steps go once it is found gone (Entry
    // empty), and are told before they go (they may ask the user).
    bool removal = false;
};

// The words of a box that holds steps back until What is read: "Not sent until that is known:
// its note. It goes once the problem GOUT is found on file: after you sign on again, or at
// the list's next command." (Removal: "found deleted").
QString OwedText(const QString &What, const QStringList &Steps, bool Removal = false);
// The box after a lost store whose later steps are held back: when another read can tell
// (the list shows every field sent), the steps are owed and the box says when they go (true:
// the caller owes them); else the box names them for the user to enter again. ReEnter names
// the later steps that cannot wait (a code the form looked up): the user adds them again.
// While the session is gone the box offers the sign-on; *SignedOn says the user took it, so
// the caller settles what it owes at once (SettleOwed) rather than at the next command.
bool TellLostStoreOwing(const Finding &Found, const QString &What, const QString &Check, const QStringList &Steps,
                        const QStringList &ReEnter = {}, bool *SignedOn = nullptr);

// Kept until settled; for the patient and visit of Steps, after those owed before.
void Owe(OwedSteps Steps);
// Settles what is owed for the patient and visit the host holds now (nothing while the session
// is gone); Owner is the control that asks. Each is told: sent now, or not on file and what to
// enter again; one still unreadable stays owed. True when anything was due (the list may
// have changed).
bool SettleOwed(QWidget *Owner);
// What is owed, by its first step's record ("the problem LOW BACK PAIN"), for tests and words.
QStringList OwedRecords();
// Forgets everything owed (a library let go).
void ForgetOwed();

} // namespace modTKC
