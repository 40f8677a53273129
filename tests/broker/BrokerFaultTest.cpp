#include "BrokerFixture.h"

#include "broker/BrokerSettings.h"
#include "common/dialogs/ModelessDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

// Faults are written with designated initializers; the members left out keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <QDir>

#include <arpa/inet.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <utility>
#include <vector>

using namespace zv;
using namespace zv::brokertest;
using zv::testkit::Fault;
using zv::testkit::Handshake;

namespace {

class BrokerFaultTest : public BrokerTest
{
protected:
    void SetUp() override
    {
        BrokerTest::SetUp();
        previousMax = MaxReplySize();
    }
    void TearDown() override
    {
        SetMaxReplySize(previousMax);
        BrokerTest::TearDown();
    }

    // How often the server's log holds an ECHO of text.
    int echoed(const QString &text)
    {
        int n = 0;
        for (const auto &r : server->requests())
            n += r.request.type == 'R' && r.request.rpcName() == QLatin1String("ECHO") && r.request.paramText(1) == text;
        return n;
    }

    int handled(const QString &rpc)
    {
        int n = 0;
        for (const auto &r : server->requests())
            n += r.request.type == 'R' && r.request.rpcName() == rpc;
        return n;
    }

    qsizetype previousMax = 0;
};

// A listening socket of the test's own that resets every connection it takes, so a client
// finds its connection gone before it sends the connect request.
class ResettingListener
{
public:
    ResettingListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        ::inet_pton(AF_INET, "127.0.0.1", &at.sin_addr);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&at), sizeof at);
        ::listen(m_fd, 16);
        socklen_t len = sizeof at;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&at), &len);
        m_port = ntohs(at.sin_port);
    }
    ~ResettingListener() { ::close(m_fd); }

    quint16 port() const { return m_port; }
    int taken() const { return m_taken; }

    // Takes the waiting connection and resets it; true once the client's side, a socket of
    // this same process, has the reset to read.
    bool takeAndReset()
    {
        pollfd waiting{m_fd, POLLIN, 0};
        if (::poll(&waiting, 1, 5000) <= 0)
            return false;
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        const int connection = ::accept(m_fd, reinterpret_cast<sockaddr *>(&peer), &len);
        if (connection < 0)
            return false;
        ++m_taken;
        const linger reset{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(connection);
        const int client = socketOnLocalPort(ntohs(peer.sin_port));
        pollfd seen{client, POLLIN, 0};
        return client >= 0 && ::poll(&seen, 1, 5000) > 0;
    }

private:
    static int socketOnLocalPort(quint16 port)
    {
        const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : fds) {
            bool ok = false;
            const int fd = name.toInt(&ok);
            sockaddr_in local{};
            socklen_t len = sizeof local;
            if (ok && ::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &len) == 0 && local.sin_family == AF_INET
                && ntohs(local.sin_port) == port)
                return fd;
        }
        return -1;
    }

    int m_fd = -1;
    quint16 m_port = 0;
    int m_taken = 0;
};

} // namespace

TEST_F(BrokerFaultTest, AConnectRequestThatCannotBeSentIsTriedThreeTimesMoreBeforeTheQuestion)
{
    // Debug mode puts a box between the connection and its request: the connection is reset there.
    ResettingListener listener;
    broker->SetPort(listener.port());
    broker->DebugMode = true;
    HookedPrompts prompts;
    bool allReset = true;
    prompts.hook = [&](const ui::MessageRequest &box) {
        if (box.caption == QLatin1String("Debug Mode"))
            allReset = listener.takeAndReset() && allReset;
    };
    const QString debugBox = QStringLiteral("Start M process:  D DEBUG^XANNBLIS");
    const QString retry = QStringLiteral("Connection attempt failed.  Retry");
    for (int i = 0; i < 4; ++i)
        prompts.answer(ui::IDOK, debugBox, QStringLiteral("Debug Mode"));
    prompts.answer(ui::IDYES, retry, QStringLiteral("Confirm"));
    for (int i = 0; i < 4; ++i)
        prompts.answer(ui::IDOK, debugBox, QStringLiteral("Debug Mode"));
    prompts.answer(ui::IDNO, retry, QStringLiteral("Confirm"));
    try {
        broker->ConnectBroker();
        ADD_FAILURE() << "a connection reset before its request was taken as connected";
    } catch (const EBrokerError &e) {
        EXPECT_EQ(e.Action, QStringLiteral("TCP Send"));
        EXPECT_TRUE(e.Error.endsWith(QStringLiteral("(host 127.0.0.1, port %1)").arg(listener.port()))) << e.Error.toStdString();
    }
    EXPECT_TRUE(allReset);
    EXPECT_FALSE(broker->Connected());
    // One try and three silent ones before each question; Yes starts the count again.
    EXPECT_EQ(listener.taken(), 8);
    QStringList kinds;
    for (const QString &text : prompts.messages())
        kinds << (text.startsWith(debugBox) ? QStringLiteral("connect") : text.contains(retry) ? QStringLiteral("retry") : text);
    EXPECT_EQ(kinds, (QStringList{"connect", "connect", "connect", "connect", "retry", "connect", "connect", "connect",
                                  "connect", "retry"}));
    EXPECT_EQ(signons, 0);
}

TEST_F(BrokerFaultTest, ServerClosingDuringAReadRaisesTcpRead10054AfterTheEmptyReads)
{
    testkit::FakeClock clock;
    broker->Options = opNoReconnect;
    connectBroker();
    server->injectFault({'R', QStringLiteral("ECHO")}, {.drop = Fault::Drop::CloseAfterRead});
    const qint64 sleptBefore = clock.slept();
    try {
        broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("x")});
        FAIL();
    } catch (const EBrokerError &e) {
        EXPECT_EQ(e.Action, QStringLiteral("TCP Read"));
        EXPECT_EQ(e.Code, 10054);
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("Error:  ") + ErrorText(10054)));
        // The server read it: it may have run it.
        EXPECT_EQ(e.outcome(), CallOutcome::Unknown);
    }
    // The empty reads were one second apart, on the clock.
    EXPECT_GE(clock.slept() - sleptBefore, 5000);
    // No reconnection allowed: the broker is disconnected.
    EXPECT_FALSE(broker->Connected());
}

