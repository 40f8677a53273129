/*
 * Answers the date procedure by handing the typed text, the flags and the current time to
 * parseServerDate. The handler and setClock share one State, so a clock set after install still
 * takes effect.
 */
#include "testkit/broker/DateParserModule.h"

#include "testkit/broker/ServerDates.h"

#include <mutex>

namespace zv::testkit {

struct DateParserModule::State
{
    std::mutex mutex;
    std::function<QDateTime()> clock;

    // The clock runs with the mutex held, so it must not call setClock itself.
    QDateTime now()
    {
        std::lock_guard lock(mutex);
        return clock ? clock() : QDateTime::currentDateTime();
    }
};

DateParserModule::DateParserModule()
    : m_state(std::make_shared<State>())
{
}

void DateParserModule::setClock(std::function<QDateTime()> clock)
{
    std::lock_guard lock(m_state->mutex);
    m_state->clock = std::move(clock);
}

void DateParserModule::install(LoopbackBrokerServer &server)
{
    const std::shared_ptr<State> state = m_state;
    server.setHandler(QStringLiteral("XANQMRPC STRTODAT"), [state](const RpcContext &call) {
        if (!call.request.param(1))
            return RpcReply::text(QStringLiteral("-1"));
        return RpcReply::text(parseServerDate(call.request.paramText(1), call.request.paramText(2), state->now()));
    });
}

} // namespace zv::testkit
