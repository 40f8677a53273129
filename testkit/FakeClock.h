#pragma once

#include "platform/ui/Clock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMutex>

#include <functional>
#include <map>

namespace zv::testkit {

// A clock that moves only when told to. sleep() advances it at once; advance() fires the
// timers that fall due, in order. Waits on sockets are the one exception: they move it by the
// real time they waited, so a reply is given as long as on the system clock. Installed for
// its lifetime.
class FakeClock : public zv::ui::Clock
{
public:
    explicit FakeClock(const QDateTime &start = QDateTime(QDate(2024, 1, 15), QTime(9, 0)));
    ~FakeClock() override;

    qint64 monotonicMs() const override;
    QDateTime now() const override;
    void sleep(int ms) override;
    // An I/O wait slice that found nothing moves time on by the real time it waited, never by
    // more: a limit passes after as much real waiting as on the system clock, however slowly a
    // loaded machine serves the reply. Slices of several threads at once move it once. It is
    // no pause the code chose: slept() leaves it out.
    void ioWaitIdle(qint64 remainingMs) override;
    // For a test that wants a limit to pass, without waiting it out: while cond holds, an I/O
    // wait that finds nothing runs its limit out at once (the clock moves to its deadline).
    // Make cond say that what the wait is for will not come (a reply the server holds), so
    // the limit passes whatever the load. cond runs on the waiting thread, the broker's
    // polling thread too; an empty one ends it.
    void runOutIoWaitsWhile(std::function<bool()> cond);
    void startTimer(zv::ui::Timer *timer, int ms) override;
    void stopTimer(zv::ui::Timer *timer) override;

    // Moves time forward, firing due timers on the calling (main) thread.
    void advance(qint64 ms);
    // Total time slept through sleep() (by any thread), I/O waits left out.
    qint64 slept() const;
    int activeTimers() const;

private:
    mutable QMutex m_lock;
    QDateTime m_start;
    qint64 m_elapsed = 0;
    qint64 m_slept = 0;
    QElapsedTimer m_real;
    qint64 m_realWaitedUntil = 0; // the real time up to which I/O waits have moved the clock
    std::function<bool()> m_runOutIoWaits;
    std::multimap<qint64, zv::ui::Timer *> m_due;
    zv::ui::Clock *m_previous = nullptr;
};

} // namespace zv::testkit
