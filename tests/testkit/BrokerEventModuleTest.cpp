/*
 * Broadcasts events through a loopback broker over a raw socket, then checks who has them queued
 * and what a poll returns.
 */
#include "testkit/broker/BrokerEventModule.h"

#include "RawBrokerClient.h"

#include <gtest/gtest.h>

using namespace zv::testkit;
using raw::Socket;

TEST(BrokerEventModule, BroadcastReachesSubscribersOrTheNamedRecipients)
{
    LoopbackBrokerServer server; // installs the module
    server.subscribe("1", "MESSAGE");
    server.subscribe("2", "MESSAGE");
    server.subscribe("3", "OTHER");
    Socket s = Socket::connectTo(server.port());

    const raw::Reply all = raw::split(s.request(1, raw::rpcPayload("XANNBEVT BCAST", {{1, "", "MESSAGE"}, {2, "", "hello"}})));
    EXPECT_EQ(all.data, "1");
    EXPECT_EQ(server.pendingCount("1"), 1);
    EXPECT_EQ(server.pendingCount("2"), 1);
    EXPECT_EQ(server.pendingCount("3"), 0);

    // Parameter 2 is a list whose lines arrive joined by CR LF. Parameter 3 names user 2, so user
    // 1 gets nothing although subscribed.
    s.request(2, raw::rpcPayload("XANNBEVT BCAST",
                                 {{1, "", "MESSAGE"}, {2, "\"1\"", "a"}, {2, "\"2\"", "b"}, {3, "\"UID\",\"2\"", ""}}));
    EXPECT_EQ(server.pendingCount("1"), 1);
    ASSERT_EQ(server.pendingCount("2"), 2);
    const QByteArray q = raw::payload('Q', {{"UID", "2"}});
    // Each poll takes one event, oldest first, with its type before the CR.
    EXPECT_EQ(raw::split(s.request(3, q)).data, "MESSAGE\rhello");
    EXPECT_EQ(raw::split(s.request(4, q)).data, "MESSAGE\ra\r\nb");
}
