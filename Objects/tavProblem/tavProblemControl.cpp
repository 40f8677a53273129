/*
 * Puts the problem list's window behind the COM interface its host uses: properties and life-cycle
 * calls go straight through to one tavProblem. The window is held in a QPointer because a host's
 * parent widget may destroy it before this object goes.
 */
#include "Objects/tavProblem/tavProblemControl.h"

#include "Objects/tavProblem/tavProblem.h"
#include "platform/com/ComError.h"

namespace KepTavProblem {

tavProblemControl::tavProblemControl()
    : m_control(new tavProblem)
{
    m_control->Initialize();
}

tavProblemControl::~tavProblemControl()
{
    if (!m_control)
        return;
    // After controlTerminate this is a second Terminate call on the same window.
    m_control->Terminate();
    if (!m_control->parent()) {
        delete m_control.data();
        return;
    }
    // Released from inside one of the window's own handlers, perhaps: it goes once they end.
    m_control->hide();
    m_control->deleteLater();
}

tavProblem &tavProblemControl::control() const
{
    if (!m_control)
        throw zv::com::ComError(QStringLiteral("The problem list's window no longer exists"));
    return *m_control;
}

bool tavProblemControl::RunAsync() { return control().RunAsync(); }
void tavProblemControl::SetRunAsync(bool Value) { control().SetRunAsync(Value); }
bool tavProblemControl::AllowAddPOV() { return control().AllowAddPOV(); }
void tavProblemControl::SetAllowAddPOV(bool Value) { control().SetAllowAddPOV(Value); }
bool tavProblemControl::HideButtons() { return control().HideButtons(); }
void tavProblemControl::SetHideButtons(bool Value) { control().SetHideButtons(Value); }
bool tavProblemControl::UseLexicon() { return control().UseLexicon(); }
void tavProblemControl::SetUseLexicon(bool Value) { control().SetUseLexicon(Value); }

QWidget *tavProblemControl::controlWidget(QWidget *parent)
{
    // Only the first call that brings a parent places the window. Later calls just return the
    // pointer, null once the window is gone.
    if (!m_placed && parent) {
        m_placed = true;
        control().setParent(parent);
        m_control->show();
    }
    return m_control;
}

void tavProblemControl::controlShow()
{
    control().Show();
}

void tavProblemControl::controlTerminate()
{
    // A window already gone is passed over here, where control() would throw.
    if (m_control)
        m_control->Terminate();
}

} // namespace KepTavProblem