TEST_F(BrokerFaultTest, DropAfterTheRequestWasReadReconnectsAndRaisesWithoutResending)
{
    for (const Fault::Drop drop : {Fault::Drop::CloseAfterRead, Fault::Drop::ResetAfterRead}) {
        SCOPED_TRACE(drop == Fault::Drop::CloseAfterRead ? "closed" : "reset");
        testkit::FakeClock clock;
        testkit::ScriptedPrompts prompts;
        connectBroker();
        ASSERT_TRUE(broker->SetEventSubscription(QStringLiteral("TKC.7"), true));
        server->injectFault({'R', QStringLiteral("ECHO")}, {.drop = drop});
        prompts.answer(ui::IDYES, kReconnect, QStringLiteral("Connection Lost"));
        server->clearLog();
        try {
            broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("once")});
            ADD_FAILURE() << "the lost call succeeded";
        } catch (const EBrokerError &e) {
            EXPECT_TRUE(IsConnectionLoss(e.Code)) << e.Code;
            EXPECT_EQ(e.Action, QStringLiteral("TCP Read"));
            EXPECT_EQ(e.outcome(), CallOutcome::Unknown);
            EXPECT_EQ(CallOutcomeOf(e), CallOutcome::Unknown);
        }
        EXPECT_TRUE(broker->Connected());
        // The server read the request before the drop: it may have run it, so it never comes again.
        EXPECT_EQ(echoed(QStringLiteral("once")), 1);
        EXPECT_TRUE(lastSignonWasReconnection);
        // The reconnection notice was shown, and the subscriptions were made again.
        bool notice = false;
        for (const auto &s : prompts.shown())
            notice = notice || (s.kind == QLatin1String("modeless") && s.text == QLatin1String("Reconnecting"));
        EXPECT_TRUE(notice);
        int resubscribed = 0;
        for (const auto &r : server->requests())
            resubscribed += r.request.type == 'S' && r.request.event() == QLatin1String("TKC.7");
        EXPECT_EQ(resubscribed, 1);
        EXPECT_EQ(broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("after")}), QStringLiteral("after"));
        EXPECT_EQ(echoed(QStringLiteral("after")), 1);
        broker->DisconnectBroker();
    }
}

TEST_F(BrokerFaultTest, ConnectionTheServerClosedWhileIdleIsReopenedAndTheCallSentOnce)
{
    using Mode = testkit::LoopbackBrokerServer::CloseMode;
    for (const Mode mode : {Mode::Clean, Mode::Reset}) {
        SCOPED_TRACE(mode == Mode::Clean ? "idle time-out (FIN)" : "reset");
        testkit::FakeClock clock;
        testkit::ScriptedPrompts prompts;
        connectBroker();
        // The poller's first Query is answered before the server goes, so only the call meets the close.
        ASSERT_TRUE(testkit::waitFor([&] { return broker->Poller()->Cycles() >= 1; }));
        const int connectionsBefore = server->acceptedConnections();
        server->closeAllConnections(mode);
        ASSERT_TRUE(testkit::waitFor([&] { return server->openConnections() == 0; }));
        prompts.answer(ui::IDYES, kReconnect, QStringLiteral("Connection Lost"));
        server->clearLog();
        const qint64 sleptBefore = clock.slept();
        QString reply;
        try {
            reply = broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("again")});
        } catch (const EBrokerError &e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        EXPECT_EQ(reply, QStringLiteral("again"));
        EXPECT_TRUE(broker->Connected());
        EXPECT_EQ(echoed(QStringLiteral("again")), 1);
        EXPECT_EQ(server->acceptedConnections(), connectionsBefore + 1);
        // Found before sending: no empty reads were waited out.
        EXPECT_LT(clock.slept() - sleptBefore, 1000);
        broker->DisconnectBroker();
    }
}

TEST_F(BrokerFaultTest, ACallWhileTheReconnectQuestionIsOpenIsRefusedAndTheReconnectionGoesOn)
{
    testkit::FakeClock clock;
    HookedPrompts prompts;
    connectBroker();
    ASSERT_TRUE(testkit::waitFor([&] { return broker->Poller()->Cycles() >= 1; }));
    server->closeAllConnections();
    ASSERT_TRUE(testkit::waitFor([&] { return server->openConnections() == 0; }));
    QString nestedError;
    prompts.hook = [&](const ui::MessageRequest &request) {
        if (!request.text.contains(kReconnect))
            return;
        // What a timer or an event delivery would do while the question box is open.
        try {
            broker->SaveState();
            broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("nested")});
        } catch (const EBrokerError &e) {
            nestedError = e.Error;
        }
        broker->RestoreState();
    };
    prompts.answer(ui::IDYES, kReconnect, QStringLiteral("Connection Lost"));
    server->clearLog();
    EXPECT_EQ(broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("outer")}), QStringLiteral("outer"));
    EXPECT_TRUE(broker->Connected());
    EXPECT_TRUE(nestedError.contains(QStringLiteral("being re-established"))) << qPrintable(nestedError);
    EXPECT_EQ(echoed(QStringLiteral("nested")), 0);
    EXPECT_EQ(echoed(QStringLiteral("outer")), 1);
    EXPECT_EQ(prompts.messages().size(), 1);
    broker->DisconnectBroker();
}

