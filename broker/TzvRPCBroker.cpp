#include "broker/TzvRPCBroker.h"

#include "broker/BrokerSettings.h"
#include "broker/EBrokerError.h"
#include "broker/TPoll.h"
#include "common/mstrings/CanonicNumber.h"
#include "common/utility/Utility.h"
#include "common/dialogs/ModelessDialog.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QThread>

#include <optional>

namespace zv {
namespace {

constexpr int kConnectTimeLimitSeconds = 30;
constexpr int kReconnectAttempts = 21;
constexpr int kReconnectPauseMs = 3000;
constexpr int kPaintSliceMs = 250; // the notice is drawn again this often through a pause

const QString kReconnectingText = QStringLiteral("Attempting to re-establish a connection to the host...");

QString attemptLine(int attempt, int attempts)
{
    return QStringLiteral("Attempt %1 of %2...").arg(attempt).arg(attempts);
}

// Draws every shown window now, each by a synchronous repaint of its own (see paintNow).
void repaintWindows()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !window->testAttribute(Qt::WA_Mapped))
            continue;
        // A repaint of the window alone leaves out its opaque children (a list's viewport):
        // marked dirty, they are drawn by the same synchronous pass.
        for (QWidget *child : window->findChildren<QWidget *>()) {
            if (child->isVisible())
                child->update();
        }
        window->repaint();
    }
}

// Paints the reconnection notice, and the windows under the question box just closed, by
// synchronous repaints: each sends paint events to that window alone and flushes it to the
// screen. The event loop does not run while the attempts go on, not even one restricted to
// window-system events: every loop Qt offers also delivers posted calls, and a posted call's
// or a timer's request to the broker would find Connecting set and come back in here, nested,
// once for every retry. Input is not read either, so nothing on the notice can be pressed.
// A window just shown counts as unmapped until the loop reads its first expose, and Qt drops
// repaints of it until then: the notice is marked mapped so that it is drawn now, and drawn
// again through the pauses, for the window manager may map it only after the first drawing.
void paintNow(TfrmModelessDialog &notice)
{
    if (!notice.testAttribute(Qt::WA_Mapped) && notice.windowHandle())
        notice.setAttribute(Qt::WA_Mapped);
    repaintWindows();
}

void showProgress(TfrmModelessDialog *notice, int attempt, int attempts)
{
    if (!notice)
        return;
    notice->SetMessage(kReconnectingText + QLatin1Char('\n') + attemptLine(attempt, attempts));
    paintNow(*notice);
}

// Clears the in-flight mark however the exchange ends.
class InFlight
{
public:
    explicit InFlight(bool &flag) : m_flag(flag) { m_flag = true; }
    ~InFlight() { m_flag = false; }

private:
    bool &m_flag;
};

// Lists a name for as long as it lives.
class Listed
{
public:
    Listed(QStringList &list, const QString &name) : m_list(list), m_name(name) { m_list << m_name; }
    ~Listed() { m_list.removeOne(m_name); }

private:
    QStringList &m_list;
    QString m_name;
};

} // namespace

TzvRPCBroker::TzvRPCBroker()
{
    Caption = ReadSettingDef(ssSettings, QStringLiteral("Caption"), QStringLiteral("Logon"));
    const QString graphic = ReadSetting(ssSettings, QStringLiteral("Graphic"));
    if (!graphic.isEmpty() && QFileInfo::exists(graphic) && Picture.load(graphic)) {
        bool ok = false;
        const int bits = ReadSetting(ssSettings, QStringLiteral("GraphicSettings")).toInt(&ok);
        PictureSettings = ok ? unsigned(bits) & 15u : 0u;
    }
}

TzvRPCBroker::~TzvRPCBroker()
{
    DisconnectBroker();
    destroyPoller();
}

QString TzvRPCBroker::GetServerAddress()
{
    return GetPeerAddress(m_socket.load());
}

bool TzvRPCBroker::Lock(bool wait)
{
    if (wait) {
        m_lock.lock();
        return true;
    }
    return m_lock.try_lock();
}

void TzvRPCBroker::Unlock()
{
    m_lock.unlock();
}

