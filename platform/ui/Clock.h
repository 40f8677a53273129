#pragma once

#include "platform/Export.h"

#include <QDate>
#include <QDateTime>

namespace zv::ui {

class Timer;

// Time as the program sees it. The system clock in the program; tests install a fake one,
// so pauses, time-outs and idle timers run in no real time.
class ZV_PLATFORM_EXPORT Clock
{
public:
    virtual ~Clock();

    // Milliseconds on a steady counter, for deadlines and intervals. Safe from any thread.
    virtual qint64 monotonicMs() const = 0;
    // Wall-clock date and time, local. Safe from any thread.
    virtual QDateTime now() const = 0;
    // The same instant as milliseconds since the epoch (UTC), for stamping many events: no
    // time-zone conversion; turn a stamp into local time only when it is shown. Safe from
    // any thread.
    virtual qint64 epochMs() const;
    // Waits (the fake clock advances instead). Safe from any thread.
    virtual void sleep(int ms) = 0;

    // Waiting on I/O against a deadline on this clock: block at most ioWaitSliceMs() in one
    // real wait, then call ioWaitIdle() when nothing came. The system clock waits out the whole
    // remainder; other clocks (fakes) wait short real slices and move their time on by
    // themselves, so socket time-outs run in little real time. Safe from any thread.
    virtual int ioWaitSliceMs(qint64 remainingMs) const;
    virtual void ioWaitIdle(qint64 remainingMs);

    // Timer plumbing for zv::ui::Timer; main thread only.
    virtual void startTimer(Timer *timer, int ms) = 0;
    virtual void stopTimer(Timer *timer) = 0;

    QDate today() const { return now().date(); }
};

// The clock in force; the system clock unless one was installed.
ZV_PLATFORM_EXPORT Clock &clock();
// Installs a clock (nullptr restores the system clock); returns the one it replaces.
ZV_PLATFORM_EXPORT Clock *setClock(Clock *clock);

// Saturating "now + limit": a huge limit never wraps into the past.
ZV_PLATFORM_EXPORT qint64 deadlineAfter(qint64 nowMs, qint64 limitMs);

} // namespace zv::ui
