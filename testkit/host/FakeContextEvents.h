#pragma once

#include "platform/com/ConnectionPoint.h"

#include <QStringList>

#include <memory>

namespace zv::testkit {

// The event side of a fake context object: sinks advise on its connection point and the test
// fires Pending, Committed and Canceled at them, directly from test code.
template <class Events>
class FakeContextEvents : public virtual com::IConnectionPointContainer
{
public:
    std::shared_ptr<com::IConnectionPoint> findConnectionPoint(const QUuid &iid) override
    {
        return iid == Events::iid() ? m_point : nullptr;
    }

    quint32 advise(const std::shared_ptr<Events> &sink) { return m_point->advise(sink); }
    void unadvise(quint32 cookie) { m_point->unadvise(cookie); }
    qsizetype sinkCount() const { return m_point->sinkCount(); }

    // The refusals the sinks answered (empty answers agree and are left out).
    QStringList firePending(bool silent = false)
    {
        QStringList refusals;
        m_point->forEach([&](Events &sink) {
            const QString answer = sink.Pending(silent);
            if (!answer.isEmpty())
                refusals << answer;
        });
        return refusals;
    }
    void fireCommitted() { m_point->forEach([](Events &sink) { sink.Committed(); }); }
    void fireCanceled() { m_point->forEach([](Events &sink) { sink.Canceled(); }); }

private:
    std::shared_ptr<com::ConnectionPoint<Events>> m_point = std::make_shared<com::ConnectionPoint<Events>>();
};

} // namespace zv::testkit
