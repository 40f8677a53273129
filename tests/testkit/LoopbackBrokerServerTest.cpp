/*
 * Exercises the loopback broker server from outside, through raw sockets, so that the exact bytes,
 * the sequence numbers and the way a connection ends can be checked. Tests cover the handshake,
 * procedure calls, queued events, log redaction, injected faults, refused connections and the
 * worker pool. A test sets up the server first, then sends frames, and afterwards reads the
 * server's log and counters. The server works on threads of its own, so state that changes without
 * a reply to wait for is polled with waitFor, and data shared with a handler is guarded.
 */
#include "testkit/broker/LoopbackBrokerServer.h"

#include "RawBrokerClient.h"
#include "testkit/WaitFor.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <vector>

using namespace zv::testkit;
using raw::Ending;
using raw::Socket;

namespace {

// Each test has a server of its own with empty logs and counters at zero, which the exact counts
// in the tests depend on. ECHO answers with the text of its first parameter, enough to show which
// call a reply belongs to.
class LoopbackServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.setHandler("ECHO", [](const RpcContext &call) { return RpcReply::text(call.request.paramText(1)); });
    }

    // LP is the port on which the client says it listens; the other values are fixed.
    QByteArray connectPayload(quint16 lp)
    {
        return raw::payload('C', {{"IP", "127.0.0.1"}, {"LP", QByteArray::number(lp)}, {"UCI", ""},
                                  {"DBG", "0"}, {"VER", "2.0.0.1"}});
    }

    LoopbackBrokerServer server;
};

} // namespace

TEST_F(LoopbackServer, ConnectKeepsTheConnectionAndServesIt)
{
    // The settings reappear in the connect reply: 1 for keeping the connection, then 2, 1.1T6, and
    // 1 for the final true.
    server.setConnectReply({Handshake::KeepConnection, 2, "1.1T6", true});
    Socket s = Socket::connectTo(server.port());
    ASSERT_TRUE(s.isOpen());
    const raw::Reply r = raw::split(s.request(1, connectPayload(4242)));
    EXPECT_EQ(r.sequence, 1);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.data, "1^2^1.1T6^1");
    // The client's port is recorded even though this handshake makes no call back to it.
    EXPECT_EQ(server.lastCallbackPort(), 4242);

    EXPECT_EQ(raw::split(s.request(2, raw::rpcPayload("ECHO", {{1, "", "hi"}}))).data, "hi");
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[0].request.namedValue(u"VER"), "2.0.0.1");
    // The log holds both requests, the connect and the call, but only one of them is of type R.
    EXPECT_EQ(server.requestCount('R'), 1);
    EXPECT_TRUE(server.violations().isEmpty());
}

TEST_F(LoopbackServer, CallBackConnectsToTheClientsListenerFromThePeerAddress)
{
    server.setConnectReply({Handshake::CallBack, 1, "1.1", false});
    quint16 lp = 0;
    // The listener has to exist before the connect request goes out, since that request carries
    // its port and the server may call at once.
    Socket listener = Socket::listenAny(&lp);
    Socket first = Socket::connectTo(server.port());
    // The claimed address is not where the server calls: it calls the request's peer.
    QByteArray payload = raw::payload('C', {{"IP", "192.0.2.1"}, {"LP", QByteArray::number(lp)}, {"UCI", ""},
                                            {"DBG", "0"}, {"VER", "2"}});
    EXPECT_EQ(raw::split(first.request(1, payload)).data, "0^1^1.1^0");

    Socket calledBack = listener.accept();
    ASSERT_TRUE(calledBack.isOpen());
    EXPECT_EQ(raw::split(calledBack.request(2, raw::rpcPayload("ECHO", {{1, "", "back"}}))).data, "back");
    // Connections are numbered as they arise, and the one the server opened itself counts too, so
    // it is the second.
    EXPECT_EQ(server.requests().back().connection, 2u);
}