BrokerReply TzvRPCBroker::Transact(QByteArrayView payload, int timeLimitSeconds, bool askToWait)
{
    std::unique_lock lock(m_lock);
    // A question box, a timer or an event delivery on this thread while its exchange waits:
    // the socket carries one exchange at a time.
    if (m_inFlight)
        RaiseBrokerError(RequestActionName(payload.isEmpty() ? 'R' : payload.at(0)),
                         QStringLiteral("Another request to the server is in progress"), 0);
    // The reconnection's question and its attempts let the program's events run: what they
    // ask of the server meanwhile is refused, never sent.
    if (m_connecting.load())
        RaiseBrokerError(RequestActionName(payload.isEmpty() ? 'R' : payload.at(0)),
                         QStringLiteral("The connection to the server is being re-established; the request was not sent"), 0);
    CheckConnected();
    for (;;) {
        bool sent = false;
        try {
            InFlight mark(m_inFlight);
            return SendRequest(m_socket.load(), payload, {timeLimitSeconds, 5, askToWait}, &sent);
        } catch (const EBrokerError &e) {
            if (!IsConnectionLoss(e.Code) || !onMainThread())
                throw;
            const EBrokerError lost = e;
            bool reconnected = false;
            try {
                reconnected = DoConnect(true);
            } catch (EBrokerError &failed) {
                // The attempts, or the sign-on after them, failed: the caller gets that error,
                // saying whether its request had reached the server before the loss.
                failed.setOutcome(lost.outcome());
                throw;
            }
            if (reconnected) {
                // Sent before the loss: the server may have run it, so it is not run twice.
                if (!sent && GetConnected())
                    continue;
                throw lost;
            }
            DisconnectBroker();
            // Where reconnection is not allowed, the loss is the error. Declined or stopped by the
            // user: the caller names the request it made, never the socket's words, and says
            // whether the server may have run it.
            if (m_lastLoss.reason != TConnectionLoss::Declined && m_lastLoss.reason != TConnectionLoss::Cancelled)
                throw lost;
            EBrokerError gone(m_requestName.isEmpty() ? RequestActionName(payload.isEmpty() ? 'R' : payload.at(0)) : m_requestName,
                              RequestGoneText(lost.outcome()), lost.Code);
            gone.setOutcome(lost.outcome());
            throw gone;
        }
    }
}

QString TzvRPCBroker::RemoteCall(int options)
{
    QByteArray payload;
    try {
        payload = EncodeRequest(rtRPC,
                                {QStringLiteral("UID"), QStringLiteral("CTX"), QStringLiteral("VER"), QStringLiteral("RPC"), QStringLiteral("ASY")},
                                {CanonicNumber(SessionID), RPCContext, RPCVersion, RemoteProcedure,
                                 (options & 1) ? QStringLiteral("1") : QStringLiteral("0")});
        for (int i = 0; i < Params().Count(); ++i) {
            const TParamItem *p = Params().item(i);
            for (int j = 0; j < p->Count(); ++j)
                AppendParamTriple(payload, i + 1, p->Subscript(j), p->Value(j));
        }
    } catch (...) {
        Params().Clear();
        throw;
    }
    Params().Clear();
    const QScopedValueRollback named(m_requestName, RemoteProcedure);
    return Transact(payload, RPCTimeLimit()).text();
}

bool TzvRPCBroker::SetEventSubscription(const QString &eventName, bool subscribe)
{
    // While a connection is made (a host's patient change behind its question, its attempts or
    // its sign-on) the server's subscriptions cannot change: the wish is kept, the last for a
    // name winning, and made once the connection stands.
    if (m_connectionUnderWay) {
        m_heldSubscriptions.removeIf([&](const std::pair<QString, bool> &held) { return held.first == eventName; });
        m_heldSubscriptions.append({eventName, subscribe});
        m_lastHeldWish.insert(eventName, ++m_heldWishes);
        return true;
    }
    return changeSubscription(eventName, subscribe);
}

bool TzvRPCBroker::changeSubscription(const QString &eventName, bool subscribe)
{
    const auto request = [&] {
        // Built for each try: a new session has a number of its own.
        const QByteArray payload = EncodeRequest(subscribe ? rtSubscribe : rtUnsubscribe,
                                                 {QStringLiteral("UID"), QStringLiteral("EVT")},
                                                 {CanonicNumber(SessionID), eventName});
        return StrToBool(Transact(payload, RPCTimeLimit()).text());
    };
    const quint64 wishBefore = m_lastHeldWish.value(eventName);
    bool accepted = false;
    try {
        // Until it is answered the server may hold the name whatever it held before.
        const Listed changing(m_changingSubscriptions, eventName);
        accepted = request();
    } catch (const EBrokerError &e) {
        if (!IsConnectionLoss(e.Code) || !GetConnected() || m_connectionUnderWay)
            throw;
        // Lost under the request and re-established: a wish for the name held meanwhile was
        // made by the reconnection, and it is the later one.
        if (m_lastHeldWish.value(eventName) != wishBefore)
            return true;
        accepted = request();
    }
    // Only a subscription the server took is made again after a reconnection; one it refused
    // (now or on a new session) is forgotten, and so is one the caller ended.
    if (subscribe && accepted) {
        if (!m_subscribed.contains(eventName))
            m_subscribed << eventName;
    } else {
        m_subscribed.removeAll(eventName);
    }
    return accepted;
}