// A host commits another patient while the connection is being made again: its controls drop
// the old patient's event names and take the new one's from the event loop the question, the
// attempts or the sign-on run. Each change is held, the last for a name winning, and made once
// the connection stands, so that the server ends holding what the controls registered.
TEST_F(BrokerFaultTest, SubscriptionChangesAskedForWhileTheConnectionIsMadeAreMadeOnceItStands)
{
    enum class When { Question, Attempts, Signon };
    using Wish = std::pair<const char *, bool>;
    const struct
    {
        const char *name;
        When when;
        std::vector<Wish> wishes;
        QStringList held; // what the server holds afterwards
        QStringList neverAsked; // names no request went out for
    } rows[] = {
        {"patient change behind the question", When::Question, {{"TKC.7.IMM", false}, {"TKC.15.IMM", true}},
         {QStringLiteral("REFRESH"), QStringLiteral("TKC.15.IMM")}, {}},
        {"patient change during the attempts", When::Attempts, {{"TKC.7.IMM", false}, {"TKC.15.IMM", true}},
         {QStringLiteral("REFRESH"), QStringLiteral("TKC.15.IMM")}, {}},
        {"patient change during the sign-on", When::Signon, {{"TKC.7.IMM", false}, {"TKC.15.IMM", true}},
         {QStringLiteral("REFRESH"), QStringLiteral("TKC.15.IMM")}, {}},
        // Changed there and back: the last wish for each name wins.
        {"there and back again", When::Question,
         {{"TKC.7.IMM", false}, {"TKC.15.IMM", true}, {"TKC.15.IMM", false}, {"TKC.7.IMM", true}},
         {QStringLiteral("REFRESH"), QStringLiteral("TKC.7.IMM")}, {QStringLiteral("TKC.15.IMM")}},
        {"a name taken twice and dropped", When::Attempts, {{"TKC.15.IMM", true}, {"TKC.15.IMM", true}, {"REFRESH", false}},
         {QStringLiteral("TKC.15.IMM"), QStringLiteral("TKC.7.IMM")}, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        testkit::FakeClock clock;
        HookedPrompts prompts;
        connectBroker();
        ASSERT_TRUE(broker->SetEventSubscription(QStringLiteral("REFRESH"), true));
        ASSERT_TRUE(broker->SetEventSubscription(QStringLiteral("TKC.7.IMM"), true));
        ASSERT_TRUE(testkit::waitFor([&] { return broker->Poller()->Cycles() >= 1; }));
        server->closeAllConnections();
        ASSERT_TRUE(testkit::waitFor([&] { return server->openConnections() == 0; }));

        int made = 0;
        const auto wish = [&] {
            // Asked while the connection is made: taken, never refused.
            EXPECT_TRUE(row.when == When::Signon || broker->Connecting());
            EXPECT_TRUE(broker->ConnectionUnderWay());
            for (const Wish &w : row.wishes) {
                try {
                    EXPECT_TRUE(broker->SetEventSubscription(QString::fromLatin1(w.first), w.second));
                } catch (const EBrokerError &e) {
                    ADD_FAILURE() << e.message().toStdString();
                }
            }
            ++made;
        };
        QObject context;
        prompts.hook = [&](const ui::MessageRequest &request) {
            if (!request.text.contains(kReconnect))
                return;
            server->clearLog();
            if (row.when == When::Question)
                wish();
            else if (row.when == When::Attempts)
                QMetaObject::invokeMethod(&context, wish, Qt::QueuedConnection);
        };
        if (row.when == When::Signon) {
            broker->SetSignonHandler([&](TzvRPCBroker &b, bool) {
                wish();
                b.SetSessionInfo(QStringLiteral("42^value^division"));
                return true;
            });
        }
        prompts.answer(ui::IDYES, kReconnect, QStringLiteral("Connection Lost"));
        // The owner hears once that the connection stands again, its subscriptions made.
        QStringList heldWhenReconnected = {QStringLiteral("not told")};
        broker->OnReconnect = [&](TzvRPCB *) { heldWhenReconnected = server->subscriptions(QStringLiteral("42")); };
        EXPECT_EQ(broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("outer")}), QStringLiteral("outer"));
        broker->OnReconnect = nullptr;
        heldWhenReconnected.sort();
        EXPECT_EQ(heldWhenReconnected, row.held);
        EXPECT_FALSE(broker->ConnectionUnderWay());
        EXPECT_EQ(made, 1);
        EXPECT_TRUE(broker->Connected());
        EXPECT_TRUE(broker->HeldSubscriptions().isEmpty());
        QStringList onServer = server->subscriptions(QStringLiteral("42"));
        onServer.sort();
        EXPECT_EQ(onServer, row.held) << qPrintable(onServer.join(u','));
        QStringList kept = broker->SubscribedEvents();
        kept.sort();
        EXPECT_EQ(kept, row.held);
        for (const auto &r : server->requests()) {
            if (r.request.type == 'S' || r.request.type == 'U')
                EXPECT_FALSE(row.neverAsked.contains(r.request.event())) << r.request.event().toStdString();
        }
        // Nothing was told but the question.
        EXPECT_EQ(prompts.messages().size(), 1) << qPrintable(prompts.messages().join(u'|'));
        broker->DisconnectBroker();
        for (const QString &name : server->subscriptions(QStringLiteral("42")))
            server->unsubscribe(QStringLiteral("42"), name);
        broker->SetSignonHandler([this](TzvRPCBroker &b, bool reconnection) {
            ++signons;
            lastSignonWasReconnection = reconnection;
            b.SetSessionInfo(QStringLiteral("42^value^division"));
            return signonResult;
        });
    }
}

// A reconnection whose new session refuses the subscriptions (the old session's and a wish held
// while it was made) ends without them, and names them for the owner to tell.
TEST_F(BrokerFaultTest, SubscriptionsTheNewSessionRefusesAreNamedAfterTheReconnection)
{
    testkit::FakeClock clock;
    testkit::ScriptedPrompts prompts;
    connectBroker();
    ASSERT_TRUE(broker->SetEventSubscription(QStringLiteral("TKC.7.IMM"), true));
    ASSERT_TRUE(testkit::waitFor([&] { return broker->Poller()->Cycles() >= 1; }));
    server->closeAllConnections();
    ASSERT_TRUE(testkit::waitFor([&] { return server->openConnections() == 0; }));
    prompts.answer(ui::IDYES, kReconnect, QStringLiteral("Connection Lost")).during([&] {
        server->setSubscribeReply(QStringLiteral("0"));
        EXPECT_TRUE(broker->SetEventSubscription(QStringLiteral("TKC.15.IMM"), true));
    });
    QStringList refusedWhenReconnected;
    broker->OnReconnect = [&](TzvRPCB *) { refusedWhenReconnected = broker->RefusedSubscriptions(); };
    EXPECT_EQ(broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("x")}), QStringLiteral("x"));
    broker->OnReconnect = nullptr;
    EXPECT_EQ(refusedWhenReconnected, (QStringList{QStringLiteral("TKC.7.IMM"), QStringLiteral("TKC.15.IMM")}));
    EXPECT_TRUE(broker->SubscribedEvents().isEmpty());
    server->setSubscribeReply(QStringLiteral("1"));
    broker->DisconnectBroker();
}

