/*
 * Worker threads queue calls here and block on each call's semaphore until the main thread has
 * dealt with it. RunInMainThread appends to a list guarded by m_lock; a call landing on an empty
 * list posts a tick, and MainThreadTimerProc takes calls from the front until its budget is spent,
 * leaving the rest to the timer. Calls run outside the lock, so workers can go on queuing
 * meanwhile. close empties the list and wakes the waiting workers, whose RunInMainThread then
 * returns false.
 */
#include "imaging/graphics/MainThreadQueue.h"

#include "platform/ui/HandOver.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <semaphore>

namespace zvImaging70 {

// Shared by the waiting worker and the queue, so the semaphore outlives whichever lets go first.
// error and ran are written before done is released and read after it is acquired, which orders
// the accesses without m_lock.
struct MainThreadQueue::Call
{
    std::function<void()> method;
    std::binary_semaphore done{0};
    std::exception_ptr error;
    bool ran = false;
};

namespace {

std::mutex instanceLock;
std::shared_ptr<MainThreadQueue> theQueue;

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

std::shared_ptr<MainThreadQueue> MainThreadQueue::instance()
{
    std::lock_guard lock(instanceLock);
    if (!theQueue) {
        theQueue.reset(new MainThreadQueue);
    }
    return theQueue;
}

MainThreadQueue::MainThreadQueue(TickCount Ticks)
    : m_tickCount(Ticks ? std::move(Ticks) : TickCount(steadyMs))
{
    m_context = new QObject;
    // A Qt timer, not the program's: nothing holds a clock that a test may take away.
    m_timer = new QTimer(m_context);
    m_timer->setInterval(TimerPeriodMs);
    QObject::connect(m_timer, &QTimer::timeout, m_context, [this] { MainThreadTimerProc(); });
}

// The timer's object belongs to the main thread: close() deletes it there; a queue never
// closed leaves it to the end of the process.
MainThreadQueue::~MainThreadQueue() = default;

bool MainThreadQueue::RunInMainThread(const std::atomic<bool> &Stopped, std::function<void()> Method)
{
    if (Stopped.load())
        return false;
    auto call = std::make_shared<Call>();
    call->method = std::move(Method);
    bool first = false;
    {
        std::lock_guard lock(m_lock);
        // Tested again under the lock: close sets m_closing under it too, so no call can join the
        // list after close has emptied it and then wait forever.
        if (Stopped.load() || m_closing.load())
            return false;
        first = m_calls.empty();
        m_calls.push_back(call);
        if (first)
            requestTick();
    }
    call->done.acquire();
    if (call->error)
        std::rethrow_exception(call->error);
    return call->ran;
}

void MainThreadQueue::requestTick()
{
    // Under m_lock: the context is deleted only under it, at close.
    if (!m_context)
        return;
    const qint64 stamp = tickCountMs();
    zv::ui::postTo(m_context, [this, stamp] { MainThreadTimerProc(stamp); });
}

void MainThreadQueue::MainThreadTimerProc(qint64 StampMs)
{
    if (m_ticking)
        return;
    m_ticking = true;
    // Starting at the stamp lets the first call pass the budget test however late the tick comes.
    // With calls of 30 ms from stamp 0, now reads 30, 60, then 90: three run and the rest wait.
    qint64 now = StampMs;
    for (;;) {
        std::shared_ptr<Call> call;
        {
            std::lock_guard lock(m_lock);
            // A count that runs backwards wraps to a huge unsigned difference and ends the tick.
            if (m_calls.empty() || quint64(now - StampMs) >= quint64(TickBudgetMs))
                break;
            call = m_calls.front();
            m_calls.pop_front();
        }
        call->error = nullptr;
        call->ran = true;
        try {
            call->method();
        } catch (...) {
            call->error = std::current_exception();
        }
        call->done.release();
        now = tickCountMs();
    }
    m_ticking = false;
    bool left = false;
    {
        std::lock_guard lock(m_lock);
        left = !m_calls.empty();
    }
    scheduleTimer(left && !m_closing.load());
}

void MainThreadQueue::scheduleTimer(bool needed)
{
    // The timer runs only while calls wait.
    if (!m_timer)
        return;
    if (needed && !m_timer->isActive())
        m_timer->start();
    else if (!needed && m_timer->isActive())
        m_timer->stop();
}

qint64 MainThreadQueue::tickCountMs() const
{
    return m_tickCount();
}

int MainThreadQueue::pendingCalls() const
{
    std::lock_guard lock(m_lock);
    return int(m_calls.size());
}

bool MainThreadQueue::isTimerActive() const
{
    return m_timer && m_timer->isActive();
}

void MainThreadQueue::close()
{
    std::list<std::shared_ptr<Call>> refused;
    {
        std::lock_guard lock(m_lock);
        if (m_closing.exchange(true))
            return;
        refused.swap(m_calls);
        if (m_timer)
            m_timer->stop();
        // The timer goes with its parent; clearing both pointers turns later requestTick and
        // scheduleTimer calls into no-ops.
        delete m_context;
        m_context = nullptr;
        m_timer = nullptr;
    }
    // Released without running; the workers are told to stop as well.
    for (const auto &call : refused)
        call->done.release();
}

} // namespace zvImaging70
