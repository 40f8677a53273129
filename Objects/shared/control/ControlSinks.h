#pragma once

#include "common/host/ILYS_EncounterEvents.h"
#include "common/host/ILYS_PatientEvents.h"
#include "common/host/ILYS_SessionEvents.h"
#include "platform/ui/Guard.h"

#include <QPointer>
#include <QString>

// The listeners a clinical control gives the host. Each holds the control in a QPointer, so
// a notice for a control already gone is dropped, and calls it through the guard, so
// nothing the control throws goes back into the host. A control names its handlers
//   PatientCommitted(), EncounterCommitted(), EventCallback(EventType, EventStub)
// and, only when it makes asynchronous calls, RPCCallback(Handle, Data) and
// RPCCallbackError(Handle, ErrorCode, ErrorText); without them replies are dropped.
namespace modShared {

// The host's patient changes: a control never refuses one, and a cancelled one changes nothing.
template <class Control>
class PatientSink : public zv::ILYS_PatientEvents
{
public:
    explicit PatientSink(Control *control) : m_control(control) {}

    QString Pending(bool) override { return {}; }
    void Committed() override
    {
        if (Control *control = m_control.data())
            zv::ui::guard([control] { control->PatientCommitted(); });
    }
    void Canceled() override {}

private:
    QPointer<Control> m_control;
};

// The host's encounter changes, on the same terms as the patient's.
template <class Control>
class EncounterSink : public zv::ILYS_EncounterEvents
{
public:
    explicit EncounterSink(Control *control) : m_control(control) {}

    QString Pending(bool) override { return {}; }
    void Committed() override
    {
        if (Control *control = m_control.data())
            zv::ui::guard([control] { control->EncounterCommitted(); });
    }
    void Canceled() override {}

private:
    QPointer<Control> m_control;
};

// Server events, and the replies of the control's asynchronous calls where it makes any.
template <class Control>
class SessionSink : public zv::ILYS_SessionEvents
{
public:
    explicit SessionSink(Control *control) : m_control(control) {}

    void RPCCallback(zv::RpcHandle Handle, const QString &Data) override
    {
        if constexpr (requires(Control &c) { c.RPCCallback(Handle, Data); }) {
            if (Control *control = m_control.data())
                zv::ui::guard([&] { control->RPCCallback(Handle, Data); });
        }
    }
    void RPCCallbackError(zv::RpcHandle Handle, int ErrorCode, const QString &ErrorText) override
    {
        if constexpr (requires(Control &c) { c.RPCCallbackError(Handle, ErrorCode, ErrorText); }) {
            if (Control *control = m_control.data())
                zv::ui::guard([&] { control->RPCCallbackError(Handle, ErrorCode, ErrorText); });
        }
    }
    void EventCallback(const QString &EventType, const QString &EventStub) override
    {
        if (Control *control = m_control.data())
            zv::ui::guard([&] { control->EventCallback(EventType, EventStub); });
    }

private:
    QPointer<Control> m_control;
};

} // namespace modShared
