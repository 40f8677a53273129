/*
 * Passes a committed encounter change on to the control inside the guard, while Pending answers
 * with an empty string and a cancelled change is ignored.
 */
#include "Objects/tavPatientED/EncounterEventSink.h"

#include "Objects/tavPatientED/tavPatEd.h"
#include "platform/ui/Guard.h"

namespace KepTavPatientED {

EncounterEventSink::EncounterEventSink(tavPatEd *Control)
    : m_control(Control)
{
}

QString EncounterEventSink::Pending(bool)
{
    return {};
}

void EncounterEventSink::Committed()
{
    if (m_control)
        zv::ui::guard([this] { m_control->EncounterCommitted(); });
}

void EncounterEventSink::Canceled()
{
}

} // namespace KepTavPatientED
