#pragma once

#include "platform/Export.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Unknown.h"

#include <QUuid>

#include <memory>

namespace zv::com {

// One sink advised on one connection point of an event source; unadvised by disconnect()
// or when this goes, so a host that holds one per control never leaves a sink behind.
class ZV_PLATFORM_EXPORT EventConnection
{
public:
    EventConnection() = default;
    ~EventConnection();
    EventConnection(const EventConnection &) = delete;
    EventConnection &operator=(const EventConnection &) = delete;

    // Disconnects first. Raises ComError (no interface) when the source fires no events of
    // iid or the sink does not offer it.
    void connect(const UnknownPtr &source, const QUuid &iid, const UnknownPtr &sink);
    template <class Sink>
    void connect(const UnknownPtr &source, const std::shared_ptr<Sink> &sink)
    {
        connect(source, Sink::iid(), sink);
    }
    void disconnect();
    bool isConnected() const { return bool(m_point); }

private:
    std::shared_ptr<IConnectionPoint> m_point;
    quint32 m_cookie = 0;
};

} // namespace zv::com
