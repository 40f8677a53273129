#pragma once

#include "platform/ui/Clock.h"

#include <QDateTime>
#include <QMutex>

#include <map>

namespace zv::testkit {

// A clock that moves only when told to. sleep() advances it at once; advance() fires the
// timers that fall due, in order. Installed for its lifetime.
class FakeClock : public zv::ui::Clock
{
public:
    explicit FakeClock(const QDateTime &start = QDateTime(QDate(2024, 1, 15), QTime(9, 0)));
    ~FakeClock() override;

    qint64 monotonicMs() const override;
    QDateTime now() const override;
    void sleep(int ms) override;
    // An I/O wait slice that found nothing moves time on as a sleep does, but is no pause the
    // code chose: slept() leaves it out, however many slices a loaded machine takes.
    void ioWaitIdle(qint64 remainingMs) override;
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
    std::multimap<qint64, zv::ui::Timer *> m_due;
    zv::ui::Clock *m_previous = nullptr;
};

} // namespace zv::testkit
