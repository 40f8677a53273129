/*
 * Forwards the host's calls to a control window that is created and initialised together with the
 * object. Calls that need the window throw a ComError once it has been destroyed.
 */
#include "Objects/tavIcdPickList/IcdPickListObject.h"

#include "Objects/tavIcdPickList/IcdPickList.h"
#include "platform/com/ComError.h"

namespace KepTavIcdPickList {

IcdPickListObject::IcdPickListObject()
    : m_control(new IcdPickList)
{
    m_control->Initialize();
}

IcdPickListObject::~IcdPickListObject()
{
    // A window never placed on a host form has no parent to delete it.
    if (m_control && !m_placed)
        delete m_control.data();
}

IcdPickList &IcdPickListObject::control() const
{
    if (!m_control)
        throw zv::com::ComError(QStringLiteral("The control's window is gone"), zv::com::hresult::Fail);
    return *m_control;
}

bool IcdPickListObject::RequireCACKey()
{
    return control().RequireCACKey();
}

void IcdPickListObject::SetRequireCACKey(bool Value)
{
    control().setRequireCACKey(Value);
}

QWidget *IcdPickListObject::controlWidget(QWidget *parent)
{
    IcdPickList &c = control();
    // Only the first call gives the window its parent, whose destruction then deletes it; later
    // calls return the same window where it already is.
    if (!m_placed) {
        c.setParent(parent);
        m_placed = true;
    }
    return &c;
}

void IcdPickListObject::controlShow()
{
    control().Show();
}

void IcdPickListObject::controlTerminate()
{
    if (m_control)
        m_control->Terminate();
}

} // namespace KepTavIcdPickList
