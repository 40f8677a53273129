#pragma once

#include "common/zvCommonExport.h"
#include "platform/com/Unknown.h"

#include <QString>

namespace zv {

// Notice of a change of the host's current patient: Pending before it (a text refuses the
// change, empty agrees), then Committed or Canceled.
class ZV_COMMON_EXPORT ILYS_PatientEvents : public virtual com::IUnknown
{
public:
    ZV_COM_INTERFACE("{0CA47FC7-9BD6-42DE-A593-AB347CEA3118}")
    ~ILYS_PatientEvents() override;

    virtual QString Pending(bool Silent) = 0;
    virtual void Committed() = 0;
    virtual void Canceled() = 0;
};

} // namespace zv