// The connection is lost under a subscription's own request and re-established: the change is
// safe to ask for again and is, unless a later wish for the name came while it was made.
TEST_F(BrokerFaultTest, ASubscriptionChangeLostUnderItsRequestIsAskedAgainOnTheNewConnection)
{
    const struct
    {
        const char *name;
        bool subscribe;
        std::optional<bool> laterWish; // asked behind the question, for the same name
        bool held;                     // the server holds the name afterwards
    } rows[] = {
        {"subscribe", true, std::nullopt, true},
        {"unsubscribe", false, std::nullopt, false},
        {"subscribe, then dropped behind the question", true, false, false},
        {"unsubscribe, then taken again behind the question", false, true, true},
    };
    const QString name = QStringLiteral("TKC.15.IMM");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        testkit::FakeClock clock;
        HookedPrompts prompts;
        connectBroker();
        if (!row.subscribe)
            ASSERT_TRUE(broker->SetEventSubscription(name, true));
        server->injectFault({row.subscribe ? 'S' : 'U', {}}, {.drop = Fault::Drop::CloseAfterRead});
        prompts.hook = [&](const ui::MessageRequest &request) {
            if (row.laterWish && request.text.contains(kReconnect))
                EXPECT_TRUE(broker->SetEventSubscription(name, *row.laterWish));
        };
        prompts.answer(ui::IDYES, kReconnect, QStringLiteral("Connection Lost"));
        try {
            broker->SetEventSubscription(name, row.subscribe);
        } catch (const EBrokerError &e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        EXPECT_TRUE(broker->Connected());
        EXPECT_EQ(server->isSubscribed(QStringLiteral("42"), name), row.held);
        EXPECT_EQ(broker->SubscribedEvents().contains(name), row.held);
        EXPECT_EQ(prompts.messages().size(), 1) << qPrintable(prompts.messages().join(u'|'));
        broker->DisconnectBroker();
        server->clearFaults();
        server->unsubscribe(QStringLiteral("42"), name);
    }
}

TEST_F(BrokerFaultTest, DecliningReconnectionDisconnects)
{
    testkit::FakeClock clock;
    testkit::ScriptedPrompts prompts;
    connectBroker();
    server->injectFault({'R', {}}, {.drop = Fault::Drop::ResetAfterRead});
    prompts.answer(ui::IDNO, kReconnect);
    EXPECT_THROW(broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("x")}), EBrokerError);
    EXPECT_FALSE(broker->Connected());
    // Asked as every question is: with its "? " and a beep.
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.messages().first(),
              QStringLiteral("The connection to the host has been terminated.\r\n\r\nDo you wish to reconnect? "));
    EXPECT_EQ(prompts.beeps(), 1);
}

TEST_F(BrokerFaultTest, ACallThatNeverLeftBecauseReconnectionWasDeclinedIsRefusedNotUnknown)
{
    testkit::FakeClock clock;
    testkit::ScriptedPrompts prompts;
    connectBroker();
    ASSERT_TRUE(testkit::waitFor([&] { return broker->Poller()->Cycles() >= 1; }));
    server->closeAllConnections();
    ASSERT_TRUE(testkit::waitFor([&] { return server->openConnections() == 0; }));
    prompts.answer(ui::IDNO, kReconnect);
    server->clearLog();
    try {
        broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("never")});
        ADD_FAILURE() << "a call on a closed connection succeeded";
    } catch (const EBrokerError &e) {
        EXPECT_EQ(e.outcome(), CallOutcome::Refused);
    }
    EXPECT_EQ(echoed(QStringLiteral("never")), 0);
}

TEST_F(BrokerFaultTest, ReconnectionGivesUpAfterTwentyOneAttempts)
{
    testkit::FakeClock clock;
    testkit::ScriptedPrompts prompts;
    connectBroker();
    server->setRefuseConnections(true);
    server->closeAllConnections();
    ASSERT_TRUE(testkit::waitFor([&] { return server->openConnections() == 0; }));
    prompts.answer(ui::IDYES, kReconnect);
    prompts.answer(ui::IDOK, QStringLiteral("could not be re-established"), QStringLiteral("Connection Lost"));
    const qint64 before = clock.slept();
    EXPECT_THROW(broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("x")}), EBrokerError);
    EXPECT_FALSE(broker->Connected());
    EXPECT_GE(clock.slept() - before, 60000); // twenty pauses of 3 seconds
    server->setRefuseConnections(false);
}

TEST_F(BrokerFaultTest, FailedReconnectionSaysWhatHappenedAndTheCallerGetsTheSameError)
{
    struct Row
    {
        const char *name;
        bool refuse;          // every attempt refused, or the socket opens and the sign-on ends
        TSignonEnd signonEnd; // how the sign-on ended, when it ran
        int code;
        const char *action;
        TConnectionLoss::Reason reason;
        bool told;            // the broker says so itself (a failure, not the user's choice)
    } rows[] = {
        {"all attempts refused", true, TSignonEnd::None, WSAECONNREFUSED, "Connect", TConnectionLoss::AttemptsFailed, true},
        {"sign-on refused", false, TSignonEnd::Failed, XWB_BadSignOn, "Authentication", TConnectionLoss::SignonFailed, true},
        {"sign-on timed out", false, TSignonEnd::TimedOut, XWB_BadSignOn, "Authentication", TConnectionLoss::SignonTimedOut, true},
        {"sign-on cancelled", false, TSignonEnd::Cancelled, XWB_BadSignOn, "Authentication", TConnectionLoss::SignonCancelled,
         false},
    };
    for (const Row &row : rows) {
        // The request never sent (the loss found before it went out), or read by the server
        // before the connection dropped.
        for (const bool requestSent : {false, true}) {
            SCOPED_TRACE(row.name);
            SCOPED_TRACE(requestSent ? "request read by the server" : "request never sent");
            testkit::FakeClock clock;
            testkit::ScriptedPrompts prompts;
            signonResult = true;
            connectBroker();
            int disconnects = 0;
            broker->OnDisconnect = [&](TzvRPCB *) { ++disconnects; };
            server->setRefuseConnections(row.refuse);
            signonResult = row.refuse;
            broker->SetSignonHandler([&](TzvRPCBroker &b, bool) {
                b.setSignonEnd(row.signonEnd);
                return false;
            });
            if (requestSent) {
                server->injectFault({'R', QStringLiteral("ECHO")}, {.drop = Fault::Drop::CloseAfterRead});
            } else {
                server->closeAllConnections();
                ASSERT_TRUE(testkit::waitFor([&] { return server->openConnections() == 0; }));
            }
            prompts.answer(ui::IDYES, kReconnect);
            if (row.told)
                prompts.answer(ui::IDOK, QStringLiteral("The connection to the server was lost"), QStringLiteral("Connection Lost"));
            try {
                broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("x")});
                ADD_FAILURE() << "the call succeeded";
            } catch (const EBrokerError &e) {
                // The caller gets the error as it was raised, in its usual form, saying whether
                // its request had reached the server before the loss.
                EXPECT_EQ(e.Code, row.code);
                EXPECT_EQ(e.Action, QLatin1String(row.action));
                EXPECT_EQ(e.message(), BrokerErrorMessage(e.Action, e.Error));
                EXPECT_EQ(e.outcome(), requestSent ? CallOutcome::Unknown : CallOutcome::Refused);
                EXPECT_EQ(CallOutcomeOf(e), e.outcome());
                EXPECT_EQ(broker->lastLoss().reason, row.reason);
                EXPECT_EQ(broker->lastLoss().code, row.code);
                // A failure is told in plain words, with that error's details below; the user's own
                // Cancel is no server fault and is left to the caller.
                ASSERT_EQ(prompts.messages().size(), row.told ? 2 : 1);
                const QString text = ConnectionLossText(broker->lastLoss());
                if (row.told)
                    EXPECT_EQ(prompts.messages().at(1), text);
                EXPECT_EQ(text.contains(QLatin1String("Check that the server is running")), row.refuse);
                EXPECT_EQ(text.endsWith(e.Error), row.reason == TConnectionLoss::AttemptsFailed || row.reason == TConnectionLoss::SignonFailed);
            }
            // Disconnected, and the owner heard of it once.
            EXPECT_FALSE(broker->Connected());
            EXPECT_EQ(disconnects, 1);
            broker->OnDisconnect = nullptr;
            server->setRefuseConnections(false);
            broker->SetSignonHandler([this](TzvRPCBroker &b, bool reconnection) {
                ++signons;
                lastSignonWasReconnection = reconnection;
                b.SetSessionInfo(QStringLiteral("42^value^division"));
                return signonResult;
            });
            // Read by the server before the drop, and never sent again.
            EXPECT_EQ(echoed(QStringLiteral("x")), requestSent ? 1 : 0);
            server->clearFaults();
            server->clearLog();
        }
    }
}

