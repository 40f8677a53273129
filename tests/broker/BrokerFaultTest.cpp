#include "BrokerFixture.h"

#include "broker/BrokerSettings.h"
#include "common/dialogs/ModelessDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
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
        bool refuse;     // every attempt refused, or the socket opens and sign-on fails
        int code;
        const char *action;
    } rows[] = {
        {"all attempts refused", true, WSAECONNREFUSED, "Connect"},
        {"sign-on refused", false, XWB_BadSignOn, "Authentication"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        testkit::FakeClock clock;
        testkit::ScriptedPrompts prompts;
        signonResult = true;
        connectBroker();
        server->setRefuseConnections(row.refuse);
        signonResult = row.refuse;
        server->closeAllConnections();
        ASSERT_TRUE(testkit::waitFor([&] { return server->openConnections() == 0; }));
        prompts.answer(ui::IDYES, kReconnect);
        prompts.answer(ui::IDOK, QStringLiteral("could not be re-established"), QStringLiteral("Connection Lost"));
        try {
            broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("x")});
            ADD_FAILURE() << "the call succeeded";
        } catch (const EBrokerError &e) {
            // The caller gets the error as it was raised, in its usual form.
            EXPECT_EQ(e.Code, row.code);
            EXPECT_EQ(e.Action, QLatin1String(row.action));
            EXPECT_EQ(e.message(), BrokerErrorMessage(e.Action, e.Error));
            // The user was told in plain words, with that error's details below.
            ASSERT_EQ(prompts.messages().size(), 2);
            EXPECT_EQ(prompts.messages().at(1), TzvRPCBroker::ReconnectionFailedText(e));
            EXPECT_TRUE(prompts.messages().at(1).endsWith(e.Error));
        }
        EXPECT_FALSE(broker->Connected());
        server->setRefuseConnections(false);
    }
}

TEST(ReconnectionFailedText, SaysWhatHappenedWhatToDoAndKeepsTheDetails)
{
    const EBrokerError error(QStringLiteral("Connect"), QStringLiteral("Connection refused"), WSAECONNREFUSED);
    EXPECT_EQ(TzvRPCBroker::ReconnectionFailedText(error),
              QStringLiteral("The connection to the server was lost and could not be re-established.\r\n\r\n"
                             "The last request to the server was not completed.\r\n\r\n"
                             "Check that the server is running and that this computer can reach it over the "
                             "network, then sign on again.\r\n\r\n"
                             "Details:  Connect - Connection refused"));
}

namespace {

// A fake clock that lets a test look in on the main thread's waits between reconnection
// attempts, and adds them up apart from the poller's own waits on another thread.
class PauseWatchingClock : public testkit::FakeClock
{
public:
    std::function<void()> onPause;
    qint64 sleptOnMainThread = 0;
    void sleep(int ms) override
    {
        if (QThread::currentThread() == qApp->thread()) {
            sleptOnMainThread += ms;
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

TEST_F(BrokerFaultTest, ReconnectionNoticeShowsEachAttemptAndNothingElseRunsMeanwhile)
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
    bool posted = false, timedOut = false;
    QObject context;
    clock.onPause = [&] {
        TfrmModelessDialog *notice = visibleNotice();
        ASSERT_NE(notice, nullptr);
        if (!seen) {
            seen = notice;
            notice->installEventFilter(&counter);
            // What a busy program has pending while the attempts run: a posted call and a
            // timer that is due.
            QMetaObject::invokeMethod(&context, [&] { posted = true; }, Qt::QueuedConnection);
            QTimer::singleShot(0, &context, [&] { timedOut = true; });
        }
        EXPECT_EQ(notice, seen.data());
        texts << notice->pnlMsg->text();
        paints << counter.paints;
        EXPECT_FALSE(posted);
        EXPECT_FALSE(timedOut);
    };
    const qint64 before = clock.sleptOnMainThread;
    EXPECT_THROW(broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("x")}), EBrokerError);
    clock.onPause = nullptr;
    EXPECT_FALSE(posted);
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
    // Painted again and again through the pauses, without the event loop.
    for (int i = 1; i < paints.size(); ++i)
        EXPECT_GT(paints.at(i), paints.at(i - 1)) << "wait " << i + 1;
    // The notice is gone; what was held back runs once the program is back in its loop.
    EXPECT_EQ(visibleNotice(), nullptr);
    EXPECT_TRUE(testkit::waitFor([&] { return posted && timedOut; }));
    server->setRefuseConnections(false);
}

TEST_F(BrokerFaultTest, SlowReplyAnsweredNoTimesOutAndTheLateReplyIsSkipped)
{
    testkit::FakeClock clock;
    testkit::ScriptedPrompts prompts;
    connectBroker();
    server->injectFault({'R', QStringLiteral("ECHO")}, {.holdUntilReleased = true});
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

TEST_F(BrokerFaultTest, UnlimitedTimeLimitStillAsksEveryThirtySeconds)
{
    testkit::FakeClock clock;
    HookedPrompts prompts;
    connectBroker();
    broker->SetRPCTimeLimit(std::numeric_limits<int>::max());
    server->injectFault({'R', QStringLiteral("ECHO")}, {.holdUntilReleased = true});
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
        prompts.answer(ui::IDNO, kContinueWaiting);
        try {
            broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("x")});
            ADD_FAILURE() << "no error";
        } catch (const EBrokerError &e) {
            EXPECT_EQ(e.Code, 20000);
        }
    }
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
    }

    WriteSetting(ssSettings, QStringLiteral("CallbackAddresses"), QStringLiteral("10.9.9.9; 127.0.0.2, not-an-address"));
    connectBroker();
    EXPECT_EQ(broker->GetServerAddress(), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("via NAT")}), QStringLiteral("via NAT"));
    DeleteSetting(ssSettings, QStringLiteral("CallbackAddresses"));
}
