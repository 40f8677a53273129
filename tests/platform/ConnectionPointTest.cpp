/*
 * Checks how a ConnectionPoint hands out events: advise() takes a sink and returns a cookie,
 * forEach() calls the sinks held at that time, and unadvise() ends a connection by its cookie.
 */
#include "platform/com/ConnectionPoint.h"

#include <gtest/gtest.h>

using zv::com::ComError;
using zv::com::ConnectionPoint;

namespace {

class INoticeSink : public virtual zv::com::IUnknown
{
public:
    ZV_COM_INTERFACE("{3C1F0B7A-77A1-4C51-9E0E-2B4E7B7A0001}")
    virtual void notice(int value) = 0;
};

struct Sink : INoticeSink
{
    void notice(int value) override { seen << value; }
    QList<int> seen;
};

struct NotASink : zv::com::IUnknown
{
};

} // namespace

TEST(ConnectionPoint, AdvisedSinksGetEventsUntilUnadvised)
{
    ConnectionPoint<INoticeSink> point;
    EXPECT_EQ(point.connectionInterface(), INoticeSink::iid());
    auto a = std::make_shared<Sink>();
    auto b = std::make_shared<Sink>();
    const quint32 ca = point.advise(a);
    const quint32 cb = point.advise(b);
    EXPECT_NE(ca, cb);
    point.forEach([](INoticeSink &s) { s.notice(1); });
    point.unadvise(ca);
    point.forEach([](INoticeSink &s) { s.notice(2); });
    EXPECT_EQ(a->seen, QList<int>{1});
    EXPECT_EQ(b->seen, (QList<int>{1, 2}));
    // A cookie is good for one unadvise(); using it again throws.
    EXPECT_THROW(point.unadvise(ca), ComError);
}

TEST(ConnectionPoint, RefusesASinkWithoutTheInterface)
{
    ConnectionPoint<INoticeSink> point;
    try {
        point.advise(std::make_shared<NotASink>());
        FAIL() << "advised a sink without the interface";
    } catch (const ComError &e) {
        EXPECT_EQ(e.hresult(), zv::com::hresult::NoInterface);
    }
    // The refused sink must not stay in the list, or forEach() would later call an object without
    // the interface.
    EXPECT_EQ(point.sinkCount(), 0);
}

TEST(ConnectionPoint, ASinkMayUnadviseWhileEventsAreFired)
{
    ConnectionPoint<INoticeSink> point;
    struct SelfRemoving : INoticeSink
    {
        void notice(int) override
        {
            // This removes the sink from the list forEach() is going through. The walk has to
            // survive that and still reach the other sink, which sees 1 in the same round and 2 in
            // the next.
            ++count;
            point->unadvise(cookie);
        }
        ConnectionPoint<INoticeSink> *point = nullptr;
        quint32 cookie = 0;
        int count = 0;
    };
    auto sink = std::make_shared<SelfRemoving>();
    sink->point = &point;
    // The cookie exists only once advise() returns, so it is stored before the first event is
    // fired.
    sink->cookie = point.advise(sink);
    auto other = std::make_shared<Sink>();
    point.advise(other);
    point.forEach([](INoticeSink &s) { s.notice(1); });
    point.forEach([](INoticeSink &s) { s.notice(2); });
    EXPECT_EQ(sink->count, 1);
    EXPECT_EQ(other->seen, (QList<int>{1, 2}));
}