TEST(ConnectionLossText, SaysWhatHappenedWhatToDoAndWhatBecameOfTheRequest)
{
    const auto loss = [](TConnectionLoss::Reason reason) {
        TConnectionLoss l;
        l.reason = reason;
        l.action = QStringLiteral("Connect");
        l.error = QStringLiteral("Connection refused");
        l.code = WSAECONNREFUSED;
        return l;
    };
    EXPECT_EQ(ConnectionLossText(loss(TConnectionLoss::AttemptsFailed)),
              QStringLiteral("The connection to the server was lost and could not be re-established.\r\n\r\n"
                             "Check that the server is running and that this computer can reach it over the "
                             "network, then sign on again.\r\n\r\n"
                             "Details:  Connect - Connection refused"));
    const struct
    {
        TConnectionLoss::Reason reason;
        const char *says;
        bool serverFault;
        bool details;
    } rows[] = {
        {TConnectionLoss::NotOffered, "was lost.", false, false},
        {TConnectionLoss::Declined, "you chose not to reconnect", false, false},
        {TConnectionLoss::Cancelled, "you stopped the attempts", false, false},
        {TConnectionLoss::AttemptsFailed, "could not be re-established", true, true},
        {TConnectionLoss::SignonCancelled, "the sign-on was cancelled", false, false},
        {TConnectionLoss::SignonTimedOut, "closed itself after a minute without typing", false, false},
        {TConnectionLoss::SignonFailed, "the sign-on did not complete", false, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.says);
        const QString text = ConnectionLossText(loss(row.reason));
        EXPECT_TRUE(text.startsWith(QLatin1String("The connection to the server was lost"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(row.says))) << text.toStdString();
        EXPECT_EQ(text.contains(QLatin1String("Check that the server is running")), row.serverFault);
        EXPECT_EQ(text.contains(QLatin1String("Details:  Connect - Connection refused")), row.details);
        // What became of the request under way, when one was.
        EXPECT_FALSE(text.contains(QLatin1String("request under way")));
        EXPECT_TRUE(ConnectionLossText(loss(row.reason), CallOutcome::Unknown)
                        .contains(QLatin1String("The request under way had reached the server before the connection was lost: "
                                                "it may have been carried out.")));
        EXPECT_TRUE(ConnectionLossText(loss(row.reason), CallOutcome::Refused)
                        .contains(QLatin1String("The request under way was not sent to the server.")));
    }
}

namespace {

// A fake clock that lets a test look in on the main thread's waits between reconnection
// attempts, and adds them up apart from the poller's own waits on another thread.
class PauseWatchingClock : public testkit::FakeClock
{
public:
    std::function<void()> onPause;
    qint64 sleptOnMainThread = 0;
    int lastSleepMs = 0;
    void sleep(int ms) override
    {
        if (QThread::currentThread() == qApp->thread()) {
            sleptOnMainThread += ms;
            lastSleepMs = ms;
            if (onPause)
                onPause();
        }
        FakeClock::sleep(ms);
    }
};

TfrmModelessDialog *visibleNotice()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *notice = qobject_cast<TfrmModelessDialog *>(w);
        if (notice && notice->isVisible())
            return notice;
    }
    return nullptr;
}

// Counts the paint events a window gets.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

// The attempts are over once the socket stands: the notice is taken away before the sign-on
// form shows, so that form is never drawn under it.
TEST_F(BrokerFaultTest, TheReconnectionNoticeIsGoneBeforeTheSignOnShows)
{
    testkit::FakeClock clock;
    testkit::ScriptedPrompts prompts;
    connectBroker();
    ASSERT_TRUE(testkit::waitFor([&] { return broker->Poller()->Cycles() >= 1; }));
    bool signedOnAgain = false;
    QPointer<TfrmModelessDialog> noticeAtSignOn;
    broker->SetSignonHandler([&](TzvRPCBroker &b, bool reconnection) {
        if (reconnection) {
            signedOnAgain = true;
            noticeAtSignOn = visibleNotice();
        }
        b.SetSessionInfo(QStringLiteral("42^value^division"));
        return true;
    });
    server->closeAllConnections();
    ASSERT_TRUE(testkit::waitFor([&] { return server->openConnections() == 0; }));
    prompts.answer(ui::IDYES, kReconnect, QStringLiteral("Connection Lost"));
    EXPECT_EQ(broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("x")}), QStringLiteral("x"));
    EXPECT_TRUE(signedOnAgain);
    EXPECT_EQ(noticeAtSignOn.data(), nullptr);
    broker->DisconnectBroker();
}

