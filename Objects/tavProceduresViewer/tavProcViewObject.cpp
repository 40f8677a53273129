#include "Objects/tavProceduresViewer/tavProcViewObject.h"

#include "Objects/tavProceduresViewer/tavProcView.h"
#include "platform/com/ComError.h"

namespace KepTavProceduresViewer {

tavProcViewObject::tavProcViewObject()
    : m_control(new tavProcView)
{
    m_control->Initialize();
}

tavProcViewObject::~tavProcViewObject()
{
    // A window never placed on a host form has no parent to delete it.
    if (m_control && !m_placed)
        delete m_control.data();
}

tavProcView &tavProcViewObject::control() const
{
    if (!m_control)
        throw zv::com::ComError(QStringLiteral("The control's window is gone"), zv::com::hresult::Fail);
    return *m_control;
}

bool tavProcViewObject::HideButtons()
{
    return control().HideButtons();
}

void tavProcViewObject::SetHideButtons(bool Value)
{
    control().setHideButtons(Value);
}

bool tavProcViewObject::AllowAddProcedure()
{
    return control().AllowAddProcedure();
}

void tavProcViewObject::SetAllowAddProcedure(bool Value)
{
    control().setAllowAddProcedure(Value);
}

QWidget *tavProcViewObject::controlWidget(QWidget *parent)
{
    tavProcView &c = control();
    if (!m_placed) {
        c.setParent(parent);
        m_placed = true;
    }
    return &c;
}

void tavProcViewObject::controlShow()
{
    control().Show();
}

void tavProcViewObject::controlTerminate()
{
    if (m_control)
        m_control->Terminate();
}

} // namespace KepTavProceduresViewer
