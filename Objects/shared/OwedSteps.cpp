/*
 * Holds back the later steps of a command whose first step has an unknown outcome, and sends them
 * once a read-back has settled it. TellLostStoreOwing shows the box and returns whether the steps
 * may wait; on true the caller hands them to Owe. SettleOwed later takes out the entries for the
 * current patient and visit, reads each first step again, and then sends the later steps, gives
 * them up with a message, or owes them again. The list lives in memory only, so whatever is
 * unsettled when ForgetOwed runs is never sent.
 */
#include "Objects/shared/OwedSteps.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/control/KeptContext.h"
#include "common/session/SignOnOffer.h"

#include <QList>

#include <exception>

namespace modTKC {
namespace {

// This library's own: each control library keeps what its commands owe.
QList<OwedSteps> &owed()
{
    static QList<OwedSteps> list;
    return list;
}

bool isFor(const OwedSteps &Steps, int Dfn, int Visit)
{
    // Visit 0 fits whatever visit is open: an entry for patient 5, visit 0 is due at visit 12,
    // while one for patient 5, visit 12 is not due at visit 13.
    return Steps.dfn == Dfn && (Steps.visit == 0 || Steps.visit == Visit);
}

} // namespace

QString OwedText(const QString &What, const QStringList &Steps, bool Removal)
{
    if (Steps.isEmpty())
        return {};
    return zv::StepsNotSentText(Steps) + (Steps.size() == 1 ? QStringLiteral(" It goes once ") : QStringLiteral(" They go once "))
        + What + (Removal ? QStringLiteral(" is found deleted: ") : QStringLiteral(" is found on file: "))
        + (modShared::SessionGone() ? QStringLiteral("after you sign on again, or at the list's next command.")
                                    : QStringLiteral("at the list's next command, or after the next sign-on."));
}

bool TellLostStoreOwing(const Finding &Found, const QString &What, const QString &Check, const QStringList &Steps,
                        const QStringList &ReEnter, bool *SignedOn)
{
    // Cleared before the first return, so the caller can read it whatever the outcome.
    if (SignedOn)
        *SignedOn = false;
    // Steps can wait only if the outcome is unknown, a later read can show every field sent, and
    // there are steps at all. Otherwise they join ReEnter for the user to add again, and false
    // tells the caller not to owe them.
    if (Found.found != ReadBack::Unreadable || !Found.unshown.isEmpty() || Steps.isEmpty()) {
        TellLostStore(Found, What, Check, ReEnter + Steps);
        return false;
    }
    QString text = LostStoreText(Found, What, Check) + QLatin1Char(' ') + OwedText(What, Steps);
    if (!ReEnter.isEmpty())
        text += QStringLiteral(" Not kept, to be added again once that is known: ") + zv::JoinNames(ReEnter) + QLatin1Char('.');
    if (modShared::SessionGone()) {
        const bool signedOn = zv::TellGone(text);
        if (SignedOn)
            *SignedOn = signedOn;
    } else {
        zv::TellLost(text, false);
    }
    return true;
}

void Owe(OwedSteps Steps)
{
    // An entry without a read-back could never be settled, and one without steps has nothing to
    // send; both are dropped here, which lets SettleOwed call readBack unchecked.
    if (Steps.readBack && !Steps.steps.isEmpty())
        owed().append(std::move(Steps));
}

bool SettleOwed(QWidget *Owner)
{
    using namespace modShared;
    if (owed().isEmpty() || !HostPatient || SessionGone())
        return false;
    int dfn = 0;
    int visit = 0;
    try {
        dfn = HostPatient->DFN();
        // Without an encounter the visit is 0, so only entries that are not tied to a visit come
        // due.
        visit = HostEncounter ? HostEncounter->VisitIEN() : 0;
    } catch (const std::exception &) {
        return false;
    }
    // Taken out before anything is asked: a box is a door behind which this runs again.
    QList<OwedSteps> due;
    // The index stays put after takeAt, because the next entry slides into the freed place.
    for (qsizetype i = 0; i < owed().size();) {
        if (isFor(owed().at(i), dfn, visit))
            due.append(owed().takeAt(i));
        else
            ++i;
    }
    KeptContext kept(Owner);
    for (qsizetype i = 0; i < due.size(); ++i) {
        const OwedSteps &steps = due.at(i);
        // Checked anew for each entry, as a box or a send of the entry before may have let the
        // patient change or the control close.
        if (!kept.holds() || kept.ownerGone()) {
            // Another patient by now: what is left waits for this one.
            for (qsizetype j = i; j < due.size(); ++j)
                owed().append(due.at(j));
            return true;
        }
        const Finding found = steps.readBack();
        const QString later = zv::JoinNames(steps.steps);
        if (found.found == ReadBack::Unreadable) {
            // Kept again once its box is closed, so a settling behind the box does not ask twice.
            WarningBox(QStringLiteral("It still cannot be told whether ") + steps.what
                           + (steps.removal ? QStringLiteral(" was deleted: check the list before you delete anything again. ")
                                            : QStringLiteral(" was stored: check the list before you add anything again. "))
                           + OwedText(steps.what, steps.steps, steps.removal),
                       LostReplyTitle());
            owed().append(steps);
            continue;
        }
        // A store is done when its record is not missing, a removal when it is. Found with removal
        // false gives false == false, so done; Found with removal true gives false == true, so not
        // done.
        const bool done = (found.found == ReadBack::Missing) == steps.removal;
        // The entry is not owed again: its later steps made sense only with the first one, and the
        // user is told what to enter.
        if (!done) {
            WarningBox(zv::SentenceStart(steps.what)
                           + (steps.removal ? QStringLiteral(" is still on file: it was not deleted. Not sent either: ")
                                            : QStringLiteral(" is not on file: nothing was stored. Not sent either: "))
                           + later + QStringLiteral(". ") + steps.reenter,
                       LostReplyTitle());
            continue;
        }
        if (steps.removal) {
            // What follows a removal may ask the user: it is told first.
            InfoBox(kept.standing(zv::SentenceStart(steps.what) + QStringLiteral(" was deleted; now follows: ") + later),
                    LostReplyTitle());
            // Tested again because the box just shown may have outlasted the patient or the
            // control.
            if (steps.send && kept.holds() && !kept.ownerGone())
                steps.send(kept, QString());
        } else if (steps.send) {
            const std::optional<QStringList> sentNow = steps.send(kept, found.entry);
            // No value means a step failed and has told so itself; an empty list means that
            // nothing went, which still gets its own words.
            if (sentNow && !kept.ownerGone())
                InfoBox(kept.standing(zv::SentenceStart(steps.what)
                                      + (sentNow->isEmpty() ? QStringLiteral(" is on file; nothing more was sent.")
                                                            : QStringLiteral(" is on file; sent now: ") + zv::JoinNames(*sentNow))),
                        LostReplyTitle());
        }
    }
    return !due.isEmpty();
}

QStringList OwedRecords()
{
    QStringList out;
    for (const OwedSteps &steps : owed())
        out << steps.what;
    return out;
}

void ForgetOwed()
{
    owed().clear();
}

} // namespace modTKC
