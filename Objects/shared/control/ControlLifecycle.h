#pragma once

#include "Objects/shared/control/ControlSinks.h"
#include "Objects/shared/control/EventRegistrations.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/control/OpenForms.h"
#include "Objects/shared/SharedObjects.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "platform/com/EventConnection.h"

#include <memory>
#include <utility>

namespace modShared {

// Runs one step of a control; a failure is reported under the control's Module and the
// step's Procedure, and stops there.
template <class Step>
void RunReported(const QString &Module, const QString &Procedure, Step &&step)
{
    try {
        std::forward<Step>(step)();
    } catch (...) {
        ReportError(Module, Procedure);
    }
}

// A clinical control's time with the host: its count on the host objects from Initialize to
// Terminate, its patient and encounter listeners connected meanwhile, and whether it ended.
template <class Control>
class ControlLifecycle
{
public:
    explicit ControlLifecycle(Control *control)
        : m_control(control)
        , m_patientSink(std::make_shared<PatientSink<Control>>(control))
        , m_encounterSink(std::make_shared<EncounterSink<Control>>(control))
    {
    }

    // Counts the control on the host objects, once however often it is asked, so that the
    // control lets go exactly what it took.
    void holdObjects()
    {
        if (m_bObjectsHeld)
            return;
        InitObjects(true);
        m_bObjectsHeld = true;
    }
    bool holdsObjects() const { return m_bObjectsHeld; }

    // The host's context objects tell the control of changes; one without events has none.
    void connectContext()
    {
        try {
            if (HostPatient)
                m_patientEvents.connect(HostPatient, m_patientSink);
        } catch (...) {
        }
        try {
            if (HostEncounter)
                m_encounterEvents.connect(HostEncounter, m_encounterSink);
        } catch (...) {
        }
    }

    // The control's Initialize: counts it on the host objects and runs its own Steps, every
    // step guarded so that a failing first call leaves the host no exception from the
    // control's creation (Module names the control in the report); then listens to the
    // host's context whatever happened.
    template <class Steps>
    void initialize(const QString &Module, Steps &&steps)
    {
        RunReported(Module, QStringLiteral("UserControl_Initialize"), [&] {
            holdObjects();
            std::forward<Steps>(steps)();
        });
        connectContext();
    }

    // The control's Terminate, once: every server event name it registered goes (a sink must
    // not outlive its control), the listeners go, only the forms it opened close, and the
    // host objects are let go. False when it had ended already.
    bool terminate(EventRegistrations &Events, OpenForms &Forms)
    {
        if (!markTerminated())
            return false;
        Events.removeAll();
        disconnectContext();
        Forms.closeAll();
        releaseObjects();
        return true;
    }

    // A step of the control, as RunReported, unless the control has ended.
    template <class Step>
    void run(const QString &Module, const QString &Procedure, Step &&step)
    {
        if (!m_bTerminated)
            RunReported(Module, Procedure, std::forward<Step>(step));
    }

    // Marks the control ended, so that what runs under one of its questions stops when the
    // question closes; false when it had ended already.
    bool markTerminated()
    {
        MarkControlEnded(m_control);
        return !std::exchange(m_bTerminated, true);
    }
    bool isTerminated() const { return m_bTerminated; }

    // Each connection goes on its own, failures passed over.
    void disconnectContext()
    {
        try {
            m_patientEvents.disconnect();
        } catch (...) {
        }
        try {
            m_encounterEvents.disconnect();
        } catch (...) {
        }
    }

    // Uncounts the control when it holds the host objects; a control that never took them
    // leaves the others' alone.
    void releaseObjects()
    {
        try {
            if (std::exchange(m_bObjectsHeld, false))
                ReleaseObjects();
        } catch (...) {
        }
    }

private:
    Control *m_control; // the control owns its lifecycle
    std::shared_ptr<PatientSink<Control>> m_patientSink;
    std::shared_ptr<EncounterSink<Control>> m_encounterSink;
    zv::com::EventConnection m_patientEvents;
    zv::com::EventConnection m_encounterEvents;
    bool m_bObjectsHeld = false;
    bool m_bTerminated = false;
};

} // namespace modShared
