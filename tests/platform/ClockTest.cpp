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
