#pragma once

#include "Objects/shared/control/HostedControl.h"
#include "Objects/tavImmunization/_tavImm.h"
#include "Objects/tavImmunization/tavImm.h"

namespace KepTavImmunization {

// The immunization record control as its host sees it: its properties and its window.
// Making the object initialises the control; the window goes to the host's form on request.
class tavImmObject : public _tavImm, public modShared::HostedControl<tavImm>
{
public:
    bool HideButtons() override;
    void SetHideButtons(bool Value) override;
    bool UseTKCPlus() override;
    void SetUseTKCPlus(bool Value) override;
    bool LookupActiveLotsOnly() override;
    void SetLookupActiveLotsOnly(bool Value) override;
};

} // namespace KepTavImmunization