TEST_F(LoopbackServer, CallbackHookLetsATestConnectFirstAsAnImpostor)
{
    server.setConnectReply({Handshake::CallBack, 0, "1.1", false});
    std::unique_ptr<Socket> impostor;
    std::atomic<quint16> seenPort = 0;
    // The hook runs in place of the test's own timing: it connects to the client's listener first,
    // and its false keeps the server from calling as well. The port is checked as soon as the
    // reply is in, without waiting, so the hook has to be finished before the reply is sent.
    server.setCallbackHook([&](const CallbackInfo &info) {
        seenPort = info.port;
        impostor = std::make_unique<Socket>(Socket::connectTo(info.port));
        return false;
    });
    quint16 lp = 0;
    Socket listener = Socket::listenAny(&lp);
    Socket first = Socket::connectTo(server.port());
    EXPECT_EQ(raw::split(first.request(1, connectPayload(lp))).data.left(2), "0^");
    EXPECT_EQ(seenPort, lp);

    Socket accepted = listener.accept();
    ASSERT_TRUE(accepted.isOpen());
    ASSERT_TRUE(impostor && impostor->isOpen());
    impostor->send("not a broker");
    EXPECT_EQ(accepted.readAtLeast(12), "not a broker");
    // The server kept out of it: nothing else is waiting on the listener.
    EXPECT_FALSE(listener.accept(100).isOpen());
}

TEST_F(LoopbackServer, RemoteProcedureCallsReachHandlersWithTheirParameters)
{
    // Handlers run on the server's threads.
    std::mutex mutex;
    BrokerRequest seen;
    server.setHandler("LIST", [&](const RpcContext &call) {
        // The handler writes this copy on a server thread and the test reads it on its own, so
        // both take the mutex.
        std::lock_guard lock(mutex);
        seen = call.request;
        return RpcReply::lines({"a", "b"});
    });
    server.setHandler("FAIL", [](const RpcContext &) { return RpcReply::error(12, "line 1\rline 2"); });
    Socket s = Socket::connectTo(server.port());

    // Parameter 2 is left out on purpose: the numbers given by the client are kept, so param(2) is
    // null instead of the list moving up. The two entries with index 3 become one list parameter.
    const raw::Reply list = raw::split(
        s.request(1, raw::rpcPayload("LIST", {{1, "", "lit"}, {3, "\"1\"", "x"}, {3, "\"2\"", "y"}}, "77")));
    EXPECT_EQ(list.code, 0);
    EXPECT_EQ(list.data, "a\r\nb");
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(seen.uid(), "77");
        ASSERT_NE(seen.param(1), nullptr);
        EXPECT_EQ(seen.param(1)->literal(), "lit");
        EXPECT_EQ(seen.param(2), nullptr);
        ASSERT_NE(seen.param(3), nullptr);
        EXPECT_EQ(seen.param(3)->values(), QStringList({"x", "y"}));
    }

    // An error sets the reply code to 1 and puts its own number, 12, before the message with a
    // carriage return between. Carriage returns inside the message stay as they are.
    const raw::Reply fail = raw::split(s.request(2, raw::rpcPayload("FAIL")));
    EXPECT_EQ(fail.code, 1);
    EXPECT_EQ(fail.data, "12\rline 1\rline 2");

    // A procedure without a handler still gets an error reply, and the connection goes on.
    const raw::Reply unknown = raw::split(s.request(3, raw::rpcPayload("NOBODY")));
    EXPECT_EQ(unknown.code, 1);
    EXPECT_TRUE(unknown.data.startsWith("1\r"));
}

TEST_F(LoopbackServer, OtherRequestTypesAnswer)
{
    Socket s = Socket::connectTo(server.port());
    struct Row
    {
        char letter;
        int code;
        QByteArray data;
    };
    // The rows share one connection and run in order. S subscribes, the first U ends that
    // subscription and answers 1, and the second finds nothing to end and answers 0. The unknown
    // type X is refused with code 1 but does not close the connection.
    const Row rows[] = {
        {'P', 0, ""},
        {'S', 0, "1"},
        {'U', 0, "1"},
        {'U', 0, "0"}, // not subscribed any more
        {'D', 0, ""},
        {'X', 1, "1\rUnknown request type X"},
    };
    quint8 seq = 1;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.letter);
        const raw::Reply r = raw::split(s.request(seq, raw::payload(row.letter, {{"UID", "5"}, {"EVT", "E"}})));
        EXPECT_EQ(r.sequence, seq);
        EXPECT_EQ(r.code, row.code);
        EXPECT_EQ(r.data, row.data);
        ++seq;
    }
}