TEST_F(BrokerFaultTest, ReconnectionNoticeShowsEachAttemptAndNoRequestGoesOutMeanwhile)
{
    PauseWatchingClock clock;
    testkit::ScriptedPrompts prompts;
    connectBroker();
    server->setRefuseConnections(true);
    server->closeAllConnections();
    ASSERT_TRUE(testkit::waitFor([&] { return server->openConnections() == 0; }));
    prompts.answer(ui::IDYES, kReconnect);
    prompts.answer(ui::IDOK, QStringLiteral("could not be re-established"));

    QStringList texts;
    QList<int> paints;
    PaintCounter counter;
    QPointer<TfrmModelessDialog> seen;
    bool timedOut = false;
    QString nestedError = QStringLiteral("not run");
    QObject context;
    clock.onPause = [&] {
        TfrmModelessDialog *notice = visibleNotice();
        ASSERT_NE(notice, nullptr);
        if (!seen) {
            seen = notice;
            notice->installEventFilter(&counter);
            // What a busy program has pending while the attempts run: a posted call that asks
            // the server something, and a timer that is due.
            QMetaObject::invokeMethod(
                &context,
                [&] {
                    broker->SaveState();
                    try {
                        broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("nested")});
                        nestedError.clear();
                    } catch (const EBrokerError &e) {
                        nestedError = e.Error;
                        EXPECT_EQ(e.outcome(), CallOutcome::Refused);
                    }
                    broker->RestoreState();
                },
                Qt::QueuedConnection);
            QTimer::singleShot(1, &context, [&] { timedOut = true; });
        }
        EXPECT_EQ(notice, seen.data());
        // Nothing else of the program takes input meanwhile; the notice's Cancel does.
        EXPECT_EQ(QApplication::activeModalWidget(), notice);
        ASSERT_TRUE(notice->btnCancel);
        EXPECT_TRUE(notice->btnCancel->isEnabled());
        texts << notice->pnlMsg->text();
        paints << counter.paints;
        EXPECT_FALSE(timedOut);
    };
    const qint64 before = clock.sleptOnMainThread;
    EXPECT_THROW(broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("x")}), EBrokerError);
    clock.onPause = nullptr;
    // The posted call ran, and its request was refused without going out; the timer waited.
    EXPECT_TRUE(nestedError.contains(QStringLiteral("being re-established"))) << qPrintable(nestedError);
    EXPECT_FALSE(timedOut);
    // Twenty pauses of 3 seconds, drawn in slices: the slices add up to the same time.
    EXPECT_GE(clock.sleptOnMainThread - before, 60000);
    EXPECT_LT(clock.sleptOnMainThread - before, 63000);

    QStringList attempts; // the texts of the waits, each once
    for (const QString &t : texts) {
        if (attempts.isEmpty() || attempts.last() != t)
            attempts << t;
    }
    ASSERT_EQ(attempts.size(), 20);
    for (int i = 0; i < attempts.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(attempts.at(i),
                  QStringLiteral("\nAttempting to re-establish a connection to the host...\nAttempt %1 of 21...").arg(i + 1));
    }
    // Painted again and again through the pauses.
    for (int i = 1; i < paints.size(); ++i)
        EXPECT_GT(paints.at(i), paints.at(i - 1)) << "wait " << i + 1;
    // The notice is gone; the timer runs once the program is back in its loop.
    EXPECT_EQ(visibleNotice(), nullptr);
    EXPECT_TRUE(testkit::waitFor([&] { return timedOut; }));
    server->setRefuseConnections(false);
}

// The notice's Cancel ends the attempts at once, in a pause between two of them or while one
// waits for the server. The call then fails as when the connection cannot be had back: a
// request that never went out is refused, one the server had read is unknown.
TEST_F(BrokerFaultTest, CancelOnTheReconnectionNoticeEndsTheAttemptsAtOnce)
{
    enum class When { InAPause, WhileAnAttemptWaits };
    const struct
    {
        const char *name;
        When when;
        bool requestSent;
    } rows[] = {
        {"in a pause, request never sent", When::InAPause, false},
        {"in a pause, request read by the server", When::InAPause, true},
        {"while an attempt waits, request never sent", When::WhileAnAttemptWaits, false},
        {"while an attempt waits, request read by the server", When::WhileAnAttemptWaits, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        PauseWatchingClock clock;
        testkit::ScriptedPrompts prompts;
        connectBroker();
        ASSERT_TRUE(testkit::waitFor([&] { return broker->Poller()->Cycles() >= 1; }));
        int disconnects = 0;
        broker->OnDisconnect = [&](TzvRPCB *) { ++disconnects; };
        if (row.when == When::WhileAnAttemptWaits)
            prompts.answer(ui::IDYES, kReconnect, QStringLiteral("Connection Lost"));
        server->clearLog();
        if (row.requestSent)
            server->injectFault({'R', QStringLiteral("ECHO")}, {.drop = Fault::Drop::CloseAfterRead});
        else
            server->closeAllConnections();
        ASSERT_TRUE(row.requestSent || testkit::waitFor([&] { return server->openConnections() == 0; }));

        int slices = 0;
        QString pressedAt; // the attempt the notice showed at the press
        QObject context;
        std::function<void()> pressWhenHeld;
        if (row.when == When::InAPause) {
            // Every attempt is refused; Cancel is pressed in the third pause (of twelve slices).
            prompts.answer(ui::IDYES, kReconnect, QStringLiteral("Connection Lost")).during([&] { server->setRefuseConnections(true); });
            clock.onPause = [&] {
                if (clock.lastSleepMs == 250 && ++slices == 2 * 12 + 6) {
                    TfrmModelessDialog *notice = visibleNotice();
                    ASSERT_TRUE(notice && notice->btnCancel);
                    pressedAt = notice->pnlMsg->text().section(QLatin1Char('\n'), -1);
                    QTest::mouseClick(notice->btnCancel, Qt::LeftButton);
                }
            };
        } else {
            // The server takes the connection and keeps its answer to the connect request; the
            // press comes while the attempt waits for it.
            server->injectFault({'C', {}}, Fault::held(), 5);
            pressWhenHeld = [&] {
                TfrmModelessDialog *notice = visibleNotice();
                if (server->heldCount() > 0 && notice && notice->btnCancel) {
                    pressedAt = notice->pnlMsg->text().section(QLatin1Char('\n'), -1);
                    notice->btnCancel->click();
                    return;
                }
                QMetaObject::invokeMethod(&context, pressWhenHeld, Qt::QueuedConnection);
            };
            QMetaObject::invokeMethod(&context, pressWhenHeld, Qt::QueuedConnection);
        }
        const qint64 before = clock.sleptOnMainThread;
        try {
            broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("once")});
            ADD_FAILURE() << "the call succeeded";
        } catch (const EBrokerError &e) {
            // The error of the lost request, with its outcome, naming the request (not the socket).
            EXPECT_TRUE(IsConnectionLoss(e.Code)) << e.Code;
            EXPECT_EQ(e.outcome(), row.requestSent ? CallOutcome::Unknown : CallOutcome::Refused);
            EXPECT_EQ(e.Action, QStringLiteral("ECHO"));
            EXPECT_EQ(e.Error, RequestGoneText(e.outcome()));
            EXPECT_FALSE(e.message().contains(QLatin1String("TCP"))) << qPrintable(e.message());
        }
        clock.onPause = nullptr;
        EXPECT_EQ(pressedAt, row.when == When::InAPause ? QStringLiteral("Attempt 3 of 21...") : QStringLiteral("Attempt 1 of 21..."));
        EXPECT_EQ(broker->lastLoss().reason, TConnectionLoss::Cancelled);
        EXPECT_FALSE(broker->Connected());
        EXPECT_EQ(broker->Poller(), nullptr);
        EXPECT_EQ(disconnects, 1);
        // No further attempt, no pause after the press, and nothing said but the question.
        EXPECT_LE(clock.sleptOnMainThread - before, row.when == When::InAPause ? 3 * 3000 + 5000 : 5000);
        EXPECT_EQ(prompts.messages().size(), 1) << qPrintable(prompts.messages().join(u'|'));
        EXPECT_EQ(visibleNotice(), nullptr);
        EXPECT_EQ(echoed(QStringLiteral("once")), row.requestSent ? 1 : 0);
        broker->OnDisconnect = nullptr;
        server->releaseHeld();
        server->clearFaults();
        server->setRefuseConnections(false);
    }
}

