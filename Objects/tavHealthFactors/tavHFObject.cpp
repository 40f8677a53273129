#include "Objects/tavHealthFactors/tavHFObject.h"

#include "Objects/tavHealthFactors/tavHF.h"
#include "platform/com/ComError.h"

namespace KepTavHealthFactors {

tavHFObject::tavHFObject()
    : m_control(new tavHF)
{
    m_control->Initialize();
}

tavHFObject::~tavHFObject()
{
    // A window never placed on a host form has no parent to delete it.
    if (m_control && !m_placed)
        delete m_control.data();
}

tavHF &tavHFObject::control() const
{
    if (!m_control)
        throw zv::com::ComError(QStringLiteral("The control's window is gone"), zv::com::hresult::Fail);
    return *m_control;
}

bool tavHFObject::HideButtons()
{
    return control().HideButtons();
}

void tavHFObject::SetHideButtons(bool Value)
{
    control().setHideButtons(Value);
}

QWidget *tavHFObject::controlWidget(QWidget *parent)
{
    tavHF &c = control();
    if (!m_placed) {
        c.setParent(parent);
        m_placed = true;
    }
    return &c;
}

void tavHFObject::controlShow()
{
    control().Show();
}

void tavHFObject::controlTerminate()
{
    if (m_control)
        m_control->Terminate();
}

} // namespace KepTavHealthFactors
