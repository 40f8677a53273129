#pragma once

#include "broker/TzvRPCB.h"
#include "broker/zvRPCBNet.h"
#include "common/update/FileVersion.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace zv {

class EBrokerError;
class TPoll;

enum TRPCOption : unsigned { opNoDivPrompt = 1, opNoPwdPrompt = 2, opNoPwdChange = 4, opNoReconnect = 8 };
enum TPictureSetting : unsigned { psProportional = 1, psStretch = 2, psCenter = 4, psTransparent = 8 };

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
    bool Connecting() const { return m_connecting; }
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

    // The event names subscribed to, subscribed again after a reconnection.
    QStringList SubscribedEvents() const { return m_subscribed; }

    // What the user is told when the attempts to reconnect, or the sign-on after them, failed;
    // error (the one callers get) is kept as the details below.
    static QString ReconnectionFailedText(const EBrokerError &error);

    // Main thread: an error the polling thread handed over; lost marks a connection loss.
    void HandlePollError(const EBrokerError &error, bool lost);

private:
    void destroyPoller();
    void createPoller();

    std::recursive_mutex m_lock;
    std::atomic<int> m_socket{kNoSocket};
    bool m_inFlight = false; // read and written only by the thread holding m_lock
    bool m_connecting = false;
    std::unique_ptr<TPoll> m_poller;
    SignonFunction m_signon;
    QStringList m_subscribed;
};

} // namespace zv
