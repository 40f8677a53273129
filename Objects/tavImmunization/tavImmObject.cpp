#include "Objects/tavImmunization/tavImmObject.h"

#include "Objects/tavImmunization/tavImm.h"
#include "platform/com/ComError.h"

namespace KepTavImmunization {

tavImmObject::tavImmObject()
    : m_control(new tavImm)
{
    m_control->Initialize();
}

tavImmObject::~tavImmObject()
{
    // A window never placed on a host form has no parent to delete it.
    if (m_control && !m_placed)
        delete m_control.data();
}

tavImm &tavImmObject::control() const
{
    if (!m_control)
        throw zv::com::ComError(QStringLiteral("The control's window is gone"), zv::com::hresult::Fail);
    return *m_control;
}

bool tavImmObject::HideButtons()
{
    return control().HideButtons();
}

void tavImmObject::SetHideButtons(bool Value)
{
    control().setHideButtons(Value);
}

bool tavImmObject::UseTKCPlus()
{
    return control().UseTKCPlus();
}

void tavImmObject::SetUseTKCPlus(bool Value)
{
    control().setUseTKCPlus(Value);
}

bool tavImmObject::LookupActiveLotsOnly()
{
    return control().LookupActiveLotsOnly();
}

void tavImmObject::SetLookupActiveLotsOnly(bool Value)
{
    control().setLookupActiveLotsOnly(Value);
}

QWidget *tavImmObject::controlWidget(QWidget *parent)
{
    tavImm &c = control();
    if (!m_placed) {
        c.setParent(parent);
        m_placed = true;
    }
    return &c;
}

void tavImmObject::controlShow()
{
    control().Show();
}

void tavImmObject::controlTerminate()
{
    if (m_control)
        m_control->Terminate();
}

} // namespace KepTavImmunization
