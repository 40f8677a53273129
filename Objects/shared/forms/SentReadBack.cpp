/*
 * Settles what became of a store or delete whose reply was lost, by comparing what was sent with
 * what the server lists now. ReadBackSent turns the lines of a fresh reply into candidates,
 * CompareSent reduces them to one verdict, and the Tell functions put that verdict into words and
 * show it, asking for another read after a new sign-on. A verdict has opposite meanings for the
 * two commands: Found is success for a store, Missing is success for a delete.
 */
#include "Objects/shared/forms/SentReadBack.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/control/KeptContext.h"
#include "common/session/SignOnOffer.h"

#include <QRegularExpression>

namespace modShared {

SentReadBack CompareSent(const zv::SentFields &Sent, const QList<zv::HeldFields> &Candidates)
{
    SentReadBack result;
    result.read = true;
    QList<ReadBack> verdicts;
    QStringList unshown;
    for (const zv::HeldFields &held : Candidates) {
        const zv::SentFields::Comparison c = Sent.compare(held);
        verdicts << c.verdict;
        // Field names are gathered from the unreadable candidates alone, each name once and in the
        // order first met. They reach the result only if the overall verdict is Unreadable too, so
        // a better match elsewhere in the list drops them.
        if (c.verdict == ReadBack::Unreadable) {
            for (const QString &name : c.unshown) {
                if (!unshown.contains(name))
                    unshown << name;
            }
        }
    }
    result.found = zv::BestOf(verdicts);
    if (result.found == ReadBack::Unreadable)
        result.unshown = unshown;
    return result;
}

SentReadBack ReadBackSent(const QString &Rpc, const zv::com::Variant &Argument, const zv::SentFields &Sent,
                          const std::function<std::optional<zv::HeldFields>(const QString &Line)> &Held)
{
    // A failed read returns the default result, Unreadable with read false, which keeps it apart
    // from a list that was read but lacks fields. A good reply without any lines is different
    // again: it gives no candidates and so counts as Missing.
    const RpcReply reply = RunQuietRPCText(Rpc, Argument);
    // An error reply is no list either.
    if (reply.failed || RPCErrorCode(reply.text) != 0)
        return {};
    // CR LF stands first in the pattern so that the pair is taken as one break; a lone CR or LF
    // ends a line as well.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QList<zv::HeldFields> candidates;
    for (const QString &line : reply.text.split(breaks, Qt::SkipEmptyParts)) {
        if (const std::optional<zv::HeldFields> held = Held(line))
            candidates << *held;
    }
    return CompareSent(Sent, candidates);
}

QString ForKeptPatient(const QString &Words, const KeptContext *Kept)
{
    // Without a kept context there is nothing to compare the host's patient with, so the words go
    // out unchanged.
    if (!Kept || Kept->holds())
        return Words;
    const QString whose = Kept->standing(QStringLiteral("That was"));
    // Without the host's patient there is nobody to name.
    if (whose == QLatin1String("That was."))
        return Words;
    return Words + QLatin1Char(' ') + whose;
}

QString LostStoreWords(const SentReadBack &Found, const QString &What, const KeptContext *Kept, const QString &Check,
                       const QString &Shown, const QString &Verb)
{
    switch (Found.found) {
    case ReadBack::Found:
        return Kept ? Kept->standing(LostReplyStored(What)) : LostReplyStored(What);
    case ReadBack::Missing:
        return ForKeptPatient(LostReplyNotStored(What), Kept);
    case ReadBack::Unreadable:
        break;
    }
    // Two kinds of Unreadable part here: a list that was read names the fields it could not show,
    // while a failed read has no names to give and gets the general unclear text.
    if (Found.read && !Found.unshown.isEmpty())
        return ForKeptPatient(zv::UnshownFieldsText(What, Found.unshown, Check), Kept);
    return ForKeptPatient(LostReplyUnclear(What, Shown, Verb), Kept);
}

QString LostDeleteWords(ReadBack Found, const QString &What, const KeptContext *Kept, const QString &Shown)
{
    // Missing is the good outcome here, as the entry is no longer listed; the other two verdicts
    // get their words from LostDeleteText.
    if (Found == ReadBack::Missing)
        return Kept ? Kept->standing(LostReplyDeleted(What)) : LostReplyDeleted(What);
    return ForKeptPatient(LostDeleteText(Found, What, Shown), Kept);
}

SentReadBack TellLostStoreWords(const SentReadBack &Found, const QString &What, const KeptContext *Kept,
                                const QString &Check, const QString &Shown, const QString &Verb,
                                const std::function<SentReadBack()> &ReadAgain)
{
    SentReadBack found = Found;
    // Untold because the connection is gone: the box offers the sign-on there and then, and
    // once signed on the read runs again, so the words say what the server holds.
    while (found.found == ReadBack::Unreadable && SessionGone()) {
        // TellGone has to come first in this condition, because the owner may go while its box is
        // open. When the user does not sign on, no ReadAgain was given or the owner is gone, the
        // verdict goes back still Unreadable and no second box follows.
        if (!zv::TellGone(LostStoreWords(found, What, Kept, Check, Shown, Verb)) || !ReadAgain
            || (Kept && Kept->ownerGone()))
            return found;
        // The connection can drop again during this read; the loop then offers the sign-on once
        // more instead of telling a final outcome.
        found = ReadAgain();
    }
    zv::TellLost(LostStoreWords(found, What, Kept, Check, Shown, Verb), found.found == ReadBack::Found);
    return found;
}

ReadBack TellLostDeleteWords(ReadBack Found, const QString &What, const KeptContext *Kept, const QString &Shown,
                             const std::function<ReadBack()> &ReadAgain)
{
    ReadBack found = Found;
    while (found == ReadBack::Unreadable && SessionGone()) {
        if (!zv::TellGone(LostDeleteWords(found, What, Kept, Shown)) || !ReadAgain || (Kept && Kept->ownerGone()))
            return found;
        found = ReadAgain();
    }
    zv::TellLost(LostDeleteWords(found, What, Kept, Shown), found == ReadBack::Missing);
    return found;
}

bool SameEntry(const QString &Sent, const QString &Held)
{
    bool sentIsNumber = false;
    bool heldIsNumber = false;
    const qlonglong sent = Sent.trimmed().toLongLong(&sentIsNumber);
    const qlonglong held = Held.trimmed().toLongLong(&heldIsNumber);
    // Numbers are compared only when both sides parse whole. "0012" and "12" both give 12 and
    // match, while "12" against "12A", or against an empty text, falls through to the text
    // comparison.
    if (sentIsNumber && heldIsNumber)
        return sent == held;
    return zv::SameText(Sent, Held);
}

bool SameClearedText(const QString &Sent, const QString &Held)
{
    // Only the sent side is translated: "@" becomes empty text before the comparison, while a held
    // "@" is compared as it stands.
    return zv::SameText(Sent == QLatin1String("@") ? QString() : Sent, Held);
}

} // namespace modShared
