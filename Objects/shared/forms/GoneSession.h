#pragma once

#include <QString>

class QWidget;

// What the shared forms and windows say and do while the session is gone: nothing is read or
// sent, what they show stays, and the box offers the sign-on there and then.
namespace modShared {

// "The connection to the server is gone, so " + Cannot + "." and how to go on from an open
// window: the box's own sign-on, or (when the program lends none) closing the window first,
// as the host's menu cannot be reached past it.
QString GoneWindowText(const QString &Cannot);

// Before a command of an open window reads or sends anything: connected, false. Gone, the box
// (titled "Not Connected") says Cannot and offers the sign-on; true when the session is still
// gone afterwards (the command stops, the window as it was), false when the user signed on
// from it (nothing was done yet, so the command goes on). True too when Parent was let go
// behind the box.
bool StoppedWhileGone(const QString &Cannot = QString(), QWidget *Parent = nullptr);

} // namespace modShared
