/*
 * Forwards the host's two button settings to the hosted control; no copy is kept here, so a read
 * gives what the control holds then.
 */
#include "Objects/tavProceduresViewer/tavProcViewObject.h"

namespace KepTavProceduresViewer {

bool tavProcViewObject::HideButtons()
{
    return control().HideButtons();
}

void tavProcViewObject::SetHideButtons(bool Value)
{
    control().setHideButtons(Value);
}

bool tavProcViewObject::AllowAddProcedure()
{
    return control().AllowAddProcedure();
}

void tavProcViewObject::SetAllowAddProcedure(bool Value)
{
    control().setAllowAddProcedure(Value);
}

} // namespace KepTavProceduresViewer
