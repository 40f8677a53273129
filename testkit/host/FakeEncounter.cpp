/*
 * Answers the host's visit questions and records them. Prepare() logs the mode, runs at most one
 * waiting step that fits it, then looks up its answer; duringPrepare() queues those steps in
 * order.
 */
#include "testkit/host/FakeEncounter.h"

#include <QCoreApplication>

#include <utility>

namespace zv::testkit {

bool FakeEncounter::Prepare(int Mode)
{
    m_prepareCalls << Mode;
    if (!m_inPrepareStep) {
        for (qsizetype i = 0; i < m_prepareSteps.size(); ++i) {
            if (m_prepareSteps[i].first != AnyMode && m_prepareSteps[i].first != Mode)
                continue;
            // Taken off the queue before it runs, so it can't run twice even if it calls Prepare()
            // again.
            const std::function<void()> step = m_prepareSteps.takeAt(i).second;
            m_inPrepareStep = true;
            // Clears the flag on every way out, also when the step throws.
            const struct Reset {
                bool &flag;
                ~Reset() { flag = false; }
            } reset{m_inPrepareStep};
            step();
            QCoreApplication::processEvents();
            break;
        }
    }
    // Looked up after the step, so a result the step sets counts for this very call.
    return m_prepare.value(Mode, m_prepareDefault);
}

void FakeEncounter::duringPrepare(std::function<void()> step, int mode)
{
    m_prepareSteps.append({mode, std::move(step)});
}

void FakeEncounter::SetVisitIEN(int VisitIEN)
{
    // Only this interface call is logged; the test's own setVisitIEN() is not.
    m_setVisitCalls << VisitIEN;
    m_visitIEN = VisitIEN;
}

} // namespace zv::testkit
