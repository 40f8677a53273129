#include "Objects/tavPovHistory/tavPovHistoryObject.h"

#include "Objects/tavPovHistory/tavPovHistory.h"
#include "platform/com/ComError.h"

namespace KepTavPovHistory {

tavPovHistoryObject::tavPovHistoryObject()
    : m_control(new tavPovHistory)
{
    m_control->Initialize();
}

tavPovHistoryObject::~tavPovHistoryObject()
{
    // A window never placed on a host form has no parent to delete it.
    if (m_control && !m_placed)
        delete m_control.data();
}

QWidget *tavPovHistoryObject::controlWidget(QWidget *parent)
{
    if (!m_control)
        throw zv::com::ComError(QStringLiteral("The control's window is gone"), zv::com::hresult::Fail);
    if (!m_placed) {
        m_control->setParent(parent);
        m_placed = true;
    }
    return m_control.data();
}

void tavPovHistoryObject::controlShow()
{
    if (m_control)
        m_control->Show();
}

void tavPovHistoryObject::controlTerminate()
{
    if (m_control)
        m_control->Terminate();
}

} // namespace KepTavPovHistory
