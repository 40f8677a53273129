/*
 * Builds and shows what the user is told when the connection is gone or a reply was lost.
 * SessionGone decides the wording: with the session gone, the texts name the host's way to sign on
 * again; otherwise the common session texts serve. For a lost store or delete, the caller passes
 * in a read-back result, which ReadBackRecords can obtain by asking the server again, and that
 * result picks the text and the kind of box.
 */
#include "Objects/shared/LostReply.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "common/session/SignOnOffer.h"

#include <QRegularExpression>
#include <QTimer>

#include <exception>

namespace modShared {
namespace {

// The host's words for its way back ("Session > Sign On Again..."); none when it names none.
QString signOnAgain()
{
    // The way back is only a hint inside a message, so a host that fails here costs the hint and
    // not the message.
    try {
        const zv::com::Variant way = HostSession ? HostSession->GetProperty(zv::SignOnAgainKey()) : zv::com::Variant();
        return way.isNull() || way.isEmpty() ? QString() : way.toString();
    } catch (const std::exception &) {
        return {};
    }
}

// "The list" as the middle of a sentence.
QString lowerFirst(QString Text)
{
    if (!Text.isEmpty())
        Text[0] = Text.at(0).toLower();
    return Text;
}

} // namespace

bool SessionGone()
{
    try {
        // No session object at all counts as not gone; a state of 0 or below counts as gone.
        return HostSession && HostSession->ConnectionState() <= 0;
    } catch (const std::exception &) {
        // A host that cannot say is taken at its word when its calls are made.
        return false;
    }
}

QString HostSignOnWay()
{
    const QString way = signOnAgain();
    return way.isEmpty() ? QString() : QStringLiteral(" (") + way + QLatin1Char(')');
}

QString NotConnectedText(const QString &Request)
{
    // With "TAVVPED SET" this reads "the request TAVVPED SET was not sent"; with no name it says
    // that nothing was read or sent.
    const QString what = Request.isEmpty() ? QStringLiteral("nothing was read or sent")
                                           : QStringLiteral("the request ") + Request + QStringLiteral(" was not sent");
    return QStringLiteral("The connection to the server is gone, so ") + what + QStringLiteral(". Sign on again")
        + HostSignOnWay() + QStringLiteral(", then try again; what is open stays as it is.");
}

namespace {

// One box for one command: a load that reads five lists says it once.
bool tellGoneOnce(const QString &Text)
{
    static bool told = false;
    if (told)
        return false;
    // Set before the box opens, so a call that fails while the box is up adds no second one.
    told = true;
    const bool signedOn = zv::TellGone(Text, QStringLiteral("Not Connected"));
    // Started after the box has closed, so the box's own event loop cannot clear the flag early.
    // The rest of the running command stays silent, and the next turn of the event loop allows a
    // new box.
    QTimer::singleShot(0, [] { told = false; });
    return signedOn;
}

} // namespace

bool TellNotConnected(const QString &Request)
{
    return tellGoneOnce(NotConnectedText(Request));
}

QString UnansweredWhileGoneText()
{
    return QStringLiteral("The server did not answer, and the connection to it is gone, so what was asked cannot be "
                          "told now. Sign on again")
        + HostSignOnWay() + QStringLiteral(", then try again; what is open stays as it is.");
}

bool TellUnansweredWhileGone()
{
    return tellGoneOnce(UnansweredWhileGoneText());
}

QString LostReplyUnclear(const QString &What, const QString &Shown, const QString &Verb)
{
    // Shown stands in mid-sentence in this wording, hence the small first letter; the other text
    // takes it as given.
    if (SessionGone())
        return zv::LostReplyUnclearWhileGone(What, QStringLiteral("was stored"), lowerFirst(Shown), Verb, signOnAgain());
    return zv::LostReplyUnclear(What, Shown, Verb);
}

QString LostReplyDeleteUnclear(const QString &What, const QString &Shown)
{
    if (SessionGone())
        return zv::LostReplyUnclearWhileGone(What, QStringLiteral("was deleted"), lowerFirst(Shown), QStringLiteral("delete"),
                                             signOnAgain());
    return zv::LostReplyDeleteUnclear(What, Shown);
}

QString LostStoreText(ReadBack Found, const QString &What, const QString &Shown, const QString &Verb)
{
    // Only an unreadable result depends on the session's state; the other results are known facts
    // and keep the common words.
    return Found == ReadBack::Unreadable ? LostReplyUnclear(What, Shown, Verb) : zv::LostStoreText(Found, What, Shown, Verb);
}

QString LostDeleteText(ReadBack Found, const QString &What, const QString &Shown)
{
    return Found == ReadBack::Unreadable ? LostReplyDeleteUnclear(What, Shown) : zv::LostDeleteText(Found, What, Shown);
}

void TellLostStore(ReadBack Found, const QString &What, QWidget *Parent)
{
    // The sign-on is offered only where it helps: the outcome is unknown and the session is gone.
    // Otherwise the flag given to TellLost says whether the store did happen.
    if (Found == ReadBack::Unreadable && SessionGone())
        zv::TellGone(LostStoreText(Found, What), QString(), true, Parent);
    else
        zv::TellLost(LostStoreText(Found, What), Found == ReadBack::Found, Parent);
}

void TellLostDelete(ReadBack Found, const QString &What, QWidget *Parent)
{
    if (Found == ReadBack::Unreadable && SessionGone())
        zv::TellGone(LostDeleteText(Found, What), QString(), true, Parent);
    else
        zv::TellLost(LostDeleteText(Found, What), Found == ReadBack::Missing, Parent);
}

ReadBack ReadBackRecords(const QString &Rpc, const zv::com::Variant &Argument,
                         const std::function<bool(const QString &Record)> &Matches, QString *Record)
{
    const RpcReply reply = RunQuietRPCText(Rpc, Argument);
    // An error reply is no list either.
    if (reply.failed || RPCErrorCode(reply.text) != 0)
        return ReadBack::Unreadable;
    // CR LF comes first in the pattern so that it counts as one break. Empty parts are skipped, so
    // a closing line break makes no extra record and an empty reply gives an empty list.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return FindRecord(true, reply.text.split(breaks, Qt::SkipEmptyParts), Matches, Record);
}

} // namespace modShared
