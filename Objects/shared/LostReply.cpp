#include "Objects/shared/LostReply.h"

#include "Objects/shared/SharedRpc.h"

#include <QRegularExpression>

namespace modShared {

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

} // namespace modShared
