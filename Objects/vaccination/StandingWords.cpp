/*
 * Words how a store or delete stands after a lost reply and shows it for the patient the command
 * began with. StoreStands and DeleteStands turn a read-back verdict into a sentence of the kind
 * TellStanding takes as Stands. TellStanding checks the host against Kept both before and after
 * its box, because the patient can change while the box is open.
 */
#include "Objects/vaccination/StandingWords.h"

#include "Objects/shared/SharedRpc.h"
#include "common/session/LostReply.h"
#include "Objects/shared/control/KeptContext.h"

namespace zvVaccination {

namespace {

using modShared::ReadBack;

// The host holds another patient or visit than Kept's, and the command is still there to say so.
bool changed(const modShared::KeptContext &Kept)
{
    // The owner is tested first, so a command that is gone never counts as changed.
    return !Kept.ownerGone() && !Kept.holds() && !Kept.changeMessage().isEmpty();
}

} // namespace

QString StoreStands(ReadBack Found, const QString &What, const QString &Check)
{
    switch (Found) {
    case ReadBack::Found: return zv::SentenceStart(What) + QStringLiteral(" is on file");
    case ReadBack::Missing: return zv::SentenceStart(What) + QStringLiteral(" is not on file: nothing was stored");
    case ReadBack::Unreadable: break;
    }
    // Unreadable leaves the switch and ends here, with neither outcome claimed.
    return QStringLiteral("It cannot be told whether ") + What + QStringLiteral(" was stored: check ") + Check;
}

QString DeleteStands(ReadBack Found, const QString &What, const QString &Check)
{
    switch (Found) {
    case ReadBack::Found: return zv::SentenceStart(What) + QStringLiteral(" is still on file: it was not deleted");
    case ReadBack::Missing: return zv::SentenceStart(What) + QStringLiteral(" was deleted");
    case ReadBack::Unreadable: break;
    }
    return QStringLiteral("It cannot be told whether ") + What + QStringLiteral(" was deleted: check ") + Check;
}

bool TellStanding(const modShared::KeptContext &Kept, const QString &Text, bool Took, const QString &Stands)
{
    // With the owner gone no box is shown at all, and false here does not mean that Kept's context
    // still holds.
    if (Kept.ownerGone())
        return false;
    // Changed before the box: Text is dropped for the standing words, and one box is enough.
    if (changed(Kept)) {
        zv::TellLost(QStringLiteral("The server did not answer. ") + Kept.standing(Stands), Took);
        return true;
    }
    zv::TellLost(Text, Took);
    // The box is a door: the host may have committed another patient behind it.
    if (!changed(Kept))
        return false;
    modShared::InfoBox(Kept.standing(Stands), QStringLiteral("Patient Changed"));
    return true;
}

} // namespace zvVaccination
