/*
 * Forwards a committed patient change to the control while it still exists, answers a pending one
 * with an empty string and ignores a cancel.
 */
#include "Objects/tavVPOV/PatientEventSink.h"

#include "Objects/tavVPOV/tavVPOV.h"
#include "platform/ui/Guard.h"

namespace KepTavVPOV {

PatientEventSink::PatientEventSink(tavVPOV *Control)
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

} // namespace KepTavVPOV
