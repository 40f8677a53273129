#pragma once

#include "common/zvCommonExport.h"
#include "platform/com/Unknown.h"

#include <QString>

namespace zv {

// Notice of a change of the host's current user: Pending before it (a text refuses the
// change, empty agrees), then Committed or Canceled.
class ZV_COMMON_EXPORT ILYS_UserEvents : public virtual com::IUnknown
{
public:
    ZV_COM_INTERFACE("{FD6357DF-97C1-4306-8C45-E86F82CADE2A}")
    ~ILYS_UserEvents() override;

    virtual QString Pending(bool Silent) = 0;
    virtual void Committed() = 0;
    virtual void Canceled() = 0;
};

} // namespace zv
