#pragma once

#include "platform/com/Unknown.h"

namespace KepTavHealthFactors {

// The health factors control's own property, as its host sets it at run time.
class _tavHF : public virtual zv::com::IUnknown
{
public:
    ZV_COM_INTERFACE("{A4C27E93-1B6D-4F0A-9E58-3D7C2B8F6411}")
    ~_tavHF() override = default;

    virtual bool HideButtons() = 0;
    virtual void SetHideButtons(bool Value) = 0;
};

} // namespace KepTavHealthFactors
