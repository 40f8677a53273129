/*
 * Tells the user that a command cannot run because the session is gone, and turns the answer of
 * that box into one yes or no for the caller to stop on.
 */
#include "Objects/shared/forms/GoneSession.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedState.h"
#include "common/session/SignOnOffer.h"

#include <QPointer>
#include <QWidget>


namespace modShared {

QString GoneWindowText(const QString &Cannot)
{
    const QString cannot = Cannot.isEmpty() ? QStringLiteral("nothing was read or sent") : Cannot;
    const QString start = QStringLiteral("The connection to the server is gone, so ") + cannot + QLatin1Char('.');
    // Signing on from the box leaves the window open, so only the other wording asks for it to be
    // closed.
    if (zv::CanSignOnAgain())
        return start + QStringLiteral(" Sign on again, then try again.");
    return start + QStringLiteral(" Close this window and sign on again") + HostSignOnWay() + QStringLiteral(", then try again.");
}

bool StoppedWhileGone(const QString &Cannot, QWidget *Parent)
{
    if (!SessionGone())
        return false;
    // The box is a door: a window let go behind it stops there, whatever the user chose.
    const QPointer<QWidget> parent(Parent);
    // The guarded pointer turns null if Parent is destroyed while the box is open, so even a
    // successful sign-on then stops the command. A call made without a Parent skips that test and
    // depends on the sign-on alone.
    const bool signedOn = zv::TellGone(GoneWindowText(Cannot), QStringLiteral("Not Connected"), true, Parent);
    return !signedOn || (Parent && !parent);
}

} // namespace modShared
