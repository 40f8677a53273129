#include "platform/ui/Clock.h"
#include "platform/ui/Timer.h"
#include "testkit/FakeClock.h"

#include <gtest/gtest.h>

#include <limits>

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
