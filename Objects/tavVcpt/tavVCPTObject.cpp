#include "Objects/tavVcpt/tavVCPTObject.h"

#include "Objects/tavVcpt/tavVCPT.h"
#include "platform/com/ComError.h"

namespace KepTavVCPT {

tavVCPTObject::tavVCPTObject()
    : m_control(new tavVCPT)
{
    m_control->Initialize();
}

tavVCPTObject::~tavVCPTObject()
{
    // A window never placed on a host form has no parent to delete it.
    if (m_control && !m_placed)
        delete m_control.data();
}

tavVCPT &tavVCPTObject::control() const
{
    if (!m_control)
        throw zv::com::ComError(QStringLiteral("The control's window is gone"), zv::com::hresult::Fail);
    return *m_control;
}

bool tavVCPTObject::AllowAddProcedure()
{
    return control().AllowAddProcedure();
}

void tavVCPTObject::SetAllowAddProcedure(bool Value)
{
    control().setAllowAddProcedure(Value);
}

bool tavVCPTObject::HideButtons()
{
    return control().HideButtons();
}

void tavVCPTObject::SetHideButtons(bool Value)
{
    control().setHideButtons(Value);
}

QWidget *tavVCPTObject::controlWidget(QWidget *parent)
{
    tavVCPT &c = control();
    if (!m_placed) {
        c.setParent(parent);
        m_placed = true;
    }
    return &c;
}

void tavVCPTObject::controlShow()
{
    control().Show();
}

void tavVCPTObject::controlTerminate()
{
    if (m_control)
        m_control->Terminate();
}

} // namespace KepTavVCPT
