/*
 * Hands each server event, type and stub unchanged, to the control inside the guard; once the
 * control is destroyed the QPointer is null and the event goes nowhere.
 */
#include "Objects/tavVcpt/SessionEventSink.h"

#include "Objects/tavVcpt/tavVCPT.h"
#include "platform/ui/Guard.h"

namespace KepTavVCPT {

SessionEventSink::SessionEventSink(tavVCPT *Control)
    : m_control(Control)
{
}

void SessionEventSink::RPCCallback(zv::RpcHandle, const QString &)
{
}

void SessionEventSink::RPCCallbackError(zv::RpcHandle, int, const QString &)
{
}

void SessionEventSink::EventCallback(const QString &EventType, const QString &EventStub)
{
    if (m_control)
        zv::ui::guard([&] { m_control->EventCallback(EventType, EventStub); });
}

} // namespace KepTavVCPT
