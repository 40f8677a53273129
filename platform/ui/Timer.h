#pragma once

#include "platform/Export.h"

#include <QObject>
#include <QTimer>

#include <functional>

namespace zv::ui {

class Clock;

// A timer that runs on the clock in force, so tests can fire it by advancing a fake clock.
// It stays with the clock it was started on; when that clock ends, the timer stops.
class ZV_PLATFORM_EXPORT Timer : public QObject
{
    Q_OBJECT

public:
    explicit Timer(QObject *parent = nullptr);
    ~Timer() override;

    void setInterval(int ms) { m_interval = ms; }
    int interval() const { return m_interval; }
    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    bool isSingleShot() const { return m_singleShot; }
    bool isActive() const { return m_active; }

    void start();
    void start(int ms);
    void stop();

    // Runs func once after ms on the clock in force, unless context is destroyed first.
    static void singleShot(int ms, QObject *context, std::function<void()> func);

    // For clock implementations: the Qt timer of the system clock, and the firing hook.
    QTimer &qtTimer() { return m_qt; }
    void fire();
    // Called as a clock ends (main thread): the timers started on it stop, without asking it.
    static void clockEnded(Clock *clock);

Q_SIGNALS:
    void timeout();

private:
    void link();
    void unlink();

    QTimer m_qt;
    Clock *m_startedOn = nullptr;
    // The timers started on some clock, so that clockEnded() finds them.
    Timer *m_previousStarted = nullptr;
    Timer *m_nextStarted = nullptr;
    int m_interval = 0;
    bool m_singleShot = false;
    bool m_active = false;
};

} // namespace zv::ui
