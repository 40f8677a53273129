#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <optional>

namespace zv::testkit {

// Sanitizer builds run the code several times slower; their tests run with ZV_TEST_WAIT_SCALE
// set, and every bound stretches by it.
inline int waitScale()
{
    static const int scale = std::max(1, qEnvironmentVariableIntValue("ZV_TEST_WAIT_SCALE"));
    return scale;
}

// Processes events until cond() holds or timeoutMs passes; returns cond()'s last value.
// Tests wait on a condition with a bound, never on a fixed sleep. The default bound is meant
// for a loaded two-core machine running the suite in parallel: a wait that holds returns at
// once, so only a failing test waits it out. Between looks the thread sleeps in its event
// dispatcher until an event comes or a millisecond tick wakes it (a condition another thread
// sets posts no event): spinning instead took a core from the servers and threads the test
// waits on.
template <class Cond>
bool waitFor(Cond cond, int timeoutMs = 20000)
{
    QDeadlineTimer deadline(qint64(timeoutMs) * waitScale());
    std::optional<QTimer> tick;
    if (QAbstractEventDispatcher::instance()) {
        tick.emplace();
        tick->start(1);
    }
    while (!cond()) {
        if (deadline.hasExpired())
            return cond();
        if (tick)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        else
            QThread::msleep(1);
    }
    return true;
}

} // namespace zv::testkit
