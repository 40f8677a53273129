#pragma once

#include "Objects/shared/control/KeptContext.h"
#include "platform/com/ComError.h"
#include "platform/com/OleControl.h"

#include <QPointer>
#include <QWidget>

namespace modShared {

// A clinical control as its host holds it: making the object makes and initialises the
// control, its window goes to the host's form on the first request, and the host's Show and
// Terminate reach the control. A window never placed on a host form is deleted with the object.
template <class Control>
class HostedControl : public zv::com::IOleControl
{
public:
    HostedControl()
        : m_control(new Control)
    {
        m_control->Initialize();
    }
    ~HostedControl() override
    {
        // A window never placed on a host form has no parent to delete it.
        if (m_control && !m_placed)
            delete m_control.data();
    }

    QWidget *controlWidget(QWidget *parent) override
    {
        Control &c = control();
        if (!m_placed) {
            c.setParent(parent);
            m_placed = true;
        }
        return &c;
    }
    void controlShow() override { control().Show(); }
    void controlTerminate() override
    {
        if (m_control) {
            m_control->Terminate();
            MarkControlEnded(m_control.data());
        }
    }

protected:
    // Raises com::ComError once the host destroyed the window.
    Control &control() const
    {
        if (!m_control)
            throw zv::com::ComError(QStringLiteral("The control's window is gone"), zv::com::hresult::Fail);
        return *m_control;
    }
    // The window, null once the host destroyed it.
    Control *window() const { return m_control.data(); }

private:
    QPointer<Control> m_control;
    bool m_placed = false;
};

} // namespace modShared
