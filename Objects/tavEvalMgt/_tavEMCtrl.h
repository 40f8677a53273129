#pragma once

#include "platform/com/Unknown.h"

namespace KepTavEM {

// The E&M control's own property, as its host sets it at run time; kept and returned only.
class _tavEMCtrl : public virtual zv::com::IUnknown
{
public:
    ZV_COM_INTERFACE("{08B402B1-780E-4A40-A686-C7FE2A96F3FA}")
    ~_tavEMCtrl() override = default;

    virtual bool RequireSelection() = 0;
    virtual void SetRequireSelection(bool Value) = 0;
};

} // namespace KepTavEM
