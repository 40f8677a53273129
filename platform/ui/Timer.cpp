#include "platform/ui/Timer.h"

#include "platform/ui/Clock.h"

#include <QPointer>

namespace zv::ui {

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
    stop();
    m_active = true;
    m_startedOn = &clock();
    m_startedOn->startTimer(this, m_interval);
}

void Timer::start(int ms)
{
    m_interval = ms;
    start();
}

void Timer::stop()
{
    if (m_startedOn)
        m_startedOn->stopTimer(this);
    m_startedOn = nullptr;
    m_active = false;
}

void Timer::fire()
{
    if (!m_active)
        return;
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
        t->deleteLater();
        func();
    });
    t->start(ms);
}

} // namespace zv::ui
