#include "Objects/tavPatientED/tavPatEdObject.h"

#include "Objects/tavPatientED/tavPatEd.h"
#include "platform/com/ComError.h"

namespace KepTavPatientED {

tavPatEdObject::tavPatEdObject()
    : m_control(new tavPatEd)
{
    m_control->Initialize();
}

tavPatEdObject::~tavPatEdObject()
{
    // A window never placed on a host form has no parent to delete it.
    if (m_control && !m_placed)
        delete m_control.data();
}

tavPatEd &tavPatEdObject::control() const
{
    if (!m_control)
        throw zv::com::ComError(QStringLiteral("The control's window is gone"), zv::com::hresult::Fail);
    return *m_control;
}

bool tavPatEdObject::HideButtons()
{
    return control().HideButtons();
}

void tavPatEdObject::SetHideButtons(bool Value)
{
    control().setHideButtons(Value);
}

bool tavPatEdObject::RequireCACKey()
{
    return control().RequireCACKey();
}

void tavPatEdObject::SetRequireCACKey(bool Value)
{
    control().setRequireCACKey(Value);
}

QWidget *tavPatEdObject::controlWidget(QWidget *parent)
{
    tavPatEd &c = control();
    if (!m_placed) {
        c.setParent(parent);
        m_placed = true;
    }
    return &c;
}

void tavPatEdObject::controlShow()
{
    control().Show();
}

void tavPatEdObject::controlTerminate()
{
    if (m_control)
        m_control->Terminate();
}

} // namespace KepTavPatientED
