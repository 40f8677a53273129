#include "Objects/vaccination/WhileGone.h"

#include "Objects/shared/SharedState.h"
#include "common/session/SignOnOffer.h"


namespace zvVaccination {

using modShared::ReadBack;

QString UnsentWhileGoneText(const QString &What, const QString &Button)
{
    return QStringLiteral("The connection to the server is gone, so ") + What
        + QStringLiteral(" was not sent: nothing was stored. This form stays open with your entries: after you sign on again")
        + modShared::HostSignOnWay() + QStringLiteral(", ") + Button + QStringLiteral(" sends it.");
}

QString UnsureWhileGoneText(const QString &What, const QString &Done, const QString &After)
{
    return QStringLiteral("The connection to the server is gone, so nothing was sent, and it cannot be told whether ") + What
        + QLatin1Char(' ') + Done + QStringLiteral(": the server did not answer before. After you sign on again") + modShared::HostSignOnWay()
        + QStringLiteral(", ") + After + QLatin1Char('.');
}

QString LostWhileGoneText(const QString &What, const QString &Button)
{
    return QStringLiteral("The server did not answer, and the connection to it is gone, so it cannot be told now whether ")
        + What + QStringLiteral(" was stored. Nothing more is sent until that is known: this form stays open with your entries, "
                                "and after you sign on again")
        + modShared::HostSignOnWay() + QStringLiteral(", ") + Button
        + QStringLiteral(" looks for it on the server first and sends it only if it is not there.");
}

bool TellWhileGone(const QString &Text, const QString &Caption)
{
    return zv::TellGone(Text, Caption);
}

std::optional<ReadBack> ReadAgainOnceSignedOn(ReadBack Found, const QString &Text, const std::function<ReadBack()> &Read)
{
    if (Found != ReadBack::Unreadable || !modShared::SessionGone())
        return Found;
    if (!zv::TellGone(Text, modShared::LostReplyTitle()))
        return std::nullopt;
    return Read();
}

} // namespace zvVaccination