TEST_F(LoopbackServer, QueryHandsOutQueuedItemsThenTheIdleHeader)
{
    server.setPollInterval(10);
    server.setServerTime("3261215.0405");
    server.queueAsyncResult("5", 3, 0, "done\r\nline 2");
    server.queueEvent("5", "SOME.EVENT", "data");
    server.queueEvent("6", "OTHER", "x");
    Socket s = Socket::connectTo(server.port());
    // Each query takes at most one item, for its own user only. The reply code tells the kinds
    // apart: 2 for an asynchronous result, 3 for an event, 0 when nothing is waiting.
    const QByteArray q = raw::payload('Q', {{"UID", "5"}});

    const raw::Reply async = raw::split(s.request(1, q));
    EXPECT_EQ(async.code, 2);
    // An asynchronous result starts with its handle and error number, 3 and 0, and its text
    // follows the first carriage return.
    EXPECT_EQ(async.data, "3^0\rdone\r\nline 2");
    const raw::Reply event = raw::split(s.request(2, q));
    EXPECT_EQ(event.code, 3);
    EXPECT_EQ(event.data, "SOME.EVENT\rdata");
    const raw::Reply idle = raw::split(s.request(3, q));
    EXPECT_EQ(idle.code, 0);
    // The idle header is the poll interval and the server time set above.
    EXPECT_EQ(idle.data, "10^3261215.0405");
    // The event for user 6 is still queued, untouched by the three queries of user 5.
    EXPECT_EQ(server.pendingCount("6"), 1);
}

TEST_F(LoopbackServer, AsynchronousCallAnswersAHandleAndQueuesTheResult)
{
    server.setHandler("FAIL", [](const RpcContext &) { return RpcReply::error(7, "bad"); });
    Socket s = Socket::connectTo(server.port());
    // The last argument makes the call asynchronous, so the direct reply holds only a handle.
    // Handles count up from 1.
    const raw::Reply h1 = raw::split(s.request(1, raw::rpcPayload("ECHO", {{1, "", "later"}}, "9", true)));
    const raw::Reply h2 = raw::split(s.request(2, raw::rpcPayload("FAIL", {}, "9", true)));
    EXPECT_EQ(h1.code, 0);
    EXPECT_EQ(h1.data, "1");
    EXPECT_EQ(h2.data, "2");
    const QByteArray q = raw::payload('Q', {{"UID", "9"}});
    EXPECT_EQ(raw::split(s.request(3, q)).data, "1^0\rlater");
    // A failed call also goes through the queue: handle 2, error number 7, then the message. Its
    // handle was given out in the normal way.
    EXPECT_EQ(raw::split(s.request(4, q)).data, "2^7\rbad");
}

TEST_F(LoopbackServer, SubscriptionCoversTheNameAndDottedLongerNames)
{
    Socket s = Socket::connectTo(server.port());
    s.request(1, raw::payload('S', {{"UID", "1"}, {"EVT", "ZV.RESP"}}));
    struct Row
    {
        const char *event;
        bool delivered;
    };
    // A longer name matches only if a dot follows the subscribed one, so ZV.RESPONSE fails
    // although it starts with ZV.RESP. A shorter name and another letter case fail too.
    const Row rows[] = {
        {"ZV.RESP", true}, {"ZV.RESP.ATTACH.5", true}, {"ZV.RESPONSE", false}, {"ZV", false}, {"zv.resp", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.event);
        // The return value of postEvent is the number of subscribers reached, here one or none.
        EXPECT_EQ(server.postEvent(row.event, "d"), row.delivered ? 1 : 0);
        EXPECT_EQ(server.isSubscribed("1", row.event), row.delivered);
    }
    s.request(2, raw::payload('U', {{"UID", "1"}, {"EVT", "ZV.RESP"}}));
    EXPECT_EQ(server.postEvent("ZV.RESP", "d"), 0);
}

