#pragma once

#include "common/zvCommonExport.h"
#include "platform/com/Unknown.h"

namespace zv {

// The super-bill control: the super-bills of the current encounter and the items of the
// chosen one, ticked when coded on the visit. Hosts create it by ProgID and place it through
// com::IOleControl; it declares no events.
class ZV_COMMON_EXPORT _tavItems : public virtual com::IUnknown
{
public:
    ZV_COM_INTERFACE("{CADE9930-5980-4E3F-8C0F-093E7AB510DD}")
    ~_tavItems() override;

    // When true, the Super-Bills button needs the pick-list manager key. False at creation,
    // not stored.
    virtual bool RequireCACKey() = 0;
    virtual void SetRequireCACKey(bool Value) = 0;
};

} // namespace zv
