#pragma once

#include "broker/TzvRPCB.h"
#include "broker/zvRPCBNet.h"
#include "common/update/FileVersion.h"
#include "platform/Error.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace zv {

class EBrokerError;
class TPoll;

enum TRPCOption : unsigned { opNoDivPrompt = 1, opNoPwdPrompt = 2, opNoPwdChange = 4, opNoReconnect = 8 };
enum TPictureSetting : unsigned { psProportional = 1, psStretch = 2, psCenter = 4, psTransparent = 8 };

// How the last sign-on ended, as the sign-on handler tells it: the user's Cancel (or Escape,
// or the close box), the form closing itself after its idle time, or a failure it has shown.
enum class TSignonEnd { None, SignedOn, Cancelled, TimedOut, Failed };

// Why a lost connection was given up for good, with the last error of the attempts when one
// failed (its action, text and code).
struct TConnectionLoss
{
    enum Reason {
        None,
        NotOffered,      // reconnection is not allowed, or there was no session to resume
        Declined,        // the user answered No to reconnecting
        Cancelled,       // the user stopped the attempts (the notice's Cancel)
        AttemptsFailed,  // every attempt failed
        SignonCancelled, // the connection stood again, the user cancelled its sign-on
        SignonTimedOut,  // ... the sign-on form closed itself after its idle time
        SignonFailed,    // ... the sign-on failed (and said why)
    };
    Reason reason = None;
    QString action;
    QString error;
    int code = 0;
};

// The error text of a request a lost connection ended when the user declined reconnecting or
// stopped its attempts; the error's Action names the request (the RPC's name).
QString RequestGoneText(CallOutcome outcome);

// What the user is told when a lost connection was given up: what happened and what to do,
// with the last error's details where one failed. outcome, when the loss ended a request:
// whether that request had reached the server (Unknown) or not (Refused).
QString ConnectionLossText(const TConnectionLoss &loss, std::optional<CallOutcome> outcome = std::nullopt);

// The working broker: one connection to the server, every exchange under one lock, the
// polling thread for asynchronous results and server events, and reconnection.
class TzvRPCBroker : public TzvRPCB
{
public:
    TzvRPCBroker();
    ~TzvRPCBroker() override;

    QString AppID;
    QString Caption;
    QImage Picture;
    unsigned PictureSettings = 0;
    unsigned Options = 0;
    quint8 SignonMode = 0;
    bool CaseSensitive = false;
    bool Connecting() const { return m_connecting.load(); }
    // Main thread: from the start of a connection or reconnection until it stands with its
    // subscriptions made: its question, its attempts and its sign-on. Nothing but the
    // connection's own requests can be sent meanwhile (a new socket is not signed on yet).
    bool ConnectionUnderWay() const { return m_connectionUnderWay; }
    QString SessionValue;
    TVersion ServerVersion;
    int SessionID = 0;
    QStringList SignonText;
    QString Division;

    int Socket() const { return m_socket.load(); }
    TPoll *Poller() const { return m_poller.get(); }

    bool GetConnected() override { return m_socket.load() >= 0; }
    QString GetSessionValue() override { return SessionValue; }
    QString GetDivision() override { return Division; }
    int GetSessionID() override { return SessionID; }
    QString GetServerAddress() override;
    QString RemoteCall(int options) override;
    bool ConnectBroker() override;
    bool SetEventSubscription(const QString &eventName, bool subscribe) override;
    void DisconnectBroker() override { DoDisconnect(false); }

    // One exchange under the lock. A second exchange started on the thread that has one in
    // flight is refused. A lost connection found by the main thread leads to reconnection;
    // the request is sent again only when it had not gone out.
    BrokerReply Transact(QByteArrayView payload, int timeLimitSeconds, bool askToWait = true);
    bool Lock(bool wait);
    void Unlock();

    void SetSessionInfo(const QString &line);
    void DoDisconnect(bool silent);
    bool DoConnect(bool reconnection);

