/*
 * Gives the host an object that owns the control's window until it is placed on a form.
 * Construction initialises the window, and the property, placing and show calls go through
 * control(), which raises an error once the window is gone.
 */
#include "Objects/tavEvalMgt/tavEMCtrlObject.h"

#include "Objects/tavEvalMgt/tavEMCtrl.h"
#include "platform/com/ComError.h"

namespace KepTavEM {

tavEMCtrlObject::tavEMCtrlObject()
    : m_control(new tavEMCtrl)
{
    m_control->Initialize();
}

tavEMCtrlObject::~tavEMCtrlObject()
{
    // A window never placed on a host form has no parent to delete it.
    if (m_control && !m_placed)
        delete m_control.data();
}

tavEMCtrl &tavEMCtrlObject::control() const
{
    if (!m_control)
        throw zv::com::ComError(QStringLiteral("The control's window is gone"), zv::com::hresult::Fail);
    return *m_control;
}

bool tavEMCtrlObject::RequireSelection()
{
    return control().RequireSelection();
}

void tavEMCtrlObject::SetRequireSelection(bool Value)
{
    control().setRequireSelection(Value);
}

QWidget *tavEMCtrlObject::controlWidget(QWidget *parent)
{
    tavEMCtrl &c = control();
    // Only the first call sets a parent; later calls return the same window where it already is.
    if (!m_placed) {
        c.setParent(parent);
        m_placed = true;
    }
    return &c;
}

void tavEMCtrlObject::controlShow()
{
    control().Show();
}

void tavEMCtrlObject::controlTerminate()
{
    // Tested here instead of through control(), so terminating after the window is gone does
    // nothing rather than raise.
    if (m_control)
        m_control->Terminate();
}

} // namespace KepTavEM
