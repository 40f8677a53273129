#pragma once

#include "Objects/shared/control/HostedControl.h"
#include "Objects/tavPatientED/_tavPatEd.h"
#include "Objects/tavPatientED/tavPatEd.h"

namespace KepTavPatientED {

// The patient education control as its host sees it: its properties and its window. Making
// the object initialises the control; the window goes to the host's form on request.
class tavPatEdObject : public _tavPatEd, public modShared::HostedControl<tavPatEd>
{
public:
    bool HideButtons() override;
    void SetHideButtons(bool Value) override;
    bool RequireCACKey() override;
    void SetRequireCACKey(bool Value) override;
};

} // namespace KepTavPatientED
