/*
 * Tells the control when the host has committed an encounter change, provided it still lives; a
 * pending change gets an empty answer, a cancelled one nothing.
 */
#include "Objects/tavVPOV/EncounterEventSink.h"

#include "Objects/tavVPOV/tavVPOV.h"
#include "platform/ui/Guard.h"

namespace KepTavVPOV {

EncounterEventSink::EncounterEventSink(tavVPOV *Control)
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
        zv::ui::guard([&] { m_control->EncounterCommitted(); });
}

void EncounterEventSink::Canceled()
{
}

} // namespace KepTavVPOV
