#pragma once

#include "common/host/ILYS_SessionEvents.h"

// A session sink that ignores everything: a test that only looks at which events are
// registered needs one to register them for.
class QuietSink : public zv::ILYS_SessionEvents
{
public:
    void RPCCallback(zv::RpcHandle, const QString &) override {}
    void RPCCallbackError(zv::RpcHandle, int, const QString &) override {}
    void EventCallback(const QString &, const QString &) override {}
};
