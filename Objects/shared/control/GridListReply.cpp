/*
 * Runs one server call for a grid's list under a status text and turns each failed outcome into
 * nullopt.
 */
#include "Objects/shared/control/GridListReply.h"

#include "Objects/shared/SharedRpc.h"
#include "platform/com/Variant.h"

namespace modShared {

std::optional<QString> GridListReply(const QString &Status, const QString &Rpc, const QString &Argument,
                                     const std::function<bool()> &Ended)
{
    SetStatus(Status);
    bool failed = false;
    const QString reply = RunRPCText(Rpc, Argument, &failed);
    EndLoadStatus(Status);
    // Ended is asked before CheckRPCError, so an ended control shows no error.
    if (failed || (Ended && Ended()) || CheckRPCError(reply, QString()))
        return std::nullopt;
    return reply;
}

} // namespace modShared
