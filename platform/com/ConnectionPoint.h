#pragma once

#include "platform/Export.h"
#include "platform/com/Unknown.h"

#include <QList>
#include <QUuid>

#include <memory>
#include <utility>

namespace zv::com {

// One source of events of one sink interface. Sinks are advised with a cookie and
// unadvised with it; the source holds each advised sink until it is unadvised.
class ZV_PLATFORM_EXPORT IConnectionPoint : public virtual IUnknown
{
public:
    ZV_COM_INTERFACE("{B196B286-BAB4-101A-B69C-00AA00341D07}")
    ~IConnectionPoint() override;

    virtual QUuid connectionInterface() const = 0;
    // Raises ComError (no interface) when the sink does not offer the interface.
    virtual quint32 advise(const UnknownPtr &sink) = 0;
    // Raises ComError (no connection) for a cookie that is not advised.
    virtual void unadvise(quint32 cookie) = 0;
};

// An object with event sources, found by the sink interface's identifier.
class ZV_PLATFORM_EXPORT IConnectionPointContainer : public virtual IUnknown
{
public:
    ZV_COM_INTERFACE("{B196B284-BAB4-101A-B69C-00AA00341D07}")
    ~IConnectionPointContainer() override;

    // Empty when the object fires no events of that interface.
    virtual std::shared_ptr<IConnectionPoint> findConnectionPoint(const QUuid &iid) = 0;
};

// The usual connection point: Sink is the event interface (with its iid()).
template <class Sink>
class ConnectionPoint : public IConnectionPoint
{
public:
    QUuid connectionInterface() const override { return Sink::iid(); }

    quint32 advise(const UnknownPtr &sink) override
    {
        auto typed = std::dynamic_pointer_cast<Sink>(sink);
        if (!typed)
            IUnknown::throwNoInterface();
        const quint32 cookie = ++m_lastCookie;
        m_sinks.append({cookie, typed});
        return cookie;
    }

    void unadvise(quint32 cookie) override
    {
        for (qsizetype i = 0; i < m_sinks.size(); ++i) {
            if (m_sinks[i].first == cookie) {
                m_sinks.removeAt(i);
                return;
            }
        }
        throw ComError(QStringLiteral("The connection does not exist"), hresult::NoConnection);
    }

    qsizetype sinkCount() const { return m_sinks.size(); }

    // Calls f on every advised sink; a sink may unadvise itself or others meanwhile.
    template <class F>
    void forEach(F &&f)
    {
        const auto snapshot = m_sinks;
        for (const auto &entry : snapshot)
            f(*entry.second);
    }

private:
    QList<std::pair<quint32, std::shared_ptr<Sink>>> m_sinks;
    quint32 m_lastCookie = 0;
};

} // namespace zv::com
