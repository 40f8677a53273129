#pragma once

#include "platform/com/Unknown.h"

namespace KepTavIcdPickList {

// The ICD pick list control's own property, as its host sets it at run time.
class _IcdPickList : public virtual zv::com::IUnknown
{
public:
    ZV_COM_INTERFACE("{CAF2D7EC-55D8-4D0F-A22E-A48942923FC5}")
    ~_IcdPickList() override = default;

    virtual bool RequireCACKey() = 0;
    virtual void SetRequireCACKey(bool Value) = 0;
};

} // namespace KepTavIcdPickList
