#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace zv::testkit {

// The server's date parser: "XANQMRPC STRTODAT" with parameter 1 the typed text and
// parameter 2 the flags answers parseServerDate (ServerDates.h) of them, reading relative
// dates from the server's clock (the local time unless a test sets one).
class DateParserModule : public BrokerHandlerModule
{
public:
    DateParserModule();

    void install(LoopbackBrokerServer &server) override;

    // An empty clock goes back to the local time.
    void setClock(std::function<QDateTime()> clock);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace zv::testkit
