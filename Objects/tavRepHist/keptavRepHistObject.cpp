#include "Objects/tavRepHist/keptavRepHistObject.h"

#include "Objects/tavRepHist/keptavRepHistCtrl.h"
#include "platform/com/ComError.h"

namespace KEPtavRepHist {

keptavRepHistObject::keptavRepHistObject()
    : m_control(new keptavRepHistCtrl)
{
    m_control->Initialize();
}

keptavRepHistObject::~keptavRepHistObject()
{
    // A window never placed on a host form has no parent to delete it.
    if (m_control && !m_placed)
        delete m_control.data();
}

QWidget *keptavRepHistObject::controlWidget(QWidget *parent)
{
    if (!m_control)
        throw zv::com::ComError(QStringLiteral("The control's window is gone"), zv::com::hresult::Fail);
    if (!m_placed) {
        m_control->setParent(parent);
        m_placed = true;
    }
    return m_control;
}

void keptavRepHistObject::controlShow()
{
    if (m_control)
        m_control->Show();
}

void keptavRepHistObject::controlTerminate()
{
    if (m_control)
        m_control->Terminate();
}

} // namespace KEPtavRepHist
