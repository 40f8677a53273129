/*
 * Computes both the monotonic and the calendar reading from one elapsed count in milliseconds, so
 * the two move together. Sleeps, idle I/O waits and advance() push that count on, while started
 * timers wait in a map sorted by due time until advance() takes them out. One mutex guards this
 * state; it is released before a condition or a timer runs, as either may call back into the
 * clock.
 */
#include "testkit/FakeClock.h"

#include "platform/ui/Timer.h"

#include <QPointer>

#include <algorithm>

namespace zv::testkit {

FakeClock::FakeClock(const QDateTime &start)
    : m_start(start)
{
    m_real.start();
    m_previous = zv::ui::setClock(this);
}

FakeClock::~FakeClock()
{
    zv::ui::setClock(m_previous);
}

qint64 FakeClock::monotonicMs() const
{
    QMutexLocker lock(&m_lock);
    return 1'000'000 + m_elapsed;
}

QDateTime FakeClock::now() const
{
    QMutexLocker lock(&m_lock);
    return m_start.addMSecs(m_elapsed);
}

void FakeClock::sleep(int ms)
{
    QMutexLocker lock(&m_lock);
    if (ms > 0) {
        m_elapsed += ms;
        m_slept += ms;
    }
}

void FakeClock::ioWaitIdle(qint64 remainingMs)
{
    std::function<bool()> runOut;
    {
        QMutexLocker lock(&m_lock);
        runOut = m_runOutIoWaits;
    }
    const bool ranOut = runOut && runOut();
    QMutexLocker lock(&m_lock);
    if (ranOut) {
        m_elapsed += std::max<qint64>(remainingMs, 0);
        return;
    }
    // The slice blocked for at least its length in real time (poll returned on its time-out);
    // what it overlaps of another thread's slice was counted there already.
    const qint64 real = m_real.elapsed();
    // With waits counted up to real time 100, a 10 ms slice ending at 106 adds only 6.
    const qint64 waited = std::min<qint64>(Clock::ioWaitSliceMs(remainingMs), real - m_realWaitedUntil);
    m_realWaitedUntil = real;
    m_elapsed += std::max<qint64>(waited, 0);
}

void FakeClock::runOutIoWaitsWhile(std::function<bool()> cond)
{
    QMutexLocker lock(&m_lock);
    m_runOutIoWaits = std::move(cond);
}

qint64 FakeClock::slept() const
{
    QMutexLocker lock(&m_lock);
    return m_slept;
}

void FakeClock::startTimer(zv::ui::Timer *timer, int ms)
{
    stopTimer(timer);
    QMutexLocker lock(&m_lock);
    // At least 1 ms, or a timer restarting itself with 0 would keep advance() looping at one
    // moment.
    m_due.emplace(m_elapsed + std::max(ms, 1), timer);
}

void FakeClock::stopTimer(zv::ui::Timer *timer)
{
    QMutexLocker lock(&m_lock);
    for (auto it = m_due.begin(); it != m_due.end();) {
        if (it->second == timer)
            it = m_due.erase(it);
        else
            ++it;
    }
}

int FakeClock::activeTimers() const
{
    QMutexLocker lock(&m_lock);
    return int(m_due.size());
}

void FakeClock::advance(qint64 ms)
{
    qint64 target;
    {
        QMutexLocker lock(&m_lock);
        // Fixed before any timer fires: if advance(100) fires a timer at 30 that sleeps 50, the
        // clock still ends at 100.
        target = m_elapsed + ms;
    }
    for (;;) {
        zv::ui::Timer *next = nullptr;
        {
            QMutexLocker lock(&m_lock);
            auto it = m_due.begin();
            if (it == m_due.end() || it->first > target) {
                m_elapsed = std::max(m_elapsed, target);
                return;
            }
            m_elapsed = std::max(m_elapsed, it->first);
            next = it->second;
            // Taken out before firing, so that fire() can start the same timer again without
            // losing the new entry.
            m_due.erase(it);
        }
        next->fire();
    }
}

} // namespace zv::testkit