TEST_F(BrokerFaultTest, SlowReplyAnsweredNoTimesOutAndTheLateReplyIsSkipped)
{
    testkit::FakeClock clock;
    testkit::ScriptedPrompts prompts;
    connectBroker();
    server->injectFault({'R', QStringLiteral("ECHO")}, {.holdUntilReleased = true});
    runOutLimitsWhileHeld(clock);
    prompts.answer(ui::IDNO, kContinueWaiting + QStringLiteral("? "), QStringLiteral("Confirm"));
    try {
        broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("late")});
        FAIL();
    } catch (const EBrokerError &e) {
        EXPECT_EQ(e.Code, 20000);
        EXPECT_EQ(e.Action, QStringLiteral("Timeout"));
        EXPECT_EQ(e.Error, QStringLiteral("No response from host"));
        EXPECT_EQ(e.outcome(), CallOutcome::Unknown);
    }
    server->releaseHeld();
    expectOverlapOnce();
    EXPECT_TRUE(broker->Connected());
    EXPECT_EQ(broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("next")}), QStringLiteral("next"));
}

TEST_F(BrokerFaultTest, SlowReplyAnsweredYesKeepsWaiting)
{
    testkit::FakeClock clock;
    HookedPrompts prompts;
    connectBroker();
    server->injectFault({'R', QStringLiteral("ECHO")}, {.holdUntilReleased = true});
    runOutLimitsWhileHeld(clock);
    qint64 askedAfter = -1;
    const qint64 start = clock.monotonicMs();
    prompts.hook = [&](const ui::MessageRequest &) {
        askedAfter = clock.monotonicMs() - start;
        server->releaseHeld();
    };
    prompts.answer(ui::IDYES, kContinueWaiting);
    EXPECT_EQ(broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("slow")}), QStringLiteral("slow"));
    EXPECT_GE(askedAfter, 5000);
    EXPECT_LT(askedAfter, 6000);
}

// A test's clock moves during a wait on the socket by the real time waited: a reply that takes
// longer than a loaded machine's scheduling delays comes with no time-out and no question (the
// strict responder would fail the test on one).
TEST_F(BrokerFaultTest, OnAFakeClockASlowReplyIsWaitedForAsOnTheSystemClock)
{
    testkit::FakeClock clock;
    connectBroker();
    server->injectFault({'R', QStringLiteral("ECHO")}, Fault::delayed(600));
    const qint64 start = clock.monotonicMs();
    EXPECT_EQ(broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("slow")}), QStringLiteral("slow"));
    EXPECT_LT(clock.monotonicMs() - start, 5000);
}

// On the system clock a reply is waited for by the read itself, a read that blocks for at most
// a second: a reply after that second still comes, and one that never comes still times out.
TEST_F(BrokerFaultTest, OnTheSystemClockSlowRepliesAreWaitedForUpToTheLimit)
{
    connectBroker();
    QByteArray payload = EncodeRequest(rtRPC, {QStringLiteral("UID"), QStringLiteral("CTX"), QStringLiteral("VER"), QStringLiteral("RPC"), QStringLiteral("ASY")},
                                       {QStringLiteral("42"), QString(), QStringLiteral("0"), QStringLiteral("ECHO"), QStringLiteral("0")});
    AppendParamTriple(payload, 1, {}, QStringLiteral("slow"));

    // Past the first blocking read, well inside the limit.
    server->injectFault({'R', QStringLiteral("ECHO")}, Fault::delayed(1500));
    EXPECT_EQ(broker->Transact(payload, 5, false).text(), QStringLiteral("slow"));

    // Held longer than the limit of one second (the server lets go by itself after 20 s, so a
    // read without its bound would get the reply instead of the time-out).
    server->injectFault({'R', QStringLiteral("ECHO")}, {.delayMs = 20000, .holdUntilReleased = true});
    try {
        broker->Transact(payload, 1, false);
        ADD_FAILURE() << "a reply held past the limit was waited for";
    } catch (const EBrokerError &e) {
        EXPECT_EQ(e.Action, QStringLiteral("Timeout"));
        EXPECT_EQ(e.outcome(), CallOutcome::Unknown);
    }
    server->releaseHeld();
    expectOverlapOnce();
    EXPECT_EQ(broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("next")}), QStringLiteral("next"));
    broker->DisconnectBroker();
}

TEST_F(BrokerFaultTest, UnlimitedTimeLimitStillAsksEveryThirtySeconds)
{
    testkit::FakeClock clock;
    HookedPrompts prompts;
    connectBroker();
    broker->SetRPCTimeLimit(std::numeric_limits<int>::max());
    server->injectFault({'R', QStringLiteral("ECHO")}, {.holdUntilReleased = true});
    runOutLimitsWhileHeld(clock);
    QList<qint64> asked;
    const qint64 start = clock.monotonicMs();
    prompts.hook = [&](const ui::MessageRequest &) {
        asked << clock.monotonicMs() - start;
        if (asked.size() == 2)
            server->releaseHeld();
    };
    prompts.answer(ui::IDYES, kContinueWaiting).answer(ui::IDYES, kContinueWaiting);
    EXPECT_EQ(broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("x")}), QStringLiteral("x"));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_GE(asked[0], 30000);
    EXPECT_LT(asked[0], 31000);
    EXPECT_GE(asked[1] - asked[0], 30000);
}

