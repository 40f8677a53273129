#include "Objects/shared/forms/picklists/PickListReadBack.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/forms/FormText.h"

namespace modShared::pickLists {

ItemsSnapshot ReadItems(const QString &Routine, int Cat)
{
    ItemsSnapshot snapshot;
    const RpcReply reply = RunQuietRPCText(Routine + QStringLiteral(" GETITEMS"), QString::number(Cat));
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
    case ReadBack::Unreadable:
        break;
    }
    return QStringLiteral("The server did not answer, and it cannot be told whether the items of ") + From
        + QStringLiteral(" were copied to ") + To
        + QStringLiteral(". The list is read again: check it before you copy anything again.");
}

void TellLostCopy(ReadBack Changed, const QString &From, const QString &To)
{
    if (Changed == ReadBack::Found)
        InfoBox(LostCopyText(Changed, From, To), LostReplyTitle());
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
        return QStringLiteral("The server did not answer, and the items of ") + To
            + QStringLiteral(" have not changed: it cannot be told whether the query was started, or whether it still runs. "
                             "The list is read again: look at it in a while before you run the query again.");
    case ReadBack::Unreadable:
        break;
    }
    return QStringLiteral("The server did not answer, and it cannot be told whether the query into ") + To
        + QStringLiteral(" was started. The list is read again: look at it in a while before you run the query again.");
}

void TellLostQuery(ReadBack Changed, const QString &To)
{
    if (Changed == ReadBack::Found)
        InfoBox(LostQueryText(Changed, To), LostReplyTitle());
    else
        WarningBox(LostQueryText(Changed, To), LostReplyTitle());
}

} // namespace modShared::pickLists
