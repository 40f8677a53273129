#pragma once

#include "platform/com/Unknown.h"

namespace KepTavPatientED {

// The patient education control's own properties, as its host sets them at run time.
class _tavPatEd : public virtual zv::com::IUnknown
{
public:
    ZV_COM_INTERFACE("{5B0E7C1A-94D2-4E6B-8F3A-2C71D9E4A802}")
    ~_tavPatEd() override = default;

    virtual bool HideButtons() = 0;
    virtual void SetHideButtons(bool Value) = 0;
    virtual bool RequireCACKey() = 0;
    virtual void SetRequireCACKey(bool Value) = 0;
};

} // namespace KepTavPatientED
