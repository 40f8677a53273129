/*
 * Keeps one sink advised on one source, holding point and cookie together from a successful
 * connect to the next disconnect.
 */
#include "platform/com/EventConnection.h"

namespace zv::com {

EventConnection::~EventConnection()
{
    // A source that already dropped the sink has nothing left to undo.
    try {
        disconnect();
    } catch (const ComError &) {
    }
}

void EventConnection::connect(const UnknownPtr &source, const QUuid &iid, const UnknownPtr &sink)
{
    disconnect();
    auto container = queryInterface<IConnectionPointContainer>(source);
    auto point = container ? container->findConnectionPoint(iid) : nullptr;
    if (!point)
        IUnknown::throwNoInterface();
    // Advised before m_point is set, so a sink the point refuses leaves this unconnected.
    m_cookie = point->advise(sink);
    m_point = std::move(point);
}

void EventConnection::disconnect()
{
    if (!m_point)
        return;
    // Cleared before the call, so a throwing unadvise still leaves this disconnected.
    auto point = std::move(m_point);
    m_point.reset();
    point->unadvise(m_cookie);
}

} // namespace zv::com
