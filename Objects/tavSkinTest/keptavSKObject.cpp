#include "Objects/tavSkinTest/keptavSKObject.h"

#include "Objects/tavSkinTest/keptavSK.h"
#include "platform/com/ComError.h"

namespace KepTavSkinTest {

keptavSKObject::keptavSKObject()
    : m_control(new keptavSK)
{
    m_control->Initialize();
}

keptavSKObject::~keptavSKObject()
{
    // A window never placed on a host form has no parent to delete it.
    if (m_control && !m_placed)
        delete m_control.data();
}

keptavSK &keptavSKObject::control() const
{
    if (!m_control)
        throw zv::com::ComError(QStringLiteral("The control's window is gone"), zv::com::hresult::Fail);
    return *m_control;
}

bool keptavSKObject::HideButtons()
{
    return control().HideButtons();
}

void keptavSKObject::SetHideButtons(bool Value)
{
    control().setHideButtons(Value);
}

QWidget *keptavSKObject::controlWidget(QWidget *parent)
{
    keptavSK &c = control();
    if (!m_placed) {
        c.setParent(parent);
        m_placed = true;
    }
    return &c;
}

void keptavSKObject::controlShow()
{
    control().Show();
}

void keptavSKObject::controlTerminate()
{
    if (m_control)
        m_control->Terminate();
}

} // namespace KepTavSkinTest
