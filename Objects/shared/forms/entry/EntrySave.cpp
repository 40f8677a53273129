/*
 * Turns the outcome of a save into a verdict and, when the session is gone, into a message about
 * what became of the entry. A store that was not sent and one whose reply was lost get different
 * texts, since only the first can say that nothing was stored. Both texts end with advice that
 * depends on whether the user can sign on again from the box.
 */
#include "Objects/shared/forms/entry/EntrySave.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/forms/GoneSession.h"
#include "common/session/SignOnOffer.h"


namespace modShared {

bool callSucceeded(const RpcReply &Reply, const QString &ErrorTitle, const QString &Command)
{
    // The order matters: a failed call ends here, so its reply text is not examined and no refusal
    // box follows.
    return !Reply.failed && !CheckRPCError(Reply.text, ErrorTitle, Command);
}

namespace {

// Button without its accelerator mark.
QString withoutMark(QString Button)
{
    return Button.remove(QLatin1Char('&'));
}

// What the form does once signed on from the box; without the box's sign-on the host's menu
// cannot be reached past a modal form, so the form has to be left first.
QString wayOn(const QString &Button, const QString &Done, const QString &Otherwise)
{
    // With "&Save" and "stores it" the sentence ends "once you have signed on again, Save stores
    // it."; Done is used only here, Otherwise only in the advice below.
    if (zv::CanSignOnAgain())
        return QStringLiteral(" The form stays open with your entries: once you have signed on again, ") + withoutMark(Button)
            + QLatin1Char(' ') + Done + QLatin1Char('.');
    return QStringLiteral(" Cancel this form, sign on again") + HostSignOnWay() + QStringLiteral(", then ") + Otherwise + QLatin1Char('.');
}

} // namespace

QString UnsentWhileGoneText(const QString &What, const QString &Button)
{
    return QStringLiteral("The connection to the server is gone, so ") + What + QStringLiteral(" was not sent: nothing was stored.")
        + wayOn(Button, QStringLiteral("stores it"), QStringLiteral("add it again"));
}

QString LostWhileGoneText(const QString &What, const QString &Button)
{
    return QStringLiteral("The server did not answer, and the connection to it is gone, so it cannot be told now whether ") + What
        + QStringLiteral(" was stored.")
        + wayOn(Button, QStringLiteral("looks for it on the server first and stores it only if it is not there"),
                QStringLiteral("check the list before you add anything again"));
}

bool stoppedUnsentWhileGone(const QString &What, const QString &Button, QWidget *Parent)
{
    if (!SessionGone())
        return false;
    zv::TellGone(UnsentWhileGoneText(What, Button), QStringLiteral("Not Connected"), true, Parent);
    return true;
}

LostWhileGone toldLostWhileGone(const QString &What, const QString &Button, QWidget *Parent)
{
    // The session is tested before the box is shown, so KeptOpen means a box was shown and no
    // sign-on came of it.
    if (!SessionGone())
        return LostWhileGone::Connected;
    return zv::TellGone(LostWhileGoneText(What, Button), LostReplyTitle(), true, Parent) ? LostWhileGone::SignedOn
                                                                                         : LostWhileGone::KeptOpen;
}

} // namespace modShared
