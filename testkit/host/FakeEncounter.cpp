#include "testkit/host/FakeEncounter.h"

namespace zv::testkit {

bool FakeEncounter::Prepare(int Mode)
{
    m_prepareCalls << Mode;
    return m_prepare.value(Mode, m_prepareDefault);
}

void FakeEncounter::SetVisitIEN(int VisitIEN)
{
    m_setVisitCalls << VisitIEN;
    m_visitIEN = VisitIEN;
}

} // namespace zv::testkit
