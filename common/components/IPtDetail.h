#pragma once

#include "common/components/IzvButtonX.h"

namespace zv {

// The patient detail button: a report on the current patient in a modeless window.
class ZV_COMMON_EXPORT IPtDetail : public IzvButtonX
{
public:
    ZV_COM_INTERFACE("{EC066040-CF85-4FC6-B42C-61278E8F1495}")
    ~IPtDetail() override;

    virtual QString RPCName() = 0;
    virtual void SetRPCName(const QString &Value) = 0;
    // May hold host macros.
    virtual QString Title() = 0;
    virtual void SetTitle(const QString &Value) = 0;
    virtual bool AllowPrint() = 0;
    virtual void SetAllowPrint(bool Value) = 0;
};

} // namespace zv
