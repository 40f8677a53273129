#include "Objects/shared/forms/entry/EntrySave.h"

#include "Objects/shared/SharedRpc.h"

namespace modShared {

bool callSucceeded(const RpcReply &Reply, const QString &ErrorTitle)
{
    return !Reply.failed && !CheckRPCError(Reply.text, ErrorTitle);
}

} // namespace modShared
