#pragma once

#include "Objects/shared/control/HostedControl.h"
#include "Objects/tavExams/_tavExams.h"
#include "Objects/tavExams/tavExams.h"

namespace KepTavExams {

// The exams control as its host sees it: its properties and its window. Making
// the object initialises the control; the window goes to the host's form on request.
class tavExamsObject : public _tavExams, public modShared::HostedControl<tavExams>
{
public:
    bool HideButtons() override;
    void SetHideButtons(bool Value) override;
};

} // namespace KepTavExams
