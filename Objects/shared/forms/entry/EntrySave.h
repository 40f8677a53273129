#pragma once

#include <QString>

namespace modShared {

struct RpcReply;

// The reply of an entry form's save (or delete): it counts only when the call went through and
// the server did not refuse it. A refusal is shown (titled ErrorTitle; one without a message
// says that Command, "The education event", was refused); a failed call has shown its own box
// already. False keeps the form open with its entries: a failed call is no save.
bool callSucceeded(const RpcReply &Reply, const QString &ErrorTitle = QString(), const QString &Command = QString());

} // namespace modShared
