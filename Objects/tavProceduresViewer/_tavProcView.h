#pragma once

#include "platform/com/Unknown.h"

namespace KepTavProceduresViewer {

// The historical services control's own properties, as its host sets them at run time.
class _tavProcView : public virtual zv::com::IUnknown
{
public:
    ZV_COM_INTERFACE("{3E9B6D21-7A4C-4F58-B1D2-6C0E8A5F9311}")
    ~_tavProcView() override = default;

    // Kept for hosts that set it; nothing depends on it.
    virtual bool AllowAddProcedure() = 0;
    virtual void SetAllowAddProcedure(bool Value) = 0;
    virtual bool HideButtons() = 0;
    virtual void SetHideButtons(bool Value) = 0;
};

} // namespace KepTavProceduresViewer