TEST_F(LoopbackServer, LogRedactsSignOnCodes)
{
    std::mutex mutex;
    QString realCodes;
    // The handler keeps what it really received, to show that hiding the codes affects the log and
    // not the call itself.
    server.setHandler("XANNBRPC AUTH", [&](const RpcContext &call) {
        std::lock_guard lock(mutex);
        realCodes = call.request.paramText(4);
        return RpcReply::text("0^\r\n5^x^y");
    });
    server.setHandler("XANNBRPC CVC", [](const RpcContext &) { return RpcReply::text("0^ok"); });
    Socket s = Socket::connectTo(server.port());
    s.request(1, raw::rpcPayload("XANNBRPC AUTH", {{1, "", "APP"}, {2, "", "host"}, {4, "", "SECRET;CODE"}}));
    s.request(2, raw::rpcPayload("XANNBRPC CVC", {{1, "", "OLD"}, {2, "", "NEW"}}));
    s.request(3, raw::rpcPayload("ECHO", {{1, "", "visible"}}));

    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(realCodes, "SECRET;CODE");
    }
    const auto log = server.requests();
    ASSERT_EQ(log.size(), 3u);
    // In the first two calls every parameter value is hidden, including harmless ones such as the
    // host name.
    for (int i = 0; i < 2; ++i) {
        for (const auto &p : log[i].request.params) {
            for (const auto &e : p.entries)
                EXPECT_EQ(e.value, "<redacted>");
        }
    }
    // The parameters themselves stay in the log, so their number can still be checked, and calls
    // to other procedures are logged unchanged.
    EXPECT_EQ(log[0].request.params.size(), 3u);
    EXPECT_EQ(log[2].request.paramText(1), "visible");
}

