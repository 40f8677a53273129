#pragma once

#include "imaging/zvImagingExport.h"

#include <QtGlobal>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <list>
#include <mutex>

class QObject;
class QTimer;

namespace zvImaging70 {

// The process's list of calls that image workers ask the main thread to run. A call that lands
// on an empty list asks for a tick at once; while calls are left after a tick, a 100 ms timer
// works them off, each tick spending at most 80 ms (at least one call, however late the tick).
// Workers hold the queue by a shared reference, so it lives until the last of them is gone.
// The budget and the timer run in real time, never on the program's clock: the queue outlives
// every clock a test installs, and a scripted jump of time says nothing about how long the main
// thread was kept.
class ZV_IMAGING_EXPORT MainThreadQueue
{
public:
    static constexpr int TimerPeriodMs = 100;
    static constexpr int TickBudgetMs = 80;

    // Milliseconds on a steady count.
    using TickCount = std::function<qint64()>;

    // The queue; made on first use, which must be on the main thread.
    static std::shared_ptr<MainThreadQueue> instance();

    // A queue of its own (tests), made on the main thread; its budget is measured on Ticks
    // (real time when none is given).
    explicit MainThreadQueue(TickCount Ticks = {});
    ~MainThreadQueue();

    // Runs Method on the main thread and waits until it has run; an error it raised is raised
    // again here. Refused (false, nothing run) when Stopped is set before the call is queued,
    // or when the queue closes before it has run. Never call it on the main thread.
    bool RunInMainThread(const std::atomic<bool> &Stopped, std::function<void()> Method);

    // One tick; StampMs is when it was due, on tickCountMs(). Reentered (from a box a call
    // opened) it does nothing, so calls never overlap.
    void MainThreadTimerProc(qint64 StampMs);
    // A tick due now.
    void MainThreadTimerProc() { MainThreadTimerProc(tickCountMs()); }
    qint64 tickCountMs() const;

    int pendingCalls() const;
    bool isTimerActive() const;
    // Refuses further calls and releases the workers waiting for theirs (at exit).
    void close();
    bool isClosing() const { return m_closing.load(); }

private:
    struct Call;

    void requestTick();
    void scheduleTimer(bool needed);

    TickCount m_tickCount;
    mutable std::mutex m_lock;
    std::list<std::shared_ptr<Call>> m_calls;
    std::atomic<bool> m_closing{false};
    bool m_ticking = false;
    QObject *m_context = nullptr;
    QTimer *m_timer = nullptr;
};

} // namespace zvImaging70
