/*
 * Passes a committed patient change on to the control, inside the guard and only while the
 * QPointer still finds it; cancelled changes have no effect.
 */
#include "Objects/tavVcpt/PatientEventSink.h"

#include "Objects/tavVcpt/tavVCPT.h"
#include "platform/ui/Guard.h"

namespace KepTavVCPT {

PatientEventSink::PatientEventSink(tavVCPT *Control)
    : m_control(Control)
{
}

QString PatientEventSink::Pending(bool)
{
    return {};
}

void PatientEventSink::Committed()
{
    if (m_control)
        zv::ui::guard([&] { m_control->PatientCommitted(); });
}

void PatientEventSink::Canceled()
{
}

} // namespace KepTavVCPT