TEST_F(LoopbackServer, OversizedRequestsCloseTheConnectionAsProtocolErrors)
{
    RequestLimits limits;
    // The limit is low so that 1001 bytes, one too many, are enough to pass it.
    limits.maxTextBytes = 1000;
    server.setLimits(limits);
    struct Row
    {
        const char *name;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"five size bytes", QByteArray("{XAN}\xff\x01R\x50", 9)},
        {"text over the limit", QByteArray("{XAN}\xff\x01R", 8) + encodeLength(QByteArray(1001, 'x'))},
        {"garbage", "hello"},
    };
    int errors = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Socket s = Socket::connectTo(server.port());
        s.send(row.bytes);
        EXPECT_EQ(s.readAll(), "");
        // Either ending is accepted, since a socket closed with unread data in it may be reset by
        // the system instead of closed in order.
        EXPECT_NE(s.ending(), Ending::Open);
        // The counter is cumulative, so it must grow by one in each row. It is read right after
        // the connection ends, so the server has to count the error before it closes.
        EXPECT_EQ(server.protocolErrors(), ++errors);
    }
    // A request that breaks the protocol never counts as a request.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(LoopbackServer, FaultsShapeTheReply)
{
    // The call below uses sequence 5, so this is its normal reply, and the reply numbered 4 looks
    // like a late answer to an earlier call.
    const QByteArray good = encodeReply(5, 0, "hi");
    const QByteArray stale = encodeReply(4, 0, "stale");
    struct Row
    {
        const char *name;
        Fault fault;
        QByteArray expected;
        Ending ending;
        bool handled;
    };
    // The last column says whether the request reached the handler. Dropping before the read
    // leaves it uncalled; dropping after the read loses only the reply, a difference the client
    // cannot see from its side.
    const Row rows[] = {
        {"delay by time", Fault::delayed(30), good, Ending::Open, true},
        {"close before reading", Fault::dropping(Fault::Drop::CloseBeforeRead), "", Ending::Closed, false},
        {"reset before reading", Fault::dropping(Fault::Drop::ResetBeforeRead), "", Ending::Reset, false},
        {"close after reading", Fault::dropping(Fault::Drop::CloseAfterRead), "", Ending::Closed, true},
        {"reset after reading", Fault::dropping(Fault::Drop::ResetAfterRead), "", Ending::Reset, true},
        {"close after 3 bytes", Fault::dropping(Fault::Drop::CloseAfterReplyBytes, 3), good.left(3), Ending::Closed, true},
        {"reset after 2 bytes", Fault::dropping(Fault::Drop::ResetAfterReplyBytes, 2), good.left(2), Ending::Reset, true},
        {"stale reply, same write", Fault::staleFirst(Fault::Stale::SameWrite), stale + good, Ending::Open, true},
        {"stale reply, separate write", Fault::staleFirst(Fault::Stale::SeparateWrite), stale + good, Ending::Open, true},
        {"byte by byte", Fault::bytewise(), good, Ending::Open, true},
        {"no terminator", Fault::unterminated(), good.chopped(1), Ending::Open, true},
        {"garbage before", Fault::garbage("\x01junk"), "\x01junk" + good, Ending::Open, true},
        {"wrong sequence", Fault::wrongSequence(99), encodeReply(99, 0, "hi"), Ending::Open, true},
        {"raw reply", Fault::raw("anything"), "anything", Ending::Open, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The server is shared by all rows, so the log is emptied to let each row count its
        // requests from zero.
        server.clearLog();
        std::atomic<int> calls = 0;
        // The handler is set again for each row because it captures that row's own counter, which
        // is gone when the row ends.
        server.setHandler("F", [&](const RpcContext &) { ++calls; return RpcReply::text("hi"); });
        server.injectFault({'R', "F"}, row.fault);
        Socket s = Socket::connectTo(server.port());
        s.sendFrame(5, raw::rpcPayload("F"));
        // Closed connections end by themselves; open ones are read until the expected length.
        const bool terminated = row.expected.endsWith('\xff');
        EXPECT_EQ(row.ending != Ending::Open ? s.readAll()
                  : terminated               ? s.readAtLeast(row.expected.size())
                                             : s.readAll(300),
                  row.expected);
        EXPECT_EQ(s.ending(), row.ending);
        EXPECT_EQ(calls, row.handled ? 1 : 0);
        EXPECT_EQ(server.requestCount(), row.handled ? 1 : 0);
        if (row.fault.byteByByte) {
            // The client's reads may join bytes the server wrote apart; the server's writes tell
            // (the previous row's last write may still be counted).
            EXPECT_TRUE(waitFor([&] { return server.replyWrites() >= row.expected.size(); }))
                << server.replyWrites() << " writes";
        }
        if (row.ending == Ending::Open) {
            // Sequence 6 goes over the same connection and gets a normal reply, which shows that
            // the fault was used up by one call and left the connection usable.
            EXPECT_EQ(raw::split(s.request(6, raw::rpcPayload("F"))).data, "hi") << "the next call is normal";
        }
    }
    // Odd replies are the server's doing; only the client's conduct counts as a violation.
    EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join('\n').toStdString();
}

TEST_F(LoopbackServer, FaultsMatchTypeAndNameAndRunOut)
{
    // The fault applies to two calls and waits for its match. The requests in between, one of
    // another type and one of another procedure, get their own sequence back and do not use it up.
    // The first two ECHO calls get 0, and the third gets its own 5.
    server.injectFault({'R', "ECHO"}, Fault::wrongSequence(0), 2);
    Socket s = Socket::connectTo(server.port());
    EXPECT_EQ(raw::split(s.request(1, raw::payload('P', {}))).sequence, 1);
    EXPECT_EQ(raw::split(s.request(2, raw::rpcPayload("XANNBEVT BCAST", {{1, "", "E"}}))).sequence, 2);
    EXPECT_EQ(raw::split(s.request(3, raw::rpcPayload("ECHO"))).sequence, 0);
    EXPECT_EQ(raw::split(s.request(4, raw::rpcPayload("ECHO"))).sequence, 0);
    EXPECT_EQ(raw::split(s.request(5, raw::rpcPayload("ECHO"))).sequence, 5);
}

TEST_F(LoopbackServer, HeldReplyWaitsForTheTest)
{
    server.injectFault({'Q'}, Fault::held());
    Socket s = Socket::connectTo(server.port());
    s.sendFrame(1, raw::payload('Q', {{"UID", "0"}}));
    // Waiting for the held count shows that the empty read below comes from the hold and not from
    // a request still on its way.
    ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }));
    EXPECT_EQ(s.readReply(100), "");
    server.releaseHeld();
    EXPECT_EQ(raw::split(s.readReply()).sequence, 1);
    EXPECT_EQ(server.heldCount(), 0);
}

