#include "Objects/shared/forms/entry/EntrySave.h"

#include "Objects/shared/SharedRpc.h"

namespace modShared {

bool callSucceeded(const RpcReply &Reply, const QString &ErrorTitle, const QString &Command)
{
    return !Reply.failed && !CheckRPCError(Reply.text, ErrorTitle, Command);
}

} // namespace modShared
