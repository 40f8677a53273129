#include "manager/LostReply.h"

#include "common/session/SignOnOffer.h"
#include "platform/Error.h"

namespace zvManager {

namespace {

QString &refusedSignOn()
{
    static QString message;
    return message;
}

} // namespace

void SetRefusedSignOn(const QString &message)
{
    refusedSignOn() = message;
}

QString RefusedSignOn()
{
    return refusedSignOn();
}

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
    // Nothing can be read again until the sign-on that follows the loss; with logins disabled
    // the server refuses that one too.
    const QString signOn = RefusedSignOn().isEmpty()
        ? QString()
        : QStringLiteral("once logins are allowed again: the server refuses every sign-on while they are disabled");
    return zv::LostReplyUnclearWhileGone(what, QStringLiteral("was ") + done, QStringLiteral("the page"), verb, signOn);
}

void TellPageLostStore(ReadBack found, const QString &what, bool connected, QWidget *parent,
                       const std::function<ReadBack()> &readAgain)
{
    const bool gone = found == ReadBack::Unreadable && !connected;
    if (TellPage(PageLostStoreText(found, what, connected), found == ReadBack::Found, gone, parent) && readAgain) {
        const ReadBack again = ReadBackQuietly(readAgain);
        TellLost(PageLostStoreText(again, what, true), again == ReadBack::Found, parent);
    }
}

void TellPageLostDelete(ReadBack found, const QString &what, bool connected, QWidget *parent,
                        const std::function<ReadBack()> &readAgain)
{
    const bool gone = found == ReadBack::Unreadable && !connected;
    if (TellPage(PageLostDeleteText(found, what, connected), found == ReadBack::Missing, gone, parent) && readAgain) {
        const ReadBack again = ReadBackQuietly(readAgain);
        TellLost(PageLostDeleteText(again, what, true), again == ReadBack::Missing, parent);
    }
}

bool TellPage(const QString &text, bool took, bool gone, QWidget *parent)
{
    // A sign-on the server would refuse is not offered.
    if (gone && RefusedSignOn().isEmpty())
        return zv::TellGone(text, QString(), true, parent);
    TellLost(text, took, parent);
    return false;
}

} // namespace zvManager