TEST_F(LoopbackServer, ASecondRequestBeforeTheReplyIsAViolation)
{
    // With a fixed time the query's reply is known byte for byte: no poll interval was set, so its
    // header is 0^3261215.
    server.setServerTime("3261215");
    server.injectFault({'R', "ECHO"}, Fault::held());
    Socket s = Socket::connectTo(server.port());
    s.sendFrame(1, raw::rpcPayload("ECHO", {{1, "", "first"}}));
    ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }));
    EXPECT_TRUE(server.violations().isEmpty());
    // The first reply is still held, so this request is surely early. The violation is awaited
    // before the release, which means the server has to notice it while the reply is being held.
    s.sendFrame(2, raw::payload('Q', {{"UID", "0"}}));
    ASSERT_TRUE(waitFor([&] { return !server.violations().isEmpty(); }));
    server.releaseHeld();
    // Both are still answered, in order.
    const QByteArray expected = encodeReply(1, 0, "first") + encodeReply(2, 0, "0^3261215");
    EXPECT_EQ(s.readAtLeast(expected.size()), expected);
    EXPECT_EQ(server.violations().size(), 1);

    // Two requests sent in one write are the same fault.
    server.clearViolations();
    s.send(encodeFrame(3, raw::payload('P', {})) + encodeFrame(4, raw::payload('P', {})));
    ASSERT_TRUE(waitFor([&] { return server.requestCount('P') == 2; }));
    EXPECT_EQ(server.violations().size(), 1);
}

TEST_F(LoopbackServer, RefusedConnectionsComeBackOnTheSamePort)
{
    // The port is noted before the refusal begins, so that both later attempts aim at the same
    // number.
    const quint16 port = server.port();
    server.setRefuseConnections(true);
    Socket refused = Socket::connectTo(port);
    EXPECT_FALSE(refused.isOpen());
    EXPECT_EQ(refused.error(), ECONNREFUSED);
    server.setRefuseConnections(false);
    Socket s = Socket::connectTo(port);
    ASSERT_TRUE(s.isOpen());
    EXPECT_EQ(raw::split(s.request(1, raw::payload('P', {}))).sequence, 1);
}

TEST_F(LoopbackServer, WhileRefusingThePortStaysTheServers)
{
    const quint16 port = server.port();
    // The port keeps a connection the server ended (its TIME_WAIT entry) and one open across
    // the refusals: listening again passes both.
    {
        Socket ended = Socket::connectTo(port);
        ended.request(1, raw::payload('P', {}));
        server.closeAllConnections(LoopbackBrokerServer::CloseMode::Clean);
        // Reading to the end makes sure the server's close has arrived before the client closes,
        // so the server's side is the one that ended the connection first.
        ended.readAll();
    }
    // This connection is opened only after closeAllConnections, which would have ended it along
    // with the other.
    Socket kept = Socket::connectTo(port);
    ASSERT_EQ(raw::split(kept.request(1, raw::payload('P', {}))).sequence, 1);
    // Another program binding the port now (as a test binding port 0 may be given it, or a
    // server binding a port it found free a moment ago) fails, whether or not it reuses
    // addresses as lighttpd and Qt's servers do; had it bound, it could listen first and
    // keep the port.
    const struct
    {
        const char *name;
        bool reuseAddress;
    } others[] = {
        {"a plain bind", false},
        {"a bind that reuses addresses", true},
    };
    // The second round repeats both binds after the port has already been given up and taken back,
    // since one success would not show that the cycle can be repeated.
    for (int round = 1; round <= 2; ++round) {
        for (const auto &other : others) {
            SCOPED_TRACE(round);
            SCOPED_TRACE(other.name);
            server.setRefuseConnections(true);
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const int on = other.reuseAddress ? 1 : 0;
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(port);
            const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
            // errno is saved at once, as the checks that follow may make system calls of their own
            // and change it.
            const int error = errno;
            EXPECT_FALSE(bound);
            EXPECT_EQ(error, EADDRINUSE);
            if (bound)
                ::listen(fd, 4);
            ::close(fd);
            // The refused connection shows that the port is held without anyone listening on it.
            EXPECT_EQ(Socket::connectTo(port).error(), ECONNREFUSED);
            server.setRefuseConnections(false);
            Socket s = Socket::connectTo(port);
            ASSERT_TRUE(s.isOpen());
            EXPECT_EQ(raw::split(s.request(1, raw::payload('P', {}))).sequence, 1);
        }
    }
    // The connection opened at the start has lived through four refusals, two in each round, and
    // still gets its replies.
    EXPECT_EQ(raw::split(kept.request(2, raw::payload('P', {}))).sequence, 2);
}

