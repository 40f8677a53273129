#include "imaging/graphics/MainThreadQueue.h"

#include "platform/Error.h"
#include "testkit/FakeClock.h"
#include "testkit/WaitFor.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace zvImaging70;

namespace {

// Several worker threads, each asking the queue for one call.
class MainThreadQueueTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        queue->close();
        for (std::thread &t : threads) {
            if (t.joinable())
                t.join();
        }
    }

    void callFromThread(std::function<void()> method)
    {
        const int index = int(threads.size()) + 1;
        threads.emplace_back([this, method, index] {
            try {
                results[index] = queue->RunInMainThread(stopped, method) ? 1 : 0;
            } catch (const zv::Error &e) {
                std::lock_guard lock(errorLock);
                error = e.message();
            }
        });
    }

    // The program's clock ended, and another put in its place when a test wants one. Clocks end
    // in the reverse order of their making, each putting back the one it found.
    void replaceClock(bool another)
    {
        clock.reset();
        if (another)
            clock = std::make_unique<zv::testkit::FakeClock>();
    }

    // A queue whose budget runs on ticks, which only the test moves.
    void useTicks()
    {
        queue->close();
        queue = std::make_shared<MainThreadQueue>([this] { return ticks.load(); });
    }

    void joinAll()
    {
        for (std::thread &t : threads)
            t.join();
        threads.clear();
    }

    // The tick the first call asked for, run 200 ms late: one call, the rest left to the timer.
    void lateTick()
    {
        ticks += 200;
        QCoreApplication::processEvents();
    }

    // Waits without serving the main thread's events, so no tick runs meanwhile.
    bool waitForPending(int count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (queue->pendingCalls() < count) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    // The program's clock: a test may end it or put another in its place.
    std::unique_ptr<zv::testkit::FakeClock> clock = std::make_unique<zv::testkit::FakeClock>();
    // The queue's own count, moved on by a test that measures the budget.
    std::atomic<qint64> ticks{5000};
    std::shared_ptr<MainThreadQueue> queue = std::make_shared<MainThreadQueue>();
    std::atomic<bool> stopped{false};
    std::vector<std::thread> threads;
    std::atomic<int> ran{0};
    std::atomic<int> results[8]{};
    std::mutex errorLock;
    QString error;
};

} // namespace

TEST_F(MainThreadQueueTest, ALateTickStillRunsOneCallAndTheTimerTheRest)
{
    useTicks();
    for (int i = 0; i < 3; ++i)
        callFromThread([this] { ++ran; });
    ASSERT_TRUE(waitForPending(3));
    lateTick();
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(queue->pendingCalls(), 2);
    EXPECT_TRUE(queue->isTimerActive()); // what is left waits for the 100 ms timer
    // In real time: nothing moves the program's clock meanwhile.
    EXPECT_TRUE(zv::testkit::waitFor([this] { return ran.load() == 3; }));
    EXPECT_FALSE(queue->isTimerActive());
    EXPECT_EQ(clock->monotonicMs(), 1'000'000);
}

TEST_F(MainThreadQueueTest, ATickSpendsAtMostItsBudget)
{
    useTicks();
    for (int i = 0; i < 3; ++i)
        callFromThread([this] {
            ++ran;
            ticks += 50;
        });
    ASSERT_TRUE(waitForPending(3));
    queue->MainThreadTimerProc();
    EXPECT_EQ(ran.load(), 2); // 50 ms, then 100 ms: over the 80 ms budget
    queue->MainThreadTimerProc();
    EXPECT_EQ(ran.load(), 3);
}

