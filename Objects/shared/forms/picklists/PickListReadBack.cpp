/*
 * Turns a lost reply into an answer the user can act on, by comparing what the server lists with
 * what was there before. Two ItemsSnapshots, one from before the step and one from after it, go
 * through ItemsChanged, which gives the ReadBack verdict that the copy and query messages take.
 * Deletes are worded from the names still listed, and a reset from a verdict its caller supplies.
 * Each Tell function gets its words from the matching Text function and picks the box by outcome:
 * information when the step took effect, a warning when it did not, TellUnreadList when that is
 * unknown.
 */
#include "Objects/shared/forms/picklists/PickListReadBack.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/forms/FormText.h"
#include "common/session/SignOnOffer.h"

namespace modShared::pickLists {

// The result begins with a blank and continues a finished sentence, so callers append it directly
// after a full stop. Then has to start in lower case and bring its own full stop, because it
// follows a colon or a comma.
QString ReadAgainClause(const QString &Then)
{
    if (SessionGone())
        return QStringLiteral(" The connection to the server is gone, so the list cannot be read now: once you have signed on "
                              "again, ")
            + Then;
    return QStringLiteral(" The list is read again: ") + Then;
}

// The session is asked about again here, after ReadAgainClause asked while the words were made, so
// the box and its words agree only while the connection state stays the same between the two.
void TellUnreadList(const QString &Text)
{
    if (SessionGone())
        zv::TellGone(Text, LostReplyTitle());
    else
        WarningBox(Text, LostReplyTitle());
}

ItemsSnapshot ReadItems(const QString &Routine, int Cat)
{
    ItemsSnapshot snapshot;
    // The quiet call keeps a second error box from appearing on top of the lost-reply message that
    // the caller is about to show.
    const RpcReply reply = RunQuietRPCText(Routine + QStringLiteral(" GETITEMS"), QString::number(Cat));
    // A failed call and an error answer both leave read false with no records. Callers have to
    // test read first, or a list that could not be read would pass for an empty one.
    if (reply.failed || RPCErrorCode(reply.text) != 0)
        return snapshot;
    snapshot.read = true;
    snapshot.records = ReplyRecords(reply.text);
    snapshot.records.sort();
    return snapshot;
}

ReadBack ItemsChanged(const ItemsSnapshot &Before, const ItemsSnapshot &After)
{
    if (!Before.read || !After.read)
        return ReadBack::Unreadable;
    // Whole records are compared, so a changed field counts as much as an added or removed item:
    // A, B before and A, B, C after gives Found, and so does B with another frequency in its
    // record.
    return Before.records == After.records ? ReadBack::Missing : ReadBack::Found;
}

QString LostCopyText(ReadBack Changed, const QString &From, const QString &To)
{
    switch (Changed) {
    case ReadBack::Found:
        return QStringLiteral("The server did not answer, but the items of ") + From + QStringLiteral(" were copied to ") + To
            + QStringLiteral(": its list has changed.");
    case ReadBack::Missing:
        return QStringLiteral("The server did not answer, and the list of ") + To
            + QStringLiteral(" is as it was: nothing was copied. You can copy it again.");
    // The unknown case leaves the switch for the return below it, which also gives the function a
    // result for a value outside the three cases.
    case ReadBack::Unreadable:
        break;
    }
    return QStringLiteral("The server did not answer, and it cannot be told whether the items of ") + From
        + QStringLiteral(" were copied to ") + To
        + QLatin1Char('.') + ReadAgainClause(QStringLiteral("check it before you copy anything again."));
}

void TellLostCopy(ReadBack Changed, const QString &From, const QString &To)
{
    if (Changed == ReadBack::Found)
        InfoBox(LostCopyText(Changed, From, To), LostReplyTitle());
    else if (Changed == ReadBack::Unreadable)
        TellUnreadList(LostCopyText(Changed, From, To));
    else
        WarningBox(LostCopyText(Changed, From, To), LostReplyTitle());
}

QString LostQueryText(ReadBack Changed, const QString &To)
{
    switch (Changed) {
    case ReadBack::Found:
        return QStringLiteral("The server did not answer, but the query into ") + To
            + QStringLiteral(" has run: the pick list's items have changed. The list is read again.");
    case ReadBack::Missing:
        // An unchanged list proves less for a query than for a copy, since the query may still be
        // running. The words therefore advise waiting instead of offering an immediate repeat.
        return QStringLiteral("The server did not answer, and the items of ") + To
            + QStringLiteral(" have not changed: it cannot be told whether the query was started, or whether it still runs. "
                             "The list is read again: look at it in a while before you run the query again.");
    case ReadBack::Unreadable:
        break;
    }
    return QStringLiteral("The server did not answer, and it cannot be told whether the query into ") + To
        + QStringLiteral(" was started.") + ReadAgainClause(QStringLiteral("look at it in a while before you run the query again."));
}

void TellLostQuery(ReadBack Changed, const QString &To)
{
    if (Changed == ReadBack::Found)
        InfoBox(LostQueryText(Changed, To), LostReplyTitle());
    else if (Changed == ReadBack::Unreadable)
        TellUnreadList(LostQueryText(Changed, To));
    else
        WarningBox(LostQueryText(Changed, To), LostReplyTitle());
}

namespace {

// "A", "A and B", "A, B and C".
QString joined(const QStringList &Names)
{
    // value(0) gives an empty string for an empty list, where first() would not be allowed. With
    // A, B, C the line below joins A and B with a comma and adds " and C".
    if (Names.size() < 2)
        return Names.value(0);
    return Names.mid(0, Names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + Names.last();
}

} // namespace

QString LostItemDeletesText(const QStringList &Lost, const QStringList &Kept, bool Read)
{
    // Signed off, the words name the window's own way to the sign-on.
    if (Lost.size() == 1 && (Read || !SessionGone()))
        return LostDeleteText(Read ? FoundIf(!Kept.isEmpty()) : ReadBack::Unreadable, Lost.first());
    // One name gets here only when the list is unread and the session is gone; several names get
    // here whenever the list is unread.
    if (!Read)
        return QStringLiteral("The server did not answer, and it cannot be told whether ") + joined(Lost)
            + (Lost.size() == 1 ? QStringLiteral(" was deleted.") : QStringLiteral(" were deleted.")) + ReadAgainClause(QStringLiteral("check it before you delete anything again."));
    // What is not in Kept counts as deleted. Lost A, B, C with Kept B gives gone A, C and the
    // words "A and C were deleted; B is still on file: it was not deleted."
    QStringList gone;
    for (const QString &name : Lost) {
        if (!Kept.contains(name))
            gone << name;
    }
    const bool one = Kept.size() == 1;
    // Built before Kept is tested for being empty; in that case the next return leaves this text
    // unused.
    const QString kept = joined(Kept) + (one ? QStringLiteral(" is") : QStringLiteral(" are"))
        + QStringLiteral(" still on file: ") + (one ? QStringLiteral("it was") : QStringLiteral("they were"))
        + QStringLiteral(" not deleted. You can delete ") + (one ? QStringLiteral("it") : QStringLiteral("them"))
        + QStringLiteral(" again.");
    // The plural is right here because a single lost delete whose list was read has already
    // returned above.
    if (Kept.isEmpty())
        return QStringLiteral("The server did not answer, but ") + joined(gone) + QStringLiteral(" were deleted.");
    if (gone.isEmpty())
        return QStringLiteral("The server did not answer, and ") + kept;
    return QStringLiteral("The server did not answer, but ") + joined(gone)
        + (gone.size() == 1 ? QStringLiteral(" was") : QStringLiteral(" were")) + QStringLiteral(" deleted; ") + kept;
}

void TellLostItemDeletes(const QStringList &Lost, const QStringList &Kept, bool Read)
{
    // Information is shown only when the list was read and none of the entries is left on it; one
    // kept entry is enough for a warning.
    if (Read && Kept.isEmpty())
        InfoBox(LostItemDeletesText(Lost, Kept, Read), LostReplyTitle());
    else if (!Read)
        TellUnreadList(LostItemDeletesText(Lost, Kept, Read));
    else
        WarningBox(LostItemDeletesText(Lost, Kept, Read), LostReplyTitle());
}

QString LostResetText(ReadBack Reset, const QString &List)
{
    const QString items = QStringLiteral("the frequencies of the items in ") + List;
    switch (Reset) {
    // Found means here that the frequencies are zero, not that the list differs from an earlier
    // read, so the verdict of ItemsChanged does not fit this function.
    case ReadBack::Found:
        return QStringLiteral("The server did not answer, but ") + items + QStringLiteral(" are zero: they were reset.");
    case ReadBack::Missing:
        return QStringLiteral("The server did not answer, and ") + items
            + QStringLiteral(" are as they were: they were not reset. You can reset them again.");
    case ReadBack::Unreadable:
        break;
    }
    return QStringLiteral("The server did not answer, and it cannot be told whether ") + items
        + QStringLiteral(" were reset.") + ReadAgainClause(QStringLiteral("check it before you reset them again."));
}

void TellLostReset(ReadBack Reset, const QString &List)
{
    if (Reset == ReadBack::Found)
        InfoBox(LostResetText(Reset, List), LostReplyTitle());
    else if (Reset == ReadBack::Unreadable)
        TellUnreadList(LostResetText(Reset, List));
    else
        WarningBox(LostResetText(Reset, List), LostReplyTitle());
}

} // namespace modShared::pickLists
