#include "manager/LostReply.h"

#include "broker/TzvRPCBroker.h"
#include "common/session/SignOnOffer.h"
#include "manager/TdmodShared.h"
#include "platform/Error.h"

namespace zvManager {

namespace {

// What a read-back that could not tell says while the connection is gone: Done is "stored" or
// "deleted", Verb what the user should not do again unchecked ("save", "delete").
QString unclearWhileGone(const QString &what, const QString &done, const QString &verb, TdmodShared &shared)
{
    // Nothing can be read again until the sign-on that follows the loss; with logins disabled
    // the server refuses that one too.
    const QString signOn = shared.SignOnRefusal().isEmpty()
        ? QString()
        : QStringLiteral("once logins are allowed again: the server refuses every sign-on while they are disabled");
    return zv::LostReplyUnclearWhileGone(what, QStringLiteral("was ") + done, QStringLiteral("the page"), verb, signOn);
}

bool gone(ReadBack found, TdmodShared &shared)
{
    return found == ReadBack::Unreadable && !shared.RPCBroker().Connected();
}

// The box of a read-back, then, signed on from it, the read-back once more and its box: Took is
// the answer that means the step took.
ReadBack tellReadBack(ReadBack found, ReadBack took, const std::function<QString(ReadBack)> &text, TdmodShared &shared,
                      QWidget *parent, const std::function<ReadBack()> &readAgain)
{
    if (!TellPage(text(found), found == took, gone(found, shared), shared, parent) || !readAgain)
        return found;
    const ReadBack again = ReadBackQuietly(readAgain);
    TellLost(text(again), again == took, parent);
    return again;
}

} // namespace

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

QString PageLostStoreText(ReadBack found, const QString &what, TdmodShared &shared)
{
    if (gone(found, shared))
        return unclearWhileGone(what, QStringLiteral("stored"), QStringLiteral("save"), shared);
    return zv::LostStoreText(found, what, QStringLiteral("The page"), QStringLiteral("save"));
}

QString PageLostDeleteText(ReadBack found, const QString &what, TdmodShared &shared)
{
    if (gone(found, shared))
        return unclearWhileGone(what, QStringLiteral("deleted"), QStringLiteral("delete"), shared);
    return zv::LostDeleteText(found, what, QStringLiteral("The page"));
}

QString PageUnsettledText(const QString &what, TdmodShared &shared)
{
    if (!shared.RPCBroker().Connected())
        return PageLostStoreText(ReadBack::Unreadable, what, shared);
    return QStringLiteral("The server did not answer, and it cannot be told whether ") + what + QStringLiteral(" was stored.");
}

ReadBack TellPageLostStore(ReadBack found, const QString &what, TdmodShared &shared, QWidget *parent,
                           const std::function<ReadBack()> &readAgain)
{
    return tellReadBack(found, ReadBack::Found, [&](ReadBack held) { return PageLostStoreText(held, what, shared); }, shared,
                        parent, readAgain);
}

ReadBack TellPageLostDelete(ReadBack found, const QString &what, TdmodShared &shared, QWidget *parent,
                            const std::function<ReadBack()> &readAgain)
{
    return tellReadBack(found, ReadBack::Missing, [&](ReadBack held) { return PageLostDeleteText(held, what, shared); },
                        shared, parent, readAgain);
}

bool TellPage(const QString &text, bool took, bool gone, TdmodShared &shared, QWidget *parent)
{
    // A sign-on the server would refuse is not offered.
    if (gone && shared.SignOnRefusal().isEmpty())
        return zv::TellGone(text, QString(), true, parent);
    TellLost(text, took, parent);
    return false;
}

} // namespace zvManager