void TzvRPCBroker::applySubscriptions(const QStringList &wanted)
{
    const auto lastWish = [this](const QString &name) -> std::optional<bool> {
        for (const auto &held : m_heldSubscriptions) {
            if (held.first == name)
                return held.second;
        }
        return std::nullopt;
    };
    // A resumed session may still hold what the old one did, or what a request lost under the
    // reconnection asked for: a held wish to drop such a name is sent, where a new session would
    // only answer that it holds no such name.
    QStringList dropped;
    for (const QString &name : wanted) {
        if (lastWish(name) == false)
            dropped << name;
        else if (!changeSubscription(name, true))
            m_refusedSubscriptions << name;
    }
    // Wishes a question of these requests lets come are held still, and made in their turn.
    while (!m_heldSubscriptions.isEmpty()) {
        const auto [name, subscribe] = m_heldSubscriptions.takeFirst();
        if (subscribe) {
            if (!m_subscribed.contains(name) && !changeSubscription(name, true) && !m_refusedSubscriptions.contains(name))
                m_refusedSubscriptions << name;
        } else if (m_subscribed.contains(name) || dropped.contains(name) || m_changingSubscriptions.contains(name)) {
            dropped.removeAll(name);
            changeSubscription(name, false);
        }
    }
}

bool TzvRPCBroker::ConnectBroker()
{
    if (GetConnected())
        return true;
    return DoConnect(false);
}

void TzvRPCBroker::SetSessionInfo(const QString &line)
{
    const QStringList pieces = line.split(QLatin1Char('^'));
    bool ok = false;
    const int id = pieces.value(0).trimmed().toInt(&ok);
    SessionID = ok ? id : 0;
    SessionValue = pieces.value(1);
    Division = pieces.value(2);
}

void TzvRPCBroker::destroyPoller()
{
    try {
        m_poller.reset();
    } catch (...) {
        m_poller.release();
    }
}

void TzvRPCBroker::createPoller()
{
    destroyPoller();
    m_poller = std::make_unique<TPoll>(*this);
}

void TzvRPCBroker::DoDisconnect(bool silent)
{
    std::unique_lock lock(m_lock);
    if (m_socket.load() >= 0) {
        destroyPoller();
        int socket = m_socket.load();
        CloseBrokerSocket(socket, SessionID);
        m_socket.store(kNoSocket);
        if (!silent && OnDisconnect)
            OnDisconnect(this);
    }
    destroyPoller();
    SetSessionInfo(QString());
    ServerVersion = TVersion();
}

