#include "BrokerFixture.h"

#include "platform/ui/Guard.h"

// Faults are written with designated initializers; the members left out keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace zv;
using namespace zv::brokertest;
using zv::testkit::Fault;

namespace {

class TPollTest : public BrokerTest
{
protected:
    // Connected, with the poller's first cycle over: from here on only the test starts one.
    void connectAndSettle()
    {
        connectBroker();
        ASSERT_TRUE(testkit::waitFor([&] { return broker->Poller()->Cycles() >= 1; }));
    }

    // Runs exactly one more cycle and waits for its end, however long a loaded machine takes
    // over it. The pause is woken rather than run out on the clock: a wake given before the
    // poller has begun its pause still ends it, where time moved on then would be spent on the
    // old pause and the new one would wait for ever. Call it only between cycles.
    void runOneCycle()
    {
        TPoll *poll = broker->Poller();
        ASSERT_NE(poll, nullptr);
        const int before = poll->Cycles();
        poll->Wake();
        ASSERT_TRUE(testkit::waitFor([&] { return broker->Poller() != poll || poll->Cycles() > before; }, 60000));
    }

    testkit::FakeClock clock;
};

// A clock whose waits fail on the polling thread while armed: a fault inside a cycle that is
// not a broker error.
class FaultyPollClock : public testkit::FakeClock
{
public:
    mutable std::atomic<int> faults{0};
    int ioWaitSliceMs(qint64 remainingMs) const override
    {
        if (QThread::currentThread()->objectName() == QLatin1String("zvBrokerPoll") && faults.load() > 0) {
            --faults;
            throw std::runtime_error("the poll cycle broke");
        }
        return FakeClock::ioWaitSliceMs(remainingMs);
    }
};

// A broker on the faulty clock, with the error reports and events it gathers. They are members,
// so they outlive the broker, whose poll thread calls the clock and hands on reports and events
// until TearDown ends it.
class FaultyPollTest : public BrokerTest
{
protected:
    void TearDown() override
    {
        BrokerTest::TearDown();
        ui::setErrorReporter(previousReporter);
    }

    FaultyPollClock faulty;
    QStringList reports;
    QStringList got;
    const ui::ErrorReporter previousReporter = ui::setErrorReporter([this](const QString &message) { reports << message; });
};

} // namespace

TEST_F(TPollTest, CreatingThePollerSendsOneIdleQuery)
{
    connectBroker();
    ASSERT_TRUE(testkit::waitFor([&] { return broker->Poller()->Cycles() >= 1; }));
    // Nothing else moves the clock, so a second Query now would be one sent back to back.
    EXPECT_FALSE(testkit::waitFor([&] { return server->requestCount('Q') > 1; }, 300));
    EXPECT_EQ(server->requestCount('Q'), 1);
}

TEST_F(FaultyPollTest, AFaultThatIsNotTheBrokersIsReportedOnceAndPollingGoesOn)
{
    connectBroker();
    ASSERT_TRUE(testkit::waitFor([&] { return broker->Poller()->Cycles() >= 1; }));
    broker->OnEvent = [this](TzvRPCB *, const QString &name, const QString &) { got << name; };

    const int queries = server->requestCount('Q');
    faulty.faults = 2;
    nextPollCycle(faulty);
    nextPollCycle(faulty);
    ASSERT_TRUE(testkit::waitFor([&] { return !reports.isEmpty(); }));
    EXPECT_TRUE(broker->Poller()->Active());
    // A Query after the two that failed has reached the server, so those two are answered
    // and cannot take the event below with them.
    nextPollCycle(faulty);
    ASSERT_TRUE(testkit::waitFor([&] { return server->requestCount('Q') >= queries + 3; }));

    // The next cycles fetch what is pending; the two faults in a row were one report.
    server->queueEvent(QStringLiteral("42"), QStringLiteral("STILL.POLLING"), {});
    ASSERT_TRUE(testkit::waitFor([&] {
        if (got.isEmpty())
            nextPollCycle(faulty);
        return !got.isEmpty();
    }));
    EXPECT_EQ(got, QStringList{QStringLiteral("STILL.POLLING")});
    EXPECT_EQ(reports, QStringList{QStringLiteral("the poll cycle broke")});
    EXPECT_TRUE(broker->Connected());
    // The abandoned Query's late reply may still be on its way when the next one goes out.
    expectOverlapOnce();
}

