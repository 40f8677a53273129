#pragma once

#include "Objects/shared/control/HostedControl.h"
#include "Objects/tavPovHistory/_tavPovHistory.h"
#include "Objects/tavPovHistory/tavPovHistory.h"

namespace KepTavPovHistory {

// The diagnosis history control as its host sees it: its window. Making the object
// initialises the control; the window goes to the host's form on request.
class tavPovHistoryObject : public _tavPovHistory, public modShared::HostedControl<tavPovHistory>
{
public:
    // Shown only while its window lasts.
    void controlShow() override;
};

} // namespace KepTavPovHistory