TEST_F(LoopbackServer, ConnectionsHoldNoThreadOfTheirOwnAndABurstLeavesTheNextClientServed)
{
    // Linux reports the thread count of the process in this file. The -1 for an unreadable or
    // unexpected file is caught by the check on the first count below.
    const auto threads = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Threads:"))
                return line.mid(8).trimmed().toInt();
        }
        return -1;
    };
    const int before = threads();
    ASSERT_GT(before, 0);
    std::vector<Socket> burst;
    burst.reserve(200);
    for (int i = 0; i < 200; ++i) {
        burst.push_back(Socket::connectTo(server.port()));
        ASSERT_TRUE(burst.back().isOpen());
    }
    // The system completes a connect before the server accepts it, so open client sockets alone do
    // not prove that the server has taken all 200.
    ASSERT_TRUE(waitFor([&] { return server.openConnections() == 200; }));
    // Connections waiting for their next request are watched by the workers, not held by them.
    EXPECT_LE(threads(), before + 1);
    burst.clear();
    Socket next = Socket::connectTo(server.port());
    ASSERT_TRUE(next.isOpen());
    EXPECT_EQ(raw::split(next.request(1, raw::payload('P', {}))).sequence, 1);
    // The one connection left is the new client's; the other 200 are gone once the server has
    // noticed that they closed.
    EXPECT_TRUE(waitFor([&] { return server.openConnections() == 1; }));
    // Workers started while the burst ended go again once they are idle.
    EXPECT_TRUE(waitFor([&] { return threads() <= before; }));
}

// Two slow replies hold both spare workers: the pool adds a worker, so a third client is still
// served; once the pool is idle again, the worker added ends and the two spares stay.
TEST_F(LoopbackServer, AWorkerIsAddedWhileEveryWorkerIsBusyAndEndsOnceIdle)
{
    // The two spares may still be starting when the test begins, and the counts below assume both
    // are there.
    ASSERT_TRUE(waitFor([&] { return server.poolWorkers().size() == 2; }));
    server.injectFault({'R', "ECHO"}, Fault::held(), 2);
    Socket first = Socket::connectTo(server.port());
    Socket second = Socket::connectTo(server.port());
    first.sendFrame(1, raw::rpcPayload("ECHO", {{1, "", "first"}}));
    second.sendFrame(1, raw::rpcPayload("ECHO", {{1, "", "second"}}));
    // Both faults have to be used up before the third client sends, or its ECHO might be held in
    // place of one of the first two.
    ASSERT_TRUE(waitFor([&] { return server.heldCount() == 2; }));

    Socket third = Socket::connectTo(server.port());
    third.sendFrame(1, raw::rpcPayload("ECHO", {{1, "", "third"}}));
    EXPECT_EQ(raw::split(third.readReply(20000)).data, "third");
    // Two replies are still held after the third client has its answer, so it did not wait for a
    // worker to come free.
    EXPECT_EQ(server.heldCount(), 2);
    EXPECT_GE(server.poolWorkers().size(), 3u);

    server.releaseHeld();
    EXPECT_EQ(raw::split(first.readReply(20000)).data, "first");
    EXPECT_EQ(raw::split(second.readReply(20000)).data, "second");
    EXPECT_TRUE(waitFor([&] { return server.poolWorkers().size() == 2; }, 20000));
    // The spares left serve the connections still open.
    EXPECT_EQ(raw::split(third.request(2, raw::rpcPayload("ECHO", {{1, "", "again"}}))).data, "again");
}

