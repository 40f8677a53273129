#include "platform/ui/Clock.h"
#include "platform/ui/Timer.h"
#include "testkit/FakeClock.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using zv::testkit::FakeClock;

TEST(Clock, DeadlineSaturatesInsteadOfWrapping)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    EXPECT_EQ(zv::ui::deadlineAfter(100, 50), 150);
    EXPECT_EQ(zv::ui::deadlineAfter(100, kMax), kMax);
    EXPECT_EQ(zv::ui::deadlineAfter(100, 0), 100);
}

TEST(FakeClock, SleepAdvancesAtOnce)
{
    FakeClock clock;
    const qint64 start = zv::ui::clock().monotonicMs();
    zv::ui::clock().sleep(3000);
    EXPECT_EQ(zv::ui::clock().monotonicMs() - start, 3000);
    EXPECT_EQ(clock.slept(), 3000);
}

TEST(FakeClock, FiresTimersInOrderWhenAdvanced)
{
    FakeClock clock;
    QStringList fired;
    zv::ui::Timer a, b;
    a.setSingleShot(true);
    QObject::connect(&a, &zv::ui::Timer::timeout, [&] { fired << QStringLiteral("a"); });
    QObject::connect(&b, &zv::ui::Timer::timeout, [&] { fired << QStringLiteral("b"); });
    a.start(200);
    b.start(150); // repeating
    clock.advance(100);
    EXPECT_TRUE(fired.isEmpty());
    clock.advance(250);
    EXPECT_EQ(fired, (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(a.isActive());
    EXPECT_TRUE(b.isActive());
    b.stop();
    clock.advance(1000);
    EXPECT_EQ(fired.size(), 3);
}

namespace {

// Waits for a reply that never comes until a limit passes on the clock in force, as the
// broker waits on its socket: real waits of the clock's slice, each told to the clock when
// it found nothing. The real time it took.
qint64 waitForNothing(qint64 limitMs)
{
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return -1;
    QElapsedTimer real;
    real.start();
    const qint64 due = zv::ui::clock().monotonicMs() + limitMs;
    for (qint64 remaining; (remaining = due - zv::ui::clock().monotonicMs()) > 0;) {
        pollfd p{pair[0], POLLIN, 0};
        if (::poll(&p, 1, zv::ui::clock().ioWaitSliceMs(remaining)) == 0)
            zv::ui::clock().ioWaitIdle(remaining);
    }
    ::close(pair[0]);
    ::close(pair[1]);
    return real.elapsed();
}

} // namespace

// A limit on the fake clock passes after as much real waiting as on the system clock, however
// the machine is loaded, and two threads waiting at once do not move it twice. (Less one slice
// at most: a slice that ends after the wait began may have begun before it.)
TEST(FakeClock, AnIoWaitMovesItByNoMoreThanTheRealTimeWaited)
{
    FakeClock clock;
    const int slice = clock.ioWaitSliceMs(1000);
    EXPECT_GE(waitForNothing(100), 100 - slice);
    qint64 otherWaited = 0;
    std::thread other([&] { otherWaited = waitForNothing(100); });
    EXPECT_GE(waitForNothing(100), 100 - slice);
    other.join();
    EXPECT_GE(otherWaited, 100 - slice);

    // Slices that say they found nothing without having waited move it by no more than the
    // real time they took.
    QElapsedTimer real;
    real.start();
    const qint64 start = clock.monotonicMs();
    for (int i = 0; i < 1000; ++i)
        clock.ioWaitIdle(5000);
    EXPECT_LE(clock.monotonicMs() - start, real.elapsed() + slice);
    EXPECT_EQ(clock.slept(), 0); // no pause the code chose
}

TEST(FakeClock, RunsOutTheLimitOfAnIoWaitOnlyWhileTheTestSaysSo)
{
    FakeClock clock;
    bool held = true;
    clock.runOutIoWaitsWhile([&] { return held; });
    qint64 start = clock.monotonicMs();
    clock.ioWaitIdle(5000);
    EXPECT_EQ(clock.monotonicMs() - start, 5000);
    // It moves to the wait's deadline, not past it: a wait that has run out is not moved on.
    start = clock.monotonicMs();
    clock.ioWaitIdle(0);
    EXPECT_EQ(clock.monotonicMs(), start);

    for (const bool cleared : {false, true}) {
        SCOPED_TRACE(cleared ? "cleared" : "the condition false");
        held = false;
        if (cleared) {
            held = true;
            clock.runOutIoWaitsWhile({});
        }
        start = clock.monotonicMs();
        clock.ioWaitIdle(5000);
        EXPECT_LE(clock.monotonicMs() - start, 20); // one slice at most
    }
    EXPECT_EQ(clock.slept(), 0);
}

// A timer keeps the clock it was started on; a test's clock ends while long-lived objects'
// timers still run on it, and those must neither call it afterwards nor count as running.
TEST(Timer, StopsWhenTheClockItRunsOnEnds)
{
    zv::ui::Timer onSystemClock;
    onSystemClock.start(60'000);
    zv::ui::Timer onFakeClock;
    int fired = 0;
    QObject::connect(&onFakeClock, &zv::ui::Timer::timeout, [&] { ++fired; });
    auto clock = std::make_unique<FakeClock>();
    onFakeClock.start(100);
    clock.reset();
    EXPECT_FALSE(onFakeClock.isActive());
    EXPECT_TRUE(onSystemClock.isActive()); // another clock's timer runs on
    onFakeClock.stop();                    // asks no clock that is gone

    // Started again, it runs on the clock in force.
    FakeClock next;
    onFakeClock.start(100);
    next.advance(100);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(onFakeClock.isActive());
}
