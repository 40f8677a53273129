#pragma once

#include "common/host/ILYS_Session.h"
#include "common/zvCommonExport.h"
#include "platform/com/Unknown.h"

#include <memory>

namespace zv {

// The host's server object (created by its class identifier); it hands out the session.
class ZV_COMMON_EXPORT ILYS_Server : public virtual com::IUnknown
{
public:
    ~ILYS_Server() override;

    // The running host's session; empty when there is none.
    virtual std::shared_ptr<ILYS_Session> GetSession() = 0;
};

} // namespace zv
