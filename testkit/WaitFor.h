#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace zv::testkit {

// Processes events until cond() holds or timeoutMs passes; returns cond()'s last value.
// Tests wait on a condition with a bound, never on a fixed sleep. The default bound is meant
// for a loaded two-core machine running the suite in parallel: a wait that holds returns at
// once, so only a failing test waits it out.
template <class Cond>
bool waitFor(Cond cond, int timeoutMs = 20000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!cond()) {
        if (deadline.hasExpired())
            return cond();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!cond())
            QThread::yieldCurrentThread();
    }
    return true;
}

} // namespace zv::testkit
