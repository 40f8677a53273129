#pragma once

#include "platform/com/Unknown.h"

namespace KepTavImmunization {

// The immunization record control's own properties, as its host sets them at run time.
class _tavImm : public virtual zv::com::IUnknown
{
public:
    ZV_COM_INTERFACE("{3C6E21B4-7A0D-4F5E-9B18-6D2A4E8C1F02}")
    ~_tavImm() override = default;

    virtual bool HideButtons() = 0;
    virtual void SetHideButtons(bool Value) = 0;
    virtual bool UseTKCPlus() = 0;
    virtual void SetUseTKCPlus(bool Value) = 0;
    // The user parameter "Imm-LookupOpt": "1" offers only vaccines with a lot number.
    virtual bool LookupActiveLotsOnly() = 0;
    virtual void SetLookupActiveLotsOnly(bool Value) = 0;
};

} // namespace KepTavImmunization
