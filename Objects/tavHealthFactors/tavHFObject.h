#pragma once

#include "Objects/shared/control/HostedControl.h"
#include "Objects/tavHealthFactors/_tavHF.h"
#include "Objects/tavHealthFactors/tavHF.h"

namespace KepTavHealthFactors {

// The health factors control as its host sees it: its properties and its window. Making
// the object initialises the control; the window goes to the host's form on request.
class tavHFObject : public _tavHF, public modShared::HostedControl<tavHF>
{
public:
    bool HideButtons() override;
    void SetHideButtons(bool Value) override;
};

} // namespace KepTavHealthFactors
