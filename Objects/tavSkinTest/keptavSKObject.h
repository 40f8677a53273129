#pragma once

#include "Objects/shared/control/HostedControl.h"
#include "Objects/tavSkinTest/_keptavSK.h"
#include "Objects/tavSkinTest/keptavSK.h"

namespace KepTavSkinTest {

// The skin test history control as its host sees it: its property and its window.
class keptavSKObject : public _keptavSK, public modShared::HostedControl<keptavSK>
{
public:
    bool HideButtons() override;
    void SetHideButtons(bool Value) override;
};

} // namespace KepTavSkinTest
