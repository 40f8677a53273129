#pragma once

#include "Objects/shared/control/HostedControl.h"
#include "Objects/tavRepHist/_keptavRepHistCtrl.h"
#include "Objects/tavRepHist/keptavRepHistCtrl.h"

namespace KEPtavRepHist {

// The personal health control as its host sees it: its window. Making the object
// initialises the control; the window goes to the host's form on request.
class keptavRepHistObject : public _keptavRepHistCtrl, public modShared::HostedControl<keptavRepHistCtrl>
{
public:
    // Shown only while its window lasts.
    void controlShow() override;
};

} // namespace KEPtavRepHist
