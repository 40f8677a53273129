#pragma once

#include "Objects/shared/control/HostedControl.h"
#include "Objects/tavVPOV/_tavVPOV.h"
#include "Objects/tavVPOV/tavVPOV.h"

namespace KepTavVPOV {

// The visit diagnosis control as its host sees it: its properties and its window. Making
// the object initialises the control; the window goes to the host's form on request.
class tavVPOVObject : public _tavVPOV, public modShared::HostedControl<tavVPOV>
{
public:
    QString SecurityText() override;
    bool HideButtons() override;
    void SetHideButtons(bool Value) override;
    bool UseLexicon() override;
    void SetUseLexicon(bool Value) override;
};

} // namespace KepTavVPOV