TEST_F(MainThreadQueueTest, TheBudgetIsRealTimeNotTheProgramsClock)
{
    const qint64 before = queue->tickCountMs();
    clock->advance(60'000);
    EXPECT_LT(queue->tickCountMs() - before, 60'000);
    // The program's clock jumping inside a call does not cut the batch short.
    useTicks();
    for (int i = 0; i < 3; ++i)
        callFromThread([this] {
            ++ran;
            clock->advance(250);
        });
    ASSERT_TRUE(waitForPending(3));
    queue->MainThreadTimerProc();
    EXPECT_EQ(ran.load(), 3);
}

TEST_F(MainThreadQueueTest, ACallOnAnEmptyListTicksAtOnce)
{
    callFromThread([this] { ++ran; });
    EXPECT_TRUE(zv::testkit::waitFor([this] { return ran.load() == 1; }));
    EXPECT_EQ(clock->monotonicMs(), 1'000'000); // no timer needed
}

// A process's queue outlives every test's clock. Its calls go on when the clock they were
// queued under ends (they once waited on a timer of that clock, which held it dangling), and
// when the next test's clock stands at another time.
TEST_F(MainThreadQueueTest, CallsLeftWhenTheProgramsClockEndsStillRun)
{
    const struct
    {
        const char *name;
        bool nextClock;
    } rows[] = {
        {"the system clock takes over", false},
        {"another fake clock, at an earlier time", true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ran = 0;
        replaceClock(true);
        clock->advance(5000);
        // Calls waiting for the timer as the clock ends.
        useTicks();
        for (int i = 0; i < 3; ++i)
            callFromThread([this] { ++ran; });
        ASSERT_TRUE(waitForPending(3));
        lateTick();
        ASSERT_EQ(queue->pendingCalls(), 2);
        ASSERT_TRUE(queue->isTimerActive());
        replaceClock(row.nextClock);
        EXPECT_TRUE(zv::testkit::waitFor([this] { return ran.load() == 3; }));
        EXPECT_FALSE(queue->isTimerActive());
        joinAll();
        // A batch queued under the one clock and ticked under the next, on real time.
        queue->close();
        queue = std::make_shared<MainThreadQueue>();
        replaceClock(true);
        clock->advance(5000);
        for (int i = 0; i < 3; ++i)
            callFromThread([this] { ++ran; });
        ASSERT_TRUE(waitForPending(3));
        replaceClock(row.nextClock);
        EXPECT_TRUE(zv::testkit::waitFor([this] { return ran.load() == 6; }));
        EXPECT_FALSE(queue->isTimerActive());
        joinAll();
    }
}

TEST_F(MainThreadQueueTest, AnErrorOnTheMainThreadIsRaisedInTheWorker)
{
    callFromThread([] { throw zv::Error(QStringLiteral("decoder failed")); });
    EXPECT_TRUE(zv::testkit::waitFor([this] {
        std::lock_guard lock(errorLock);
        return !error.isEmpty();
    }));
    std::lock_guard lock(errorLock);
    EXPECT_EQ(error, QStringLiteral("decoder failed"));
}

TEST_F(MainThreadQueueTest, AStoppedWorkerIsRefused)
{
    stopped = true;
    callFromThread([this] { ++ran; });
    threads.back().join();
    threads.pop_back();
    EXPECT_EQ(results[1].load(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(ran.load(), 0);
}

TEST_F(MainThreadQueueTest, ClosingReleasesWaitingWorkersAndRefusesNewCalls)
{
    callFromThread([this] { ++ran; });
    ASSERT_TRUE(waitForPending(1));
    results[1] = 2;
    queue->close();
    threads.back().join();
    EXPECT_EQ(results[1].load(), 0); // released, not run
    callFromThread([this] { ++ran; });
    threads.back().join();
    EXPECT_EQ(results[2].load(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(ran.load(), 0);
}

TEST_F(MainThreadQueueTest, ACallThatOpensABoxDoesNotRunTheOthersInside)
{
    int insideRan = -1;
    callFromThread([this, &insideRan] {
        // A box's event loop would tick again here.
        queue->MainThreadTimerProc();
        insideRan = ran.load();
        ++ran;
    });
    ASSERT_TRUE(waitForPending(1));
    callFromThread([this] { ++ran; });
    ASSERT_TRUE(waitForPending(2));
    queue->MainThreadTimerProc();
    EXPECT_EQ(insideRan, 0);
    EXPECT_EQ(ran.load(), 2);
}
