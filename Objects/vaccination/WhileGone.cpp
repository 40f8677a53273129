#include "Objects/vaccination/WhileGone.h"

#include "Objects/shared/SharedState.h"
#include "common/session/SignOnOffer.h"


namespace zvVaccination {

using modShared::ReadBack;

QString UnsureWhileGoneText(const QString &What, const QString &Done, const QString &After)
{
    return QStringLiteral("The connection to the server is gone, so nothing was sent, and it cannot be told whether ") + What
        + QLatin1Char(' ') + Done + QStringLiteral(": the server did not answer before. After you sign on again") + modShared::HostSignOnWay()
        + QStringLiteral(", ") + After + QLatin1Char('.');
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
