#include "Objects/shared/forms/GoneSession.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedState.h"
#include "common/session/SignOnOffer.h"


namespace modShared {

QString GoneWindowText(const QString &Cannot)
{
    const QString cannot = Cannot.isEmpty() ? QStringLiteral("nothing was read or sent") : Cannot;
    const QString start = QStringLiteral("The connection to the server is gone, so ") + cannot + QLatin1Char('.');
    if (zv::CanSignOnAgain())
        return start + QStringLiteral(" Sign on again, then try again.");
    return start + QStringLiteral(" Close this window and sign on again") + HostSignOnWay() + QStringLiteral(", then try again.");
}

bool StoppedWhileGone(const QString &Cannot, QWidget *Parent)
{
    if (!SessionGone())
        return false;
    return !zv::TellGone(GoneWindowText(Cannot), QStringLiteral("Not Connected"), true, Parent);
}

} // namespace modShared
