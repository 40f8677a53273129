#pragma once

#include "platform/com/Unknown.h"

namespace KEPtavRepHist {

// The personal health control's default interface: it has no members of its own.
class _keptavRepHistCtrl : public virtual zv::com::IUnknown
{
public:
    ZV_COM_INTERFACE("{3B4E039E-ADB3-4B7F-90AF-C9F5ECAAB590}")
    ~_keptavRepHistCtrl() override = default;
};

} // namespace KEPtavRepHist
