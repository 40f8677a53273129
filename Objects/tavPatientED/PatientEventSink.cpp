/*
 * Passes a committed patient change on to the control inside the guard, and only while the pointer
 * still finds it; a cancelled change needs nothing.
 */
#include "Objects/tavPatientED/PatientEventSink.h"

#include "Objects/tavPatientED/tavPatEd.h"
#include "platform/ui/Guard.h"

namespace KepTavPatientED {

PatientEventSink::PatientEventSink(tavPatEd *Control)
    : m_control(Control)
{
}

QString PatientEventSink::Pending(bool)
{
    return {}; // the list never refuses a patient change
}

void PatientEventSink::Committed()
{
    if (m_control)
        zv::ui::guard([this] { m_control->PatientCommitted(); });
}

void PatientEventSink::Canceled()
{
}

} // namespace KepTavPatientED
