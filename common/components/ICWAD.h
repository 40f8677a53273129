#pragma once

#include "common/components/IzvButtonFormX.h"

namespace zv {

// The postings tile on the patient banner.
class ZV_COMMON_EXPORT ICWAD : public IzvButtonFormX
{
public:
    ZV_COM_INTERFACE("{222AC603-683B-496B-B2F7-0AEAB4865C70}")
    ~ICWAD() override;

    virtual bool AllowPrint() = 0;
    virtual void SetAllowPrint(bool Value) = 0;
    // Opens the patient's record flags as soon as the patient is chosen.
    virtual bool PopupFlags() = 0;
    virtual void SetPopupFlags(bool Value) = 0;
};

} // namespace zv
