#include "Objects/tavVPOV/tavVPOVObject.h"

#include "Objects/tavVPOV/tavVPOV.h"
#include "platform/com/ComError.h"

namespace KepTavVPOV {

tavVPOVObject::tavVPOVObject()
    : m_control(new tavVPOV)
{
    m_control->Initialize();
}

tavVPOVObject::~tavVPOVObject()
{
    // A window never placed on a host form has no parent to delete it.
    if (m_control && !m_placed)
        delete m_control.data();
}

tavVPOV &tavVPOVObject::control() const
{
    if (!m_control)
        throw zv::com::ComError(QStringLiteral("The control's window is gone"), zv::com::hresult::Fail);
    return *m_control;
}

QString tavVPOVObject::SecurityText()
{
    return control().SecurityText();
}

bool tavVPOVObject::HideButtons()
{
    return control().HideButtons();
}

void tavVPOVObject::SetHideButtons(bool Value)
{
    control().setHideButtons(Value);
}

bool tavVPOVObject::UseLexicon()
{
    return control().UseLexicon();
}

void tavVPOVObject::SetUseLexicon(bool Value)
{
    control().setUseLexicon(Value);
}

QWidget *tavVPOVObject::controlWidget(QWidget *parent)
{
    tavVPOV &c = control();
    if (!m_placed) {
        c.setParent(parent);
        m_placed = true;
    }
    return &c;
}

void tavVPOVObject::controlShow()
{
    control().Show();
}

void tavVPOVObject::controlTerminate()
{
    if (m_control)
        m_control->Terminate();
}

} // namespace KepTavVPOV
