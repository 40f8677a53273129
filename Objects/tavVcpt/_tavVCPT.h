#pragma once

#include "platform/com/Unknown.h"

// The visit services control's own properties, as its host reads and sets them.
class _tavVCPT : public virtual zv::com::IUnknown
{
public:
    ZV_COM_INTERFACE("{5B7E1C93-2D48-4A6F-8E03-C91F4D6A7B11}")
    ~_tavVCPT() override = default;

    virtual bool AllowAddProcedure() = 0;
    virtual void SetAllowAddProcedure(bool Value) = 0;
    virtual bool HideButtons() = 0;
    virtual void SetHideButtons(bool Value) = 0;
};
