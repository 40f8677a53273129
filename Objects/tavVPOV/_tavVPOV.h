#pragma once

#include "platform/com/Unknown.h"

#include <QString>

// The visit diagnosis control's own properties, as its host reads and sets them.
class _tavVPOV : public virtual zv::com::IUnknown
{
public:
    ZV_COM_INTERFACE("{8E2D4A17-3C5B-4F90-A6E1-7B94C0D3F201}")
    ~_tavVPOV() override = default;

    virtual QString SecurityText() = 0;
    virtual bool HideButtons() = 0;
    virtual void SetHideButtons(bool Value) = 0;
    virtual bool UseLexicon() = 0;
    virtual void SetUseLexicon(bool Value) = 0;
};
