#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QtGlobal>

#include <algorithm>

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
// once, so only a failing test waits it out.
template <class Cond>
bool waitFor(Cond cond, int timeoutMs = 20000)
{
    QDeadlineTimer deadline(qint64(timeoutMs) * waitScale());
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
