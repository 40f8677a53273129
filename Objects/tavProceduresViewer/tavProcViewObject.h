#pragma once

#include "Objects/shared/control/HostedControl.h"
#include "Objects/tavProceduresViewer/_tavProcView.h"
#include "Objects/tavProceduresViewer/tavProcView.h"

namespace KepTavProceduresViewer {

// The historical services control as its host sees it: its properties and its window. Making
// the object initialises the control; the window goes to the host's form on request.
class tavProcViewObject : public _tavProcView, public modShared::HostedControl<tavProcView>
{
public:
    bool HideButtons() override;
    void SetHideButtons(bool Value) override;
    bool AllowAddProcedure() override;
    void SetAllowAddProcedure(bool Value) override;
};

} // namespace KepTavProceduresViewer
