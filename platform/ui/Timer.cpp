/*
 * Runs timers on the clock in force when they start. start() asks that clock for one firing, which
 * comes back through fire(), and a repeating timer asks again each time. Running timers are linked
 * in one list, and m_startedOn is set just while a timer is in it, which lets clockEnded() reach
 * them.
 */
#include "platform/ui/Timer.h"

#include "platform/ui/Clock.h"

#include <QPointer>

namespace zv::ui {

namespace {

// Main thread only, as the timers are; a plain pointer, so no destructor at exit runs before
// the last clock's.
Timer *firstStarted = nullptr;

} // namespace

Timer::Timer(QObject *parent)
    : QObject(parent)
{
    m_qt.setSingleShot(true);
    connect(&m_qt, &QTimer::timeout, this, &Timer::fire);
}

Timer::~Timer()
{
    stop();
}

void Timer::start()
{
    // Leaves the earlier clock and the list first, so a restart never links the timer twice.
    stop();
    m_active = true;
    m_startedOn = &clock();
    link();
    m_startedOn->startTimer(this, m_interval);
}

void Timer::start(int ms)
{
    m_interval = ms;
    start();
}

void Timer::stop()
{
    if (m_startedOn) {
        unlink();
        m_startedOn->stopTimer(this);
    }
    m_startedOn = nullptr;
    m_active = false;
}

void Timer::link()
{
    m_previousStarted = nullptr;
    m_nextStarted = firstStarted;
    if (firstStarted)
        firstStarted->m_previousStarted = this;
    firstStarted = this;
}

void Timer::unlink()
{
    if (m_previousStarted)
        m_previousStarted->m_nextStarted = m_nextStarted;
    else
        firstStarted = m_nextStarted;
    if (m_nextStarted)
        m_nextStarted->m_previousStarted = m_previousStarted;
    m_previousStarted = m_nextStarted = nullptr;
}

void Timer::clockEnded(Clock *clock)
{
    for (Timer *t = firstStarted; t;) {
        // Read first, as unlink() clears m_nextStarted.
        Timer *next = t->m_nextStarted;
        if (t->m_startedOn == clock) {
            t->unlink();
            t->m_startedOn = nullptr;
            t->m_active = false;
        }
        t = next;
    }
}

void Timer::fire()
{
    // A firing that arrives after stop() is dropped; past this point m_startedOn is not null.
    if (!m_active)
        return;
    // The state is settled before the signal, so a slot can restart, stop or delete the timer; no
    // member is read afterwards.
    if (m_singleShot) {
        stop();
    } else {
        m_startedOn->startTimer(this, m_interval);
    }
    QPointer<Timer> alive(this);
    Q_EMIT timeout();
    Q_UNUSED(alive);
}

void Timer::singleShot(int ms, QObject *context, std::function<void()> func)
{
    auto *t = new Timer(context);
    t->setSingleShot(true);
    connect(t, &Timer::timeout, t, [t, func = std::move(func)] {
        // Only queues the deletion, so the running lambda is not destroyed under func().
        t->deleteLater();
        func();
    });
    t->start(ms);
}

} // namespace zv::ui
