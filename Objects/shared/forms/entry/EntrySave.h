#pragma once

#include <QString>

class QDialog;

namespace modShared {

struct RpcReply;

// The reply of an entry form's save (or delete): it counts only when the call went through and
// the server did not refuse it. A refusal is shown (titled ErrorTitle; one without a message
// says that Command, "The education event", was refused); a failed call has shown its own box
// already. False keeps the form open with its entries: a failed call is no save.
bool callSucceeded(const RpcReply &Reply, const QString &ErrorTitle = QString(), const QString &Command = QString());

// After a lost reply of a store of What that could not be read back: while the session is
// gone (the user chose not to reconnect) nothing can be looked up or sent until the next
// sign-on, which a modal form left open would keep the user from. Then the box says so once,
// with the way to sign on again, the form closes and true is returned; connected, false.
bool closedWhileGone(QDialog &Form, const QString &What);
// The same for a store of What that was not sent, or not let out, while the session is gone:
// the box says that nothing was stored and how to sign on again to add it, and the form closes.
bool closedUnsentWhileGone(QDialog &Form, const QString &What);

} // namespace modShared
