#pragma once

#include "common/zvCommonExport.h"
#include "platform/com/Unknown.h"

class QWidget;

namespace zv {

// The host's interface manager.
class ZV_COMMON_EXPORT IJEX : public virtual com::IUnknown
{
public:
    ~IJEX() override;

    // Brings a hosted control forward (its page shown, the control focused).
    virtual void ActivateControl(QWidget *Control) = 0;
};

} // namespace zv
