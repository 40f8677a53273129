/*
 * Each property call goes straight to the hosted control, which holds the values, so this object
 * keeps no copy of them.
 */
#include "Objects/tavVcpt/tavVCPTObject.h"

namespace KepTavVCPT {

bool tavVCPTObject::AllowAddProcedure()
{
    return control().AllowAddProcedure();
}

void tavVCPTObject::SetAllowAddProcedure(bool Value)
{
    control().setAllowAddProcedure(Value);
}

bool tavVCPTObject::HideButtons()
{
    return control().HideButtons();
}

void tavVCPTObject::SetHideButtons(bool Value)
{
    control().setHideButtons(Value);
}

} // namespace KepTavVCPT
