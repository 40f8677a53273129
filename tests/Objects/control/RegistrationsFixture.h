#pragma once

#include "../SharedFixture.h"

#include "Objects/shared/control/EventRegistrations.h"
#include "common/host/ILYS_SessionEvents.h"

// A sink that ignores what reaches it, and the registrations made for it on the fake host.
class RegistrationsFixture : public SharedFixture
{
protected:
    class QuietSink : public zv::ILYS_SessionEvents
    {
    public:
        void RPCCallback(zv::RpcHandle, const QString &) override {}
        void RPCCallbackError(zv::RpcHandle, int, const QString &) override {}
        void EventCallback(const QString &, const QString &) override {}
    };

    QStringList registered() { return session().registeredEvents(sink); }

    std::shared_ptr<QuietSink> sink = std::make_shared<QuietSink>();
    modShared::EventRegistrations events{sink};
};
