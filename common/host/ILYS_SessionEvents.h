#pragma once

#include "common/zvCommonExport.h"
#include "platform/com/Unknown.h"

#include <QString>

namespace zv {

// The handle of an asynchronous call; its reply or failure comes back with it.
using RpcHandle = int;

// What a component gives the session to receive asynchronous replies and server events.
class ZV_COMMON_EXPORT ILYS_SessionEvents : public virtual com::IUnknown
{
public:
    ZV_COM_INTERFACE("{8010CCA9-D6B6-4C0D-8618-3D96456486E2}")
    ~ILYS_SessionEvents() override;

    virtual void RPCCallback(RpcHandle Handle, const QString &Data) = 0;
    virtual void RPCCallbackError(RpcHandle Handle, int ErrorCode, const QString &ErrorText) = 0;
    virtual void EventCallback(const QString &EventType, const QString &EventStub) = 0;
};

} // namespace zv
