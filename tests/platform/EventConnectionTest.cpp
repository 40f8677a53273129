/*
 * Checks that an event connection registers a sink with a source's connection point, gives it up
 * when the connection is destroyed, replaced or disconnected, and throws for a source it cannot
 * use. The source here hands out one real connection point, and the tests read that point's sink
 * count to see what the connection did.
 */
#include "platform/com/EventConnection.h"

#include <gtest/gtest.h>

using zv::com::ComError;
using zv::com::ConnectionPoint;
using zv::com::EventConnection;

namespace {

class ITickSink : public virtual zv::com::IUnknown
{
public:
    ZV_COM_INTERFACE("{5E0B77D2-2F5C-4E8B-9B3A-1D3C6A2E0001}")
    virtual void tick() = 0;
};

struct TickSink : ITickSink
{
    void tick() override { ++ticks; }
    int ticks = 0;
};

struct Source : zv::com::IConnectionPointContainer
{
    std::shared_ptr<zv::com::IConnectionPoint> findConnectionPoint(const QUuid &iid) override
    {
        // An interface other than the sink's gets null: this source has no events of that kind.
        return iid == ITickSink::iid() ? point : nullptr;
    }
    std::shared_ptr<ConnectionPoint<ITickSink>> point = std::make_shared<ConnectionPoint<ITickSink>>();
};

} // namespace

TEST(EventConnection, AdvisesUntilItGoes)
{
    auto source = std::make_shared<Source>();
    auto sink = std::make_shared<TickSink>();
    {
        EventConnection connection;
        connection.connect(source, sink);
        EXPECT_TRUE(connection.isConnected());
        source->point->forEach([](ITickSink &s) { s.tick(); });
        EXPECT_EQ(source->point->sinkCount(), 1);
    }
    EXPECT_EQ(source->point->sinkCount(), 0);
    EXPECT_EQ(sink->ticks, 1);
}

TEST(EventConnection, ConnectingAgainDropsTheFirstSink)
{
    auto source = std::make_shared<Source>();
    EventConnection connection;
    connection.connect(source, std::make_shared<TickSink>());
    connection.connect(source, std::make_shared<TickSink>());
    EXPECT_EQ(source->point->sinkCount(), 1);
    connection.disconnect();
    // The second disconnect finds nothing left to give up and must do no harm.
    connection.disconnect();
    EXPECT_EQ(source->point->sinkCount(), 0);
}

TEST(EventConnection, RefusesASourceWithoutThoseEvents)
{
    struct Plain : zv::com::IUnknown {};
    EventConnection connection;
    // A source with no connection points and a null source fail alike, with a ComError.
    EXPECT_THROW(connection.connect(std::make_shared<Plain>(), std::make_shared<TickSink>()), ComError);
    EXPECT_THROW(connection.connect(nullptr, std::make_shared<TickSink>()), ComError);
    EXPECT_FALSE(connection.isConnected());
}
