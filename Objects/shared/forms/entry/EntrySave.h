#pragma once

#include <QString>

class QWidget;

namespace modShared {

struct RpcReply;

// The reply of an entry form's save (or delete): it counts only when the call went through and
// the server did not refuse it. A refusal is shown (titled ErrorTitle; one without a message
// says that Command, "The education event", was refused); a failed call has shown its own box
// already. False keeps the form open with its entries: a failed call is no save.
bool callSucceeded(const RpcReply &Reply, const QString &ErrorTitle = QString(), const QString &Command = QString());

// While the session is gone (the user chose not to reconnect) a store of What was not sent, or
// not let out: the box says nothing was stored and offers the sign-on there and then. The form
// stays open with its entries, so Button ("Save") stores it once signed on. True when gone (the
// save stops either way: the sign-on was a door); connected, false and nothing is shown.
bool stoppedUnsentWhileGone(const QString &What, const QString &Button, QWidget *Parent = nullptr);

// After a lost reply of a store of What that could not be read back because the session is gone.
enum class LostWhileGone {
    Connected, // not gone: nothing was shown, the caller tells it its own way
    KeptOpen,  // told; the user did not sign on: the form stays, its next Button looks first
    SignedOn,  // told, and the user signed on from the box: the caller looks for it now
};
LostWhileGone toldLostWhileGone(const QString &What, const QString &Button, QWidget *Parent = nullptr);

// The words of those boxes, without the sign-on line the box adds.
QString UnsentWhileGoneText(const QString &What, const QString &Button);
QString LostWhileGoneText(const QString &What, const QString &Button);

} // namespace modShared