TEST_F(BrokerFaultTest, SecondExchangeOnTheSameThreadIsRefused)
{
    testkit::FakeClock clock;
    HookedPrompts prompts;
    connectBroker();
    server->injectFault({'R', QStringLiteral("ECHO")}, {.holdUntilReleased = true});
    runOutLimitsWhileHeld(clock);
    bool refused = false;
    prompts.hook = [&](const ui::MessageRequest &) {
        // What a timer or an event delivery would do while the question box is open.
        try {
            broker->SaveState();
            broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("nested")});
        } catch (const EBrokerError &) {
            refused = true;
        }
        broker->RestoreState();
        server->releaseHeld();
    };
    prompts.answer(ui::IDYES, kContinueWaiting);
    EXPECT_EQ(broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("outer")}), QStringLiteral("outer"));
    EXPECT_TRUE(refused);
    EXPECT_EQ(handled(QStringLiteral("ECHO")), 1);
}

TEST_F(BrokerFaultTest, MalformedRepliesTimeOut)
{
    struct Row
    {
        const char *name;
        Fault fault;
    } rows[] = {
        {"no terminator", {.holdUntilReleased = false, .noTerminator = true}},
        {"wrong sequence byte", {.sequence = quint8(7)}},
        {"only the sequence byte", {.rawReply = QByteArray(1, char(0xFF))}},
    };
    testkit::FakeClock clock;
    testkit::ScriptedPrompts prompts;
    connectBroker();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        server->injectFault({'R', QStringLiteral("ECHO")}, row.fault);
        // Once the reply is written the rest never comes: the call's limit runs out then, not
        // sooner (a Query the poller sends between the rows waits in real time).
        server->clearLog();
        clock.runOutIoWaitsWhile([this] { return QThread::currentThread() == qApp->thread() && server->replyWrites() > 0; });
        prompts.answer(ui::IDNO, kContinueWaiting);
        try {
            broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("x")});
            ADD_FAILURE() << "no error";
        } catch (const EBrokerError &e) {
            EXPECT_EQ(e.Code, 20000);
        }
    }
    clock.runOutIoWaitsWhile({});
    // Garbage before the frame that holds no terminator joins the stale bytes and is skipped
    // with them when it ends in one.
    QByteArray garbage("\x01\x00junk\xff", 7);
    garbage[0] = char(quint8(CurrentSequence() + 101));
    server->injectFault({'R', QStringLiteral("ECHO")}, {.garbageBefore = garbage});
    EXPECT_EQ(broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("ok")}), QStringLiteral("ok"));
}

TEST_F(BrokerFaultTest, OversizedReplyRaisesTcpReadAndDrains)
{
    connectBroker();
    SetMaxReplySize(64 * 1024);
    server->setHandler(QStringLiteral("BIG"), [](const testkit::RpcContext &) {
        return testkit::RpcReply::text(QString(1 << 20, QLatin1Char('x')));
    });
    try {
        broker->CallRPCStr(QStringLiteral("BIG"), {});
        FAIL();
    } catch (const EBrokerError &e) {
        EXPECT_EQ(e.Action, QStringLiteral("TCP Read"));
        EXPECT_EQ(e.Code, 10040);
        // Not a datagram text: what was exceeded, and which setting sets it.
        EXPECT_EQ(e.Error, QStringLiteral("The reply from the server exceeded the maximum reply size of 64 KB. The "
                                          "MaxReplySize key (in megabytes) of the Settings section in zvBroker.ini sets it."));
    }
    EXPECT_TRUE(broker->Connected());
    EXPECT_EQ(broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("usable")}), QStringLiteral("usable"));
}

TEST_F(BrokerFaultTest, ImpostorCallBackIsClosedAndTheServerIsAccepted)
{
    server->setConnectReply({Handshake::CallBack, 0, QStringLiteral("1.1"), false});
    std::atomic<int> impostorBytes{-1};
    std::atomic<bool> impostorConnected{false};
    int impostor = -1;
    server->setCallbackHook([&](const testkit::CallbackInfo &info) {
        impostor = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, "127.0.0.2", &from.sin_addr);
        ::bind(impostor, reinterpret_cast<sockaddr *>(&from), sizeof from);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(info.port);
        ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        impostorConnected = ::connect(impostor, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0;
        return true;
    });
    connectBroker();
    EXPECT_TRUE(impostorConnected.load());
    EXPECT_EQ(broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("secret")}), QStringLiteral("secret"));
    // The impostor got nothing and was closed.
    char buf[64];
    timeval tv{2, 0};
    ::setsockopt(impostor, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    impostorBytes = int(::recv(impostor, buf, sizeof buf, 0));
    EXPECT_LE(impostorBytes.load(), 0);
    ::close(impostor);
}

TEST_F(BrokerFaultTest, CallBackFromAnotherAddressIsTakenOnlyWhenTheSettingsListIt)
{
    testkit::FakeClock clock;
    server->setConnectReply({Handshake::CallBack, 0, QStringLiteral("1.1"), false});
    // The server calls back from its second interface.
    server->setCallbackSourceAddress(QStringLiteral("127.0.0.2"));
    {
        // Once the broker has closed the call-back it does not take, nothing more comes.
        clock.runOutIoWaitsWhile([this] { return server->callBacks() == 1 && server->openConnections() == 1; });
        testkit::ScriptedPrompts prompts;
        prompts.answer(ui::IDNO, kContinueWaiting).answer(ui::IDNO, QStringLiteral("Connection attempt failed.  Retry"));
        try {
            broker->ConnectBroker();
            ADD_FAILURE() << "a call-back from an address nobody allowed was taken";
        } catch (const EBrokerError &e) {
            EXPECT_EQ(e.Code, 20000);
            EXPECT_TRUE(e.Error.endsWith(QStringLiteral("(host 127.0.0.1, port %1)").arg(server->port())))
                << e.Error.toStdString();
        }
        EXPECT_FALSE(broker->Connected());
        clock.runOutIoWaitsWhile({});
    }

    WriteSetting(ssSettings, QStringLiteral("CallbackAddresses"), QStringLiteral("10.9.9.9; 127.0.0.2, not-an-address"));
    connectBroker();
    EXPECT_EQ(broker->GetServerAddress(), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("via NAT")}), QStringLiteral("via NAT"));
    DeleteSetting(ssSettings, QStringLiteral("CallbackAddresses"));
}