    // Sign-on after the socket stands; told whether this is a reconnection. Without one the
    // connection counts as signed on.
    using SignonFunction = std::function<bool(TzvRPCBroker &broker, bool reconnection)>;
    void SetSignonHandler(SignonFunction signon) { m_signon = std::move(signon); }

    // A lost connection stands again (its sign-on done, its subscriptions made again), told
    // from the end of the reconnection, before the request that met the loss goes on.
    TNotifyEvent OnReconnect;

    // The event names subscribed to, subscribed again after a reconnection.
    QStringList SubscribedEvents() const { return m_subscribed; }
    // Subscription changes asked for while a connection is made (its question, its attempts,
    // its sign-on), each name once with its last wish (true: subscribe), in the order the wishes
    // came: made once the connection stands, dropped when it is given up.
    QList<std::pair<QString, bool>> HeldSubscriptions() const { return m_heldSubscriptions; }
    // The names the server did not take when the last connection was made (the old session's,
    // and the wishes held meanwhile): no longer subscribed, for the owner to tell.
    QStringList RefusedSubscriptions() const { return m_refusedSubscriptions; }

    // Main thread: an error the polling thread handed over; lost marks a connection loss.
    void HandlePollError(const EBrokerError &error, bool lost);

    // Set by the sign-on handler before it returns.
    void setSignonEnd(TSignonEnd end) { m_signonEnd = end; }
    TSignonEnd signonEnd() const { return m_signonEnd; }

    // A lost connection the broker gives up for good (declined, stopped, failed, its sign-on
    // not completed) ends disconnected, with OnDisconnect fired, and lastLoss() saying why
    // until the next connection. The broker tells the user itself where no caller gets the
    // error (the poller's loss) or an attempt failed; an owner that tells the user from its
    // OnDisconnect (lastLoss()) sets ownerTellsLoss, and the broker then shows nothing of it.
    const TConnectionLoss &lastLoss() const { return m_lastLoss; }
    void setOwnerTellsLoss(bool tells) { m_ownerTellsLoss = tells; }
    bool ownerTellsLoss() const { return m_ownerTellsLoss; }

private:
    void destroyPoller();
    void createPoller();
    // Ends a lost connection for good: closed, the loss kept, the user told where the broker
    // does it (failures; everything when polled, as no caller gets the error), OnDisconnect.
    void giveUp(const TConnectionLoss &loss, bool polled);
    // Handles the program's events while the attempts run, so that the notice is drawn and
    // its Cancel can be pressed; true once it was.
    bool attemptsCancelled();
    // One subscription change on the server, asked again once when the connection was lost
    // under it and re-established (the change is safe to repeat) unless a later wish for the
    // name came meanwhile.
    bool changeSubscription(const QString &eventName, bool subscribe);
    // The connection stands: the server is made to hold wanted (what the old session held),
    // less the names a held wish drops, then every held wish in order.
    void applySubscriptions(const QStringList &wanted);

    std::recursive_mutex m_lock;
    std::atomic<int> m_socket{kNoSocket};
    bool m_inFlight = false; // read and written only by the thread holding m_lock
    std::atomic<bool> m_connecting{false}; // written on the main thread; the poller reads it
    bool m_polledLoss = false; // the reconnection under way was started by the poller's loss
    bool m_cancelRequested = false;
    TSignonEnd m_signonEnd = TSignonEnd::None;
    TConnectionLoss m_lastLoss;
    bool m_ownerTellsLoss = false;
    std::unique_ptr<TPoll> m_poller;
    SignonFunction m_signon;
    QStringList m_subscribed;
    bool m_connectionUnderWay = false; // subscription changes are held meanwhile
    QList<std::pair<QString, bool>> m_heldSubscriptions;
    quint64 m_heldWishes = 0;                // wishes held so far
    QHash<QString, quint64> m_lastHeldWish; // by name: the number of its last held wish
    QStringList m_changingSubscriptions;     // names whose change is on its way to the server
    QStringList m_refusedSubscriptions;
    QString m_requestName;                   // the RPC of the exchange under way, for its errors
};

} // namespace zv
