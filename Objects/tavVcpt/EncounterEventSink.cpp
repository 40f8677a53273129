/*
 * Passes a committed encounter change on to the control, inside the guard and only while the
 * QPointer still finds it; cancelled changes have no effect.
 */
#include "Objects/tavVcpt/EncounterEventSink.h"

#include "Objects/tavVcpt/tavVCPT.h"
#include "platform/ui/Guard.h"

namespace KepTavVCPT {

EncounterEventSink::EncounterEventSink(tavVCPT *Control)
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

} // namespace KepTavVCPT
