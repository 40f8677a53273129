#include "Objects/tavExams/tavExamsObject.h"

#include "Objects/tavExams/tavExams.h"
#include "platform/com/ComError.h"

namespace KepTavExams {

tavExamsObject::tavExamsObject()
    : m_control(new tavExams)
{
    m_control->Initialize();
}

tavExamsObject::~tavExamsObject()
{
    // A window never placed on a host form has no parent to delete it.
    if (m_control && !m_placed)
        delete m_control.data();
}

tavExams &tavExamsObject::control() const
{
    if (!m_control)
        throw zv::com::ComError(QStringLiteral("The control's window is gone"), zv::com::hresult::Fail);
    return *m_control;
}

bool tavExamsObject::HideButtons()
{
    return control().HideButtons();
}

void tavExamsObject::SetHideButtons(bool Value)
{
    control().setHideButtons(Value);
}

QWidget *tavExamsObject::controlWidget(QWidget *parent)
{
    tavExams &c = control();
    if (!m_placed) {
        c.setParent(parent);
        m_placed = true;
    }
    return &c;
}

void tavExamsObject::controlShow()
{
    control().Show();
}

void tavExamsObject::controlTerminate()
{
    if (m_control)
        m_control->Terminate();
}

} // namespace KepTavExams
