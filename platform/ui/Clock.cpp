/*
 * Serves time through one replaceable clock: clock() returns the installed one, or a system clock
 * made on first use while none is installed. The base class builds its defaults on now() and
 * sleep(), and the system clock overrides them with real time.
 */
#include "platform/ui/Clock.h"

#include "platform/ui/Timer.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <limits>

namespace zv::ui {
namespace {

class SystemClock : public Clock
{
public:
    SystemClock() { m_elapsed.start(); }

    qint64 monotonicMs() const override { return m_elapsed.elapsed(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 epochMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
    void sleep(int ms) override
    {
        if (ms > 0)
            QThread::msleep(ms);
    }
    int ioWaitSliceMs(qint64 remainingMs) const override
    {
        // With 2500 ms left this gives 1000, so a caller must loop until its deadline.
        return int(std::clamp<qint64>(remainingMs, 0, 1000));
    }
    // The real wait has already moved this clock on.
    void ioWaitIdle(qint64) override {}
    void startTimer(Timer *timer, int ms) override { timer->qtTimer().start(ms); }
    void stopTimer(Timer *timer) override { timer->qtTimer().stop(); }

private:
    QElapsedTimer m_elapsed;
};

SystemClock &systemClock()
{
    static SystemClock instance;
    return instance;
}

// Not owned: an installed clock must outlive its use here.
std::atomic<Clock *> g_clock{nullptr};

} // namespace

Clock::~Clock()
{
    // No timer may keep a clock that is gone (a test's, most often).
    Timer::clockEnded(this);
}

qint64 Clock::epochMs() const
{
    return now().toMSecsSinceEpoch();
}

int Clock::ioWaitSliceMs(qint64 remainingMs) const
{
    return int(std::clamp<qint64>(remainingMs, 0, 20));
}

void Clock::ioWaitIdle(qint64 remainingMs)
{
    sleep(int(std::clamp<qint64>(remainingMs, 0, 250)));
}

Clock &clock()
{
    Clock *c = g_clock.load();
    return c ? *c : systemClock();
}

Clock *setClock(Clock *c)
{
    return g_clock.exchange(c);
}

qint64 deadlineAfter(qint64 nowMs, qint64 limitMs)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    if (limitMs <= 0)
        return nowMs;
    // Tested by subtraction, since the sum itself could overflow; limitMs is positive here, so
    // kMax - limitMs cannot.
    if (nowMs > kMax - limitMs)
        return kMax;
    return nowMs + limitMs;
}

} // namespace zv::ui
