/*
 * Counts a selection request before running the test's handler, if any.
 */
#include "testkit/host/FakePatient.h"

namespace zv::testkit {

void FakePatient::SelectPatient()
{
    ++m_selectCount;
    if (m_select)
        m_select();
}

} // namespace zv::testkit
