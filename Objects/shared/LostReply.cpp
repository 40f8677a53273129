#include "Objects/shared/LostReply.h"

#include "Objects/shared/SharedRpc.h"

#include <QRegularExpression>

namespace modShared {

ReadBack FindRecord(bool Read, const QStringList &Lines, const std::function<bool(const QString &Record)> &Matches,
                    QString *Record)
{
    if (!Read)
        return ReadBack::Unreadable;
    for (const QString &line : Lines) {
        if (Matches(line)) {
            if (Record)
                *Record = line;
            return ReadBack::Found;
        }
    }
    return ReadBack::Missing;
}

ReadBack ReadBackRecords(const QString &Rpc, const zv::com::Variant &Argument,
                         const std::function<bool(const QString &Record)> &Matches, QString *Record)
{
    const RpcReply reply = RunQuietRPCText(Rpc, Argument);
    // An error reply is no list either.
    if (reply.failed || RPCErrorCode(reply.text) != 0)
        return ReadBack::Unreadable;
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return FindRecord(true, reply.text.split(breaks, Qt::SkipEmptyParts), Matches, Record);
}

QString LostReplyStored(const QString &What)
{
    return QStringLiteral("The server did not answer, but ") + What + QStringLiteral(" is on file.");
}

QString LostReplyNotStored(const QString &What)
{
    return QStringLiteral("The server did not answer, and ") + What
        + QStringLiteral(" is not on file: nothing was stored. You can save it again.");
}

QString LostReplyDeleted(const QString &What)
{
    return QStringLiteral("The server did not answer, but ") + What + QStringLiteral(" was deleted.");
}

QString LostReplyNotDeleted(const QString &What)
{
    return QStringLiteral("The server did not answer, and ") + What
        + QStringLiteral(" is still on file: it was not deleted. You can delete it again.");
}

QString LostReplyUnclear(const QString &What)
{
    return QStringLiteral("The server did not answer, and it cannot be told whether ") + What
        + QStringLiteral(" was stored. The list is read again: check it before you add anything again.");
}

QString LostReplyDeleteUnclear(const QString &What)
{
    return QStringLiteral("The server did not answer, and it cannot be told whether ") + What
        + QStringLiteral(" was deleted. The list is read again: check it before you delete anything again.");
}

QString LostStoreText(ReadBack Found, const QString &What)
{
    switch (Found) {
    case ReadBack::Found: return LostReplyStored(What);
    case ReadBack::Missing: return LostReplyNotStored(What);
    case ReadBack::Unreadable: break;
    }
    return LostReplyUnclear(What);
}

QString LostDeleteText(ReadBack Found, const QString &What)
{
    switch (Found) {
    case ReadBack::Found: return LostReplyNotDeleted(What);
    case ReadBack::Missing: return LostReplyDeleted(What);
    case ReadBack::Unreadable: break;
    }
    return LostReplyDeleteUnclear(What);
}

QString LostReplyTitle()
{
    return QStringLiteral("No Reply from the Server");
}

void TellLostStore(ReadBack Found, const QString &What)
{
    if (Found == ReadBack::Found)
        InfoBox(LostStoreText(Found, What), LostReplyTitle());
    else
        WarningBox(LostStoreText(Found, What), LostReplyTitle());
}

void TellLostDelete(ReadBack Found, const QString &What)
{
    if (Found == ReadBack::Missing)
        InfoBox(LostDeleteText(Found, What), LostReplyTitle());
    else
        WarningBox(LostDeleteText(Found, What), LostReplyTitle());
}

} // namespace modShared
