#pragma once

#include "platform/com/Unknown.h"

namespace KepTavSkinTest {

// The skin test history control's one property, as its host sets it at run time.
class _keptavSK : public virtual zv::com::IUnknown
{
public:
    ZV_COM_INTERFACE("{E38E0FF0-A4FF-4810-B4EF-D4CDC1F83174}")
    ~_keptavSK() override = default;

    virtual bool HideButtons() = 0;
    virtual void SetHideButtons(bool Value) = 0;
};

} // namespace KepTavSkinTest
