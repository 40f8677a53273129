#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"

namespace zv::testkit {

// Handles "XANNBEVT BCAST": parameter 1 the event name, parameter 2 the data (a literal or
// lines), parameter 3, when present, the recipients (subscripts "\"UID\",n"). The event goes
// to every subscribed UID (recipients only, when given); the reply is "1".
class BrokerEventModule : public BrokerHandlerModule
{
public:
    void install(LoopbackBrokerServer &server) override;
};

} // namespace zv::testkit