TEST_F(TPollTest, ServerEventsArriveOnTheMainThreadInOrder)
{
    connectBroker();
    QStringList got;
    bool offMain = false;
    int savedStates = -1;
    broker->OnEvent = [&](TzvRPCB *sender, const QString &name, const QString &data) {
        offMain = offMain || QThread::currentThread() != QCoreApplication::instance()->thread();
        savedStates = sender->SavedStateCount();
        got << name + QLatin1Char('=') + data;
    };
    for (int i = 0; i < 5; ++i)
        server->queueEvent(QStringLiteral("42"), QStringLiteral("TKC.7.PED"), QStringLiteral("n%1\r\nline").arg(i));
    nextPollCycle(clock);
    ASSERT_TRUE(testkit::waitFor([&] { return got.size() == 5; }));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(got[i], QStringLiteral("TKC.7.PED=n%1\r\nline").arg(i));
    EXPECT_FALSE(offMain);
    EXPECT_EQ(savedStates, 1); // bracketed by SaveState / RestoreState
    EXPECT_EQ(broker->SavedStateCount(), 0);
}

TEST_F(TPollTest, EventWithoutHandlerIsDroppedAndAsyncHandleZeroIsNotDelivered)
{
    connectBroker();
    int asyncs = 0;
    broker->OnAsync = [&](TzvRPCB *, int, const QString &) { ++asyncs; };
    server->queueEvent(QStringLiteral("42"), QStringLiteral("NOBODY"), QStringLiteral("x"));
    server->queueAsyncResult(QStringLiteral("42"), 0, 0, QStringLiteral("lost"));
    nextPollCycle(clock);
    EXPECT_TRUE(testkit::waitFor([&] { return server->pendingCount(QStringLiteral("42")) == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(asyncs, 0);
}

TEST_F(TPollTest, AsynchronousCallResultAndErrorReachTheirHandlers)
{
    connectBroker();
    server->setHandler(QStringLiteral("SLOW JOB"), [](const testkit::RpcContext &call) {
        if (call.request.paramText(1) == QLatin1String("bad"))
            return testkit::RpcReply::error(7, QStringLiteral("job failed"));
        return testkit::RpcReply::text(QStringLiteral("done ") + call.request.paramText(1));
    });
    QStringList results;
    broker->OnAsync = [&](TzvRPCB *, int handle, const QString &data) {
        results << QString::number(handle) + QLatin1Char(':') + data;
    };
    broker->OnAsyncError = [&](TzvRPCB *, int handle, int code, const QString &text) {
        results << QString::number(handle) + QStringLiteral(":error %1 ").arg(code) + text;
    };
    broker->SetParams(QStringLiteral("SLOW JOB"), {QStringLiteral("good")});
    const int h1 = broker->RemoteCall(1).toInt();
    broker->SetParams(QStringLiteral("SLOW JOB"), {QStringLiteral("bad")});
    const int h2 = broker->RemoteCall(1).toInt();
    EXPECT_GT(h1, 0);
    const auto log = server->requests();
    const testkit::BrokerRequest *last = lastOfType(log, 'R');
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->isAsync());
    nextPollCycle(clock);
    ASSERT_TRUE(testkit::waitFor([&] { return results.size() == 2; }));
    EXPECT_EQ(results[0], QStringLiteral("%1:done good").arg(h1));
    EXPECT_EQ(results[1], QStringLiteral("%1:error 7 job failed").arg(h2));
}

TEST_F(TPollTest, IdleReplySetsTheInterval)
{
    connectBroker();
    server->setPollInterval(15);
    nextPollCycle(clock);
    EXPECT_TRUE(testkit::waitFor([&] { return broker->Poller()->Interval() == 15000; }));
    server->setPollInterval(0);
    nextPollCycle(clock);
    EXPECT_EQ(broker->Poller()->Interval(), 15000);
}

TEST_F(TPollTest, OneSlowQueryDoesNotEndTheEvents)
{
    connectAndSettle();
    QStringList got;
    broker->OnEvent = [&](TzvRPCB *, const QString &name, const QString &) { got << name; };
    server->injectFault({'Q', {}}, {.holdUntilReleased = true});
    runOutLimitsWhileHeld(clock);
    expectOverlapOnce();
    runOneCycle(); // the Query times out (no question: the strict responder would fail)
    EXPECT_EQ(server->heldCount(), 1);
    server->releaseHeld();
    EXPECT_TRUE(broker->Poller()->Active());
    // The next cycle's reply comes after the late one, so the server has answered both.
    runOneCycle();
    EXPECT_TRUE(got.isEmpty());
    server->queueEvent(QStringLiteral("42"), QStringLiteral("AFTER"), {});
    // The cycle hands the event to this thread and waits until it was delivered.
    runOneCycle();
    EXPECT_EQ(got, QStringList{QStringLiteral("AFTER")});
    EXPECT_TRUE(broker->Connected());
}

TEST_F(TPollTest, ThreeTimeoutsInARowCountAsALostConnection)
{
    connectAndSettle();
    testkit::ScriptedPrompts prompts;
    prompts.answer(ui::IDNO, kReconnect, QStringLiteral("Connection Lost"));
    prompts.answer(ui::IDOK, QStringLiteral("No response from host"));
    expectOverlapOnce();
    server->injectFault({'Q', {}}, {.holdUntilReleased = true}, 3);
    runOutLimitsWhileHeld(clock);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Two timeouts leave the poller running; the third ends it.
        EXPECT_TRUE(broker->Connected());
        runOneCycle();
        server->releaseHeld();
    }
    ASSERT_TRUE(testkit::waitFor([&] { return !broker->Connected(); }, 60000));
    EXPECT_TRUE(prompts.unused().isEmpty());
}

TEST_F(TPollTest, LostConnectionFoundByThePollerReconnectsAndSubscribesAgain)
{
    connectAndSettle();
    ASSERT_TRUE(broker->SetEventSubscription(QStringLiteral("REGISTRY"), true));
    testkit::ScriptedPrompts prompts;
    prompts.answer(ui::IDYES, kReconnect);
    server->closeAllConnections();
    server->clearLog();
    clock.advance(broker->Poller()->Interval());
    ASSERT_TRUE(testkit::waitFor([&] { return signons == 2; }));
    EXPECT_TRUE(broker->Connected());
    EXPECT_TRUE(lastSignonWasReconnection);
    int subscribed = 0;
    for (const auto &r : server->requests())
        subscribed += r.request.type == 'S' && r.request.event() == QLatin1String("REGISTRY");
    EXPECT_EQ(subscribed, 1);
}

TEST_F(TPollTest, LostConnectionThatCannotBeReopenedIsToldOnceInPlainWords)
{
    connectAndSettle();
    testkit::ScriptedPrompts prompts;
    prompts.answer(ui::IDYES, kReconnect);
    prompts.answer(ui::IDOK, QStringLiteral("could not be re-established"), QStringLiteral("Connection Lost"));
    server->setRefuseConnections(true);
    server->closeAllConnections();
    ASSERT_TRUE(testkit::waitFor([&] { return server->openConnections() == 0; }));
    clock.advance(broker->Poller()->Interval());
    ASSERT_TRUE(testkit::waitFor([&] { return prompts.messages().size() == 2 && !broker->Connected(); }));
    // Not the raw error of the lost poll after it: the plain box has its details.
    EXPECT_TRUE(prompts.messages().at(1).startsWith(QLatin1String("The connection to the server was lost")));
    EXPECT_TRUE(prompts.messages().at(1).contains(QLatin1String("Details:  Connect - ")));
    EXPECT_EQ(broker->Poller(), nullptr);
    server->setRefuseConnections(false);
}

TEST_F(TPollTest, HandlerThatDisconnectsEndsThePollerCleanly)
{
    connectBroker();
    broker->OnEvent = [&](TzvRPCB *sender, const QString &, const QString &) { sender->DisconnectBroker(); };
    server->queueEvent(QStringLiteral("42"), QStringLiteral("BYE"), {});
    server->queueEvent(QStringLiteral("42"), QStringLiteral("NEVER"), {});
    nextPollCycle(clock);
    ASSERT_TRUE(testkit::waitFor([&] { return !broker->Connected(); }, 10000));
    EXPECT_EQ(broker->Poller(), nullptr);
}

// On the system clock with a one-second interval, as a busy program runs: the poller's
// cycles fall between the main thread's calls at their own pace.
TEST_F(BrokerTest, TenThousandCallsWhileThePollerRunsStayInOrder)
{
    server->setPollInterval(1);
    connectBroker();
    QStringList got;
    int nestedCalls = 0;
    broker->OnEvent = [&](TzvRPCB *sender, const QString &name, const QString &) {
        got << name;
        // Handlers may call the broker: the delivery brackets the caller's state.
        if (sender->CallRPCStr(QStringLiteral("ECHO"), {name}) == name)
            ++nestedCalls;
    };
    const int events = 200;
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
        for (int i = 0; i < events && !stop; ++i) {
            server->queueEvent(QStringLiteral("42"), QStringLiteral("E.%1").arg(i, 4, 10, QLatin1Char('0')), {});
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    for (int i = 0; i < 10000; ++i) {
        broker->SetParams(QStringLiteral("ECHO"), {QString::number(i)});
        ASSERT_EQ(broker->StrCall(), QString::number(i));
        if (i % 50 == 0)
            QCoreApplication::processEvents();
    }
    stop = true;
    feeder.join();
    ASSERT_TRUE(testkit::waitFor([&] { return got.size() == events; }, 20000));
    for (int i = 0; i < events; ++i)
        EXPECT_EQ(got[i], QStringLiteral("E.%1").arg(i, 4, 10, QLatin1Char('0')));
    EXPECT_EQ(nestedCalls, events);
    EXPECT_TRUE(server->violations().isEmpty());
    EXPECT_EQ(server->protocolErrors(), 0);
}