bool TzvRPCBroker::DoConnect(bool reconnection)
{
    if (m_connecting) {
        // Reached from an event loop the connecting itself runs (its question, the sign-on), by
        // a timer or an event delivery: the socket is being replaced, so the request is refused.
        // Answering "connected" would send it on the old socket again, and again, for ever.
        RaiseBrokerError(QStringLiteral("Connect"),
                         QStringLiteral("The connection to the server is being re-established; the request was not sent"), 0);
    }
    m_connecting = true;
    m_connectionUnderWay = true;
    m_cancelRequested = false;
    m_signonEnd = TSignonEnd::None;
    m_lastLoss = TConnectionLoss();
    m_refusedSubscriptions.clear();
    destroyPoller();
    std::unique_lock lock(m_lock);
    QPointer<TfrmModelessDialog> notice;
    auto finish = [&] {
        m_connecting = false;
        // Made, nothing is held any more; given up, what was held goes with the session (its
        // owner subscribes at the next one).
        m_connectionUnderWay = false;
        m_heldSubscriptions.clear();
        if (notice)
            notice->close();
    };
    const auto lossOf = [](TConnectionLoss::Reason reason, const EBrokerError *error = nullptr) {
        TConnectionLoss loss;
        loss.reason = reason;
        if (error) {
            loss.action = error->Action;
            loss.error = error->Error;
            loss.code = error->Code;
        }
        return loss;
    };
    const auto endWithout = [&](TConnectionLoss::Reason reason) {
        finish();
        lock.unlock();
        giveUp(lossOf(reason), m_polledLoss);
        return false;
    };

    int attempts = 1;
    if (reconnection) {
        if ((Options & opNoReconnect) || SessionID == 0 || ServerVersion[0] == 0)
            return endWithout(TConnectionLoss::NotOffered);
        if (!Confirm(QStringLiteral("The connection to the host has been terminated.\r\n\r\nDo you wish to reconnect"),
                     QStringLiteral("Connection Lost")))
            return endWithout(TConnectionLoss::Declined);
        attempts = kReconnectAttempts;
    }

    enum class Stage { Opening, SigningOn, Resuming } stage = Stage::Opening;
    try {
        if (!reconnection) {
            SessionID = 0;
            m_subscribed.clear();
        } else {
            notice = TfrmModelessDialog::Prepare(QStringLiteral("Reconnecting"),
                                                 kReconnectingText + QLatin1Char('\n') + attemptLine(1, attempts));
            // The attempts can be stopped; until they end, no other window takes input.
            notice->AddCancelButton();
            QObject::connect(notice.data(), &QDialog::rejected, notice.data(), [this] { m_cancelRequested = true; });
            notice->setWindowModality(Qt::ApplicationModal);
            ui::showModeless(*notice);
        }
        int old = m_socket.exchange(kNoSocket);
        CloseSocketNow(old);
        bool cancelled = false;
        {
            // While the attempts run, a wait for the server hears the notice's Cancel.
            std::optional<ScopedWaitHook> hearCancel;
            if (reconnection)
                hearCancel.emplace([this] { return attemptsCancelled(); });
            for (int attempt = 1; !cancelled; ++attempt) {
                showProgress(notice, attempt, attempts);
                if (reconnection && attemptsCancelled()) {
                    cancelled = true;
                    break;
                }
                try {
                    const BrokerSocket opened = OpenBrokerSocket(Server(), UCI(), Port(), DebugMode, kConnectTimeLimitSeconds);
                    CaseSensitive = opened.caseSensitive;
                    ServerVersion = opened.serverVersion;
                    SignonMode = opened.signonMode;
                    m_socket.store(opened.socket);
                    break;
                } catch (const EBrokerError &e) {
                    if (reconnection && (e.Code == kInterruptedCode || m_cancelRequested)) {
                        cancelled = true;
                        break;
                    }
                    if (attempt >= attempts)
                        throw;
                    for (int waited = 0; waited < kReconnectPauseMs && !cancelled; waited += kPaintSliceMs) {
                        ui::clock().sleep(kPaintSliceMs);
                        if (notice)
                            paintNow(*notice);
                        cancelled = reconnection && attemptsCancelled();
                    }
                }
            }
        }
        if (cancelled) {
            int opened = m_socket.exchange(kNoSocket);
            CloseSocketNow(opened);
            return endWithout(TConnectionLoss::Cancelled);
        }
        // The attempts are over: the sign-on form has a Cancel of its own, and is not to sit
        // under the notice. The event loop does not run here, so what the notice covered is
        // drawn again now.
        if (notice) {
            if (notice->btnCancel)
                notice->btnCancel->setEnabled(false);
            notice->hide();
            repaintWindows();
        }
        m_connecting = false;
        stage = Stage::SigningOn;
        if (m_signon && !m_signon(*this, reconnection))
            RaiseBrokerError(QStringLiteral("Authentication"), ErrorText(XWB_BadSignOn), XWB_BadSignOn);
        stage = Stage::Resuming;
        // A new session knows none of the old subscriptions; a new connection keeps none.
        const QStringList wanted = reconnection ? m_subscribed : QStringList();
        m_subscribed.clear();
        applySubscriptions(wanted);
        m_connectionUnderWay = false;
        if (!reconnection && OnConnect)
            OnConnect(this);
        // The poller's first cycle polls at once, but only when the socket is free: held
        // here, that first look would find the broker busy and wait out a whole interval.
        lock.unlock();
        createPoller();
    } catch (const EBrokerError &e) {
        DoDisconnect(true);
        finish();
        if (lock.owns_lock())
            lock.unlock();
        // Only a reconnection the user accepted gets here: its attempts were all made, or the
        // sign-on after them did not complete.
        if (reconnection) {
            TConnectionLoss::Reason reason = TConnectionLoss::AttemptsFailed;
            if (stage == Stage::SigningOn) {
                reason = m_signonEnd == TSignonEnd::Cancelled  ? TConnectionLoss::SignonCancelled
                         : m_signonEnd == TSignonEnd::TimedOut ? TConnectionLoss::SignonTimedOut
                                                               : TConnectionLoss::SignonFailed;
            }
            giveUp(lossOf(reason, &e), m_polledLoss);
        }
        throw;
    } catch (...) {
        DoDisconnect(true);
        finish();
        throw;
    }
    finish();
    if (reconnection && GetConnected() && OnReconnect)
        OnReconnect(this);
    return GetConnected();
}

