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

    zv::testkit::FakeClock clock;
    std::shared_ptr<MainThreadQueue> queue = std::make_shared<MainThreadQueue>();
    std::atomic<bool> stopped{false};
    std::vector<std::thread> threads;
    std::atomic<int> ran{0};
    std::atomic<int> results[8]{};
    std::mutex errorLock;
    QString error;
};

} // namespace

TEST_F(MainThreadQueueTest, ALateTickStillRunsOneCall)
{
    for (int i = 0; i < 3; ++i)
        callFromThread([this] { ++ran; });
    ASSERT_TRUE(waitForPending(3));
    queue->MainThreadTimerProc(clock.monotonicMs() - 200);
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(queue->pendingCalls(), 2);
    EXPECT_TRUE(queue->isTimerActive()); // what is left waits for the 100 ms timer
    clock.advance(MainThreadQueue::TimerPeriodMs);
    EXPECT_EQ(ran.load(), 3);
    EXPECT_FALSE(queue->isTimerActive());
}

TEST_F(MainThreadQueueTest, ATickSpendsAtMostItsBudget)
{
    for (int i = 0; i < 3; ++i)
        callFromThread([this] {
            ++ran;
            clock.sleep(50);
        });
    ASSERT_TRUE(waitForPending(3));
    queue->MainThreadTimerProc(clock.monotonicMs());
    EXPECT_EQ(ran.load(), 2); // 50 ms, then 100 ms: over the 80 ms budget
    queue->MainThreadTimerProc(clock.monotonicMs());
    EXPECT_EQ(ran.load(), 3);
}

TEST_F(MainThreadQueueTest, ACallOnAnEmptyListTicksAtOnce)
{
    callFromThread([this] { ++ran; });
    EXPECT_TRUE(zv::testkit::waitFor([this] { return ran.load() == 1; }));
    EXPECT_EQ(clock.monotonicMs(), 1'000'000); // no timer needed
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
        queue->MainThreadTimerProc(clock.monotonicMs());
        insideRan = ran.load();
        ++ran;
    });
    ASSERT_TRUE(waitForPending(1));
    callFromThread([this] { ++ran; });
    ASSERT_TRUE(waitForPending(2));
    queue->MainThreadTimerProc(clock.monotonicMs());
    EXPECT_EQ(insideRan, 0);
    EXPECT_EQ(ran.load(), 2);
}
