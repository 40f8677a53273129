#pragma once

#include "Objects/shared/control/HostedControl.h"
#include "Objects/tavVcpt/_tavVCPT.h"
#include "Objects/tavVcpt/tavVCPT.h"

namespace KepTavVCPT {

// The visit services control as its host sees it: its properties and its window. Making the
// object initialises the control; the window goes to the host's form on request.
class tavVCPTObject : public _tavVCPT, public modShared::HostedControl<tavVCPT>
{
public:
    bool AllowAddProcedure() override;
    void SetAllowAddProcedure(bool Value) override;
    bool HideButtons() override;
    void SetHideButtons(bool Value) override;
};

} // namespace KepTavVCPT
