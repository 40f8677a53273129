#include "manager/LostReply.h"

#include "platform/Error.h"

namespace zvManager {

bool ReplyLost()
{
    return zv::CurrentCallOutcome() == zv::CallOutcome::Unknown;
}

ReadBack ReadBackQuietly(const std::function<ReadBack()> &read)
{
    try {
        return read();
    } catch (...) {
        return ReadBack::Unreadable;
    }
}

QString PageLostStoreText(ReadBack found, const QString &what, bool connected)
{
    if (found == ReadBack::Unreadable && !connected)
        return PageUnclearWhileGone(what, QStringLiteral("stored"), QStringLiteral("save"));
    return zv::LostStoreText(found, what, QStringLiteral("The page"), QStringLiteral("save"));
}

QString PageLostDeleteText(ReadBack found, const QString &what, bool connected)
{
    if (found == ReadBack::Unreadable && !connected)
        return PageUnclearWhileGone(what, QStringLiteral("deleted"), QStringLiteral("delete"));
    return zv::LostDeleteText(found, what, QStringLiteral("The page"));
}

QString PageUnsettledText(const QString &what, bool connected)
{
    if (!connected)
        return PageLostStoreText(ReadBack::Unreadable, what, false);
    return QStringLiteral("The server did not answer, and it cannot be told whether ") + what + QStringLiteral(" was stored.");
}

QString PageUnclearWhileGone(const QString &what, const QString &done, const QString &verb)
{
    // Nothing can be read again until the sign-on that follows the loss.
    return zv::LostReplyUnclearWhileGone(what, QStringLiteral("was ") + done, QStringLiteral("the page"), verb);
}

void TellPageLostStore(ReadBack found, const QString &what, bool connected, QWidget *parent)
{
    TellLost(PageLostStoreText(found, what, connected), found == ReadBack::Found, parent);
}

void TellPageLostDelete(ReadBack found, const QString &what, bool connected, QWidget *parent)
{
    TellLost(PageLostDeleteText(found, what, connected), found == ReadBack::Missing, parent);
}

} // namespace zvManager