// While a connection waits open for its next request, the workers sleep in their wait for
// work: over a stretch in which each of them woke from that wait (which takes the idle
// time-out, about 2 s), none woke more than a few times or used more than a sliver of CPU.
TEST_F(LoopbackServer, AnIdleConnectionLeavesTheWorkersAsleep)
{
    // User and system CPU time of a thread of this process, in clock ticks.
    const auto cpuTicks = [](int thread) -> long long {
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(thread));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray line = stat.readAll();
        // Fields after the command name, which ends at the last ')': state is the 3rd field,
        // utime the 14th and stime the 15th.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : -1;
    };
    Socket idle = Socket::connectTo(server.port());
    ASSERT_EQ(raw::split(idle.request(1, raw::rpcPayload("ECHO", {{1, "", "hi"}}))).data, "hi");
    // A worker can be listed before its thread number is known, and without that number neither
    // its CPU time nor its later entry could be looked up.
    ASSERT_TRUE(waitFor([&] {
        const auto workers = server.poolWorkers();
        return workers.size() == 2
               && std::all_of(workers.begin(), workers.end(), [](const auto &w) { return w.threadId != 0; });
    }));
    const auto before = server.poolWorkers();
    long long cpuBefore = 0;
    for (const auto &w : before)
        cpuBefore += cpuTicks(w.threadId);

    // Workers are matched by thread number. One that was not there before counts as 0, which keeps
    // the wait below from accepting a replaced worker as one that woke.
    const auto wokeSince = [&](const LoopbackBrokerServer::PoolWorker &w) {
        for (const auto &b : before) {
            if (b.threadId == w.threadId)
                return w.wakeups - b.wakeups;
        }
        return quint64(0);
    };
    ASSERT_TRUE(waitFor(
        [&] {
            const auto now = server.poolWorkers();
            return now.size() == before.size() && std::all_of(now.begin(), now.end(), [&](const auto &w) { return wokeSince(w) > 0; });
        },
        20000))
        << "a worker never came back to its wait for work";
    long long cpuAfter = 0;
    for (const auto &w : server.poolWorkers()) {
        EXPECT_LE(wokeSince(w), 3u) << "thread " << w.threadId;
        cpuAfter += cpuTicks(w.threadId);
    }
    // A failed reading adds -1, so a negative sum means that the times could not be read and the
    // comparison below would mean nothing.
    ASSERT_GE(cpuBefore, 0);
    // The limit is a tenth of a second for both workers together: at 100 ticks a second, fewer
    // than 10 ticks.
    EXPECT_LT(cpuAfter - cpuBefore, ::sysconf(_SC_CLK_TCK) / 10) << "ticks of CPU while idle";
    EXPECT_EQ(raw::split(idle.request(2, raw::rpcPayload("ECHO", {{1, "", "still"}}))).data, "still");
}

TEST_F(LoopbackServer, CloseAllConnectionsResetsThemOrClosesThemCleanly)
{
    using Mode = zv::testkit::LoopbackBrokerServer::CloseMode;
    for (const auto &[mode, ending] : {std::pair{Mode::Reset, Ending::Reset}, std::pair{Mode::Clean, Ending::Closed}}) {
        SCOPED_TRACE(mode == Mode::Reset ? "reset" : "clean");
        Socket a = Socket::connectTo(server.port());
        Socket b = Socket::connectTo(server.port());
        a.request(1, raw::payload('P', {}));
        b.request(1, raw::payload('P', {}));
        // Both requests have been answered, so the server must have accepted both connections and
        // the count needs no waiting.
        EXPECT_EQ(server.openConnections(), 2);
        server.closeAllConnections(mode);
        // The count is 0 as soon as the call returns; closing is not left to the workers for
        // later.
        EXPECT_EQ(server.openConnections(), 0);
        // The ending is known only once the socket has been read to its end.
        a.readAll();
        EXPECT_EQ(a.ending(), ending);
    }
    // Unlike the open connections this count never goes down: two connections in each of two modes
    // make 4.
    EXPECT_EQ(server.acceptedConnections(), 4);
}
