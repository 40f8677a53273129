/*
 * Tests the virtual workstations a broker server offers and how managers watch them. The fixture
 * adds sessions 1501 and 1502 and subscribes two managers, 77 and 88, to responses. A manager's
 * request is broadcast as an event addressed to a session; the module answers for that workstation
 * with an event in the manager's queue, which next fetches. Who owns a session decides what is
 * answered, and that state carries over from one request to the next, so the order of the calls
 * matters.
 */
#include "testkit/broker/SessionModule.h"

#include "RawBrokerClient.h"
#include "testkit/broker/SignonModule.h"

#include <gtest/gtest.h>

using namespace zv::testkit;
using raw::Socket;

namespace {

class SessionModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // context is not set here, so the default XANQ ZOVANTI stands; the listing by context
        // relies on it.
        VirtualWorkstation ws;
        ws.session = 1501;
        ws.user = QStringLiteral("NURSE,ONE");
        ws.station = QStringLiteral("WS-1");
        ws.process = QStringLiteral("8501");
        ws.loginTime = QStringLiteral("67000,3600");
        ws.pages = {QStringLiteral("Locks^LOCKS^Locks held^Lock")};
        ws.rows[QStringLiteral("LOCKS")] = {QStringLiteral("^PATIENT(42)")};
        ws.traces = {QStringLiteral("RPC: ONE"), QStringLiteral("RPC: TWO")};
        sessions.addWorkstation(ws);
        // The copy differs in number and context alone, so a search for the default context must
        // leave it out.
        VirtualWorkstation other = ws;
        other.session = 1502;
        other.context = QStringLiteral("OTHER CONTEXT");
        sessions.addWorkstation(other);
        server.installModule(signon);
        server.setRequestGate({}); // raw requests here do not sign on
        server.installModule(sessions);
        // Responses arrive under longer names, such as ZVMANAGER.RESPONSE.ATTACH.1501, that begin
        // with the name subscribed to.
        server.subscribe(QStringLiteral("77"), QStringLiteral("ZVMANAGER.RESPONSE"));
        server.subscribe(QStringLiteral("88"), QStringLiteral("ZVMANAGER.RESPONSE"));
    }

    // Sends the monitor request from the manager of that session to workstation 1501.
    void request(const QByteArray &manager, const QByteArray &verb, const QByteArray &data = {})
    {
        // The event name carries the verb and the manager to answer. Parameter 3 names the
        // addressee in its subscript and has no value. The reply to the broadcast is not looked
        // at, since the workstation's answer comes through the queue.
        socket.request(++sequence, raw::rpcPayload("XANNBEVT BCAST", {{1, "", "ZVMANAGER.REQUEST." + verb + "." + manager},
                                                                      {2, "\"1\"", data},
                                                                      {3, "\"UID\",\"1501\"", ""}}));
    }

    // The next queued item of the UID: "name\rdata" for an event.
    QByteArray next(const QByteArray &uid)
    {
        // Each call takes one item, oldest first. A test therefore has to fetch what it expects in
        // order, or later checks see earlier items.
        return raw::split(socket.request(++sequence, raw::payload('Q', {{"UID", uid}}))).data;
    }

    QByteArray call(const QByteArray &rpc, const std::vector<raw::Entry> &params = {})
    {
        return raw::split(socket.request(++sequence, raw::rpcPayload(rpc, params))).data;
    }

    LoopbackBrokerServer server;
    SignonModule signon;
    // Members are built in the order declared: sessions needs signon, and socket needs the port of
    // a server that already exists.
    SessionModule sessions{signon};
    Socket socket = Socket::connectTo(server.port());
    quint8 sequence = 0;
};

TEST_F(SessionModuleTest, ListsSessionsByContextAndNumber)
{
    // The first parameter selects by session number and the second by context; an empty number
    // leaves the choice to the context. The reply is a line of caret pieces, with the context as
    // the third.
    EXPECT_EQ(call("XANNBRPC GETSESSN", {{1, "", ""}, {2, "", "XANQ ZOVANTI"}}),
              "1501^WS-1^XANQ ZOVANTI^XANQ WORKSTATION^NURSE,ONE^67000,3600^8501");
    EXPECT_EQ(call("XANNBRPC GETSESSN", {{1, "", "1502"}}).split('^').value(2), "OTHER CONTEXT");
    EXPECT_EQ(call("XANNBRPC GETSESSN", {{1, "", "1499"}}), "");
    // Both workstations listen for requests from the moment they are added, so there is one line
    // for each.
    EXPECT_EQ(call("XANNBEVT GETSUBSC", {{1, "", "ZVMANAGER.REQUEST"}}).split('\n').size(), 2);
    EXPECT_EQ(call("XANNBEVT GETSUBSC", {{1, "", "NOBODY.LISTENS"}}), "");
}