bool TzvRPCBroker::attemptsCancelled()
{
    if (!m_cancelRequested && onMainThread()) {
        // Timers and sockets wait until the attempts are over; posted calls run, and a request
        // one makes is refused (Transact) rather than nested in here.
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
    }
    return m_cancelRequested;
}

void TzvRPCBroker::giveUp(const TConnectionLoss &loss, bool polled)
{
    {
        std::unique_lock lock(m_lock);
        destroyPoller();
        int socket = m_socket.exchange(kNoSocket);
        CloseBrokerSocket(socket, SessionID);
        SetSessionInfo(QString());
        ServerVersion = TVersion();
        m_lastLoss = loss;
    }
    // What the user chose is told by the caller that gets the error; failures, and a stop no
    // caller hears of (the poller's loss), are told here, unless the owner tells them.
    const bool failed = loss.reason == TConnectionLoss::AttemptsFailed || loss.reason == TConnectionLoss::SignonFailed
                        || loss.reason == TConnectionLoss::SignonTimedOut;
    if (!m_ownerTellsLoss && (failed || (polled && loss.reason == TConnectionLoss::Cancelled)))
        ShowError(ConnectionLossText(loss), QStringLiteral("Connection Lost"));
    if (OnDisconnect)
        OnDisconnect(this);
}

QString RequestGoneText(CallOutcome outcome)
{
    if (outcome == CallOutcome::Unknown)
        return QStringLiteral("It had reached the server when the connection was lost, and the connection was not "
                              "re-established: it may have been done.");
    return QStringLiteral("Not connected to the server: the connection was lost and not re-established, so it was "
                          "not sent.");
}

QString ConnectionLossText(const TConnectionLoss &loss, std::optional<CallOutcome> outcome)
{
    QString text;
    switch (loss.reason) {
    case TConnectionLoss::None:
    case TConnectionLoss::NotOffered:
        text = QStringLiteral("The connection to the server was lost.");
        break;
    case TConnectionLoss::Declined:
        text = QStringLiteral("The connection to the server was lost, and you chose not to reconnect.");
        break;
    case TConnectionLoss::Cancelled:
        text = QStringLiteral("The connection to the server was lost, and you stopped the attempts to re-establish it.");
        break;
    case TConnectionLoss::AttemptsFailed:
        text = QStringLiteral("The connection to the server was lost and could not be re-established.\r\n\r\n"
                              "Check that the server is running and that this computer can reach it over the "
                              "network, then sign on again.");
        break;
    case TConnectionLoss::SignonCancelled:
        text = QStringLiteral("The connection to the server was lost. It was opened again, but the sign-on was "
                              "cancelled, so the session was not resumed.");
        break;
    case TConnectionLoss::SignonTimedOut:
        text = QStringLiteral("The connection to the server was lost. It was opened again, but the sign-on form closed "
                              "itself after a minute without typing, so the session was not resumed.");
        break;
    case TConnectionLoss::SignonFailed:
        text = QStringLiteral("The connection to the server was lost. It was opened again, but the sign-on did not "
                              "complete, so the session was not resumed.");
        break;
    }
    if (outcome == CallOutcome::Unknown)
        text += QStringLiteral("\r\n\r\nThe request under way had reached the server before the connection was lost: "
                               "it may have been carried out.");
    else if (outcome == CallOutcome::Refused)
        text += QStringLiteral("\r\n\r\nThe request under way was not sent to the server.");
    const bool failed = loss.reason == TConnectionLoss::AttemptsFailed || loss.reason == TConnectionLoss::SignonFailed;
    if (failed && !loss.action.isEmpty())
        text += QStringLiteral("\r\n\r\nDetails:  %1 - %2").arg(loss.action, loss.error);
    return text;
}

void TzvRPCBroker::HandlePollError(const EBrokerError &error, bool lost)
{
    if (!lost)
        throw error;
    // A reconnection under way (its question open) deals with the lost connection.
    if (!GetConnected() || m_connecting)
        return;
    bool reconnected = false;
    {
        const QScopedValueRollback polled(m_polledLoss, true);
        try {
            reconnected = DoConnect(true);
        } catch (const EBrokerError &) {
            // Given up inside, and told there where it is the broker's to tell.
            return;
        }
    }
    if (reconnected)
        return;
    // Declined or not offered: no caller gets the error, so it is shown here.
    if (!m_ownerTellsLoss && m_lastLoss.reason != TConnectionLoss::Cancelled)
        ShowError(error.message());
    DisconnectBroker();
}

} // namespace zv