TEST_F(SessionModuleTest, AWorkstationAnswersItsOwnerAndRefusesAnotherUnlessTakenOver)
{
    request("77", "ATTACH");
    EXPECT_EQ(sessions.owner(1501), "77");
    // The data starts with the owner's UID. The page list follows because the asker is that owner.
    EXPECT_EQ(next("77"), "ZVMANAGER.RESPONSE.ATTACH.1501\r77\r\nLocks^LOCKS^Locks held^Lock");

    request("88", "ATTACH");
    // 77 still owns the session, so 88 is told the owner's UID and gets no pages.
    EXPECT_EQ(next("88"), "ZVMANAGER.RESPONSE.ATTACH.1501\r77");
    request("88", "LOCKS");
    // A request from a manager who is not the owner gets no answer at all, not even a refusal.
    EXPECT_EQ(server.pendingCount("88"), 0);
    // The data "1" takes the session over. The former owner gets a DETACH with empty data, and the
    // new one the full ATTACH answer.
    request("88", "ATTACH", "1");
    EXPECT_EQ(sessions.owner(1501), "88");
    EXPECT_EQ(next("77"), "ZVMANAGER.RESPONSE.DETACH.1501\r");
    EXPECT_EQ(next("88"), "ZVMANAGER.RESPONSE.ATTACH.1501\r88\r\nLocks^LOCKS^Locks held^Lock");

    request("88", "LOCKS");
    EXPECT_EQ(next("88"), "ZVMANAGER.RESPONSE.LOCKS.1501\r^PATIENT(42)");
    // Turning tracing on first delivers the stored traces, one event each; later lines come
    // through sendTrace.
    request("88", "TRACE", "1");
    EXPECT_TRUE(sessions.isTracing(1501));
    EXPECT_EQ(next("88"), "ZVMANAGER.RESPONSE.TRACE.1501\rRPC: ONE");
    EXPECT_EQ(next("88"), "ZVMANAGER.RESPONSE.TRACE.1501\rRPC: TWO");
    EXPECT_TRUE(sessions.sendTrace(1501, "RPC: THREE"));
    EXPECT_EQ(next("88"), "ZVMANAGER.RESPONSE.TRACE.1501\rRPC: THREE");
    // Detaching ends the ownership and the tracing together, so the sendTrace that follows returns
    // false.
    request("88", "DETACH");
    EXPECT_TRUE(sessions.owner(1501).isEmpty());
    EXPECT_FALSE(sessions.isTracing(1501));
    EXPECT_EQ(next("88"), "ZVMANAGER.RESPONSE.DETACH.1501\r");
    EXPECT_FALSE(sessions.sendTrace(1501, "RPC: LATE"));

    const std::vector<MonitorRequest> log = sessions.monitorRequests();
    // Requests that were refused or ignored are logged too, which makes seven. The assertion stops
    // the test before log[3] could be read from a shorter list.
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[3].verb, "ATTACH");
    EXPECT_EQ(log[3].data, "1");
    EXPECT_EQ(log[3].manager, "88");
}

TEST_F(SessionModuleTest, AddingAndRemovingAWorkstationIsAnnounced)
{
    // Subscribed after SetUp, so the two sessions added there leave nothing in this queue.
    server.subscribe("77", "LOGIN");
    server.subscribe("77", "LOGOUT");
    server.subscribe("77", "SUBSCRIBE.ZVMANAGER.REQUEST");
    server.subscribe("77", "UNSUBSCRIBE.ZVMANAGER.REQUEST");
    VirtualWorkstation ws;
    ws.session = 1600;
    ws.loginTime = QStringLiteral("67000,1");
    sessions.addWorkstation(ws);
    // The pieces not set above, such as WS-VIRTUAL and 4711, are the defaults of
    // VirtualWorkstation.
    const QByteArray line = "1600^WS-VIRTUAL^XANQ ZOVANTI^XANQ WORKSTATION^USER,VIRTUAL^67000,1^4711";
    EXPECT_EQ(next("77"), "LOGIN\r" + line);
    EXPECT_EQ(next("77"), "SUBSCRIBE.ZVMANAGER.REQUEST\r" + line);
    sessions.removeWorkstation(1600);
    // Removal mirrors adding: the subscription ends first, then the session logs out.
    EXPECT_EQ(next("77"), "UNSUBSCRIBE.ZVMANAGER.REQUEST\r" + line);
    EXPECT_EQ(next("77"), "LOGOUT\r" + line);
    EXPECT_FALSE(server.isSubscribed("1600", "ZVMANAGER.REQUEST"));
}

TEST_F(SessionModuleTest, AWorkstationKeepsTheMessagesSentToIt)
{
    // The message is addressed to 1502 alone, and what is kept is its text without the event name.
    call("XANNBEVT BCAST", {{1, "", "MESSAGE"}, {2, "", "Message from System Administrator^Hello"}, {3, "\"UID\",\"1502\"", ""}});
    EXPECT_TRUE(sessions.messagesReceived(1501).isEmpty());
    EXPECT_EQ(sessions.messagesReceived(1502), QStringList{"Message from System Administrator^Hello"});
}

} // namespace
