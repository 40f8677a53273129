/*
 * Runs a real broker against the fixture's test server and compares both ends: what the caller
 * gets back and what the server logged. A typical case connects, scripts a handler, reply or fault
 * on the server, makes the call, then copies the request log and looks up a request by its type
 * letter. The cases cover connecting, calls, subscriptions, disconnecting, request numbering,
 * stale replies and the exact bytes of values. Faults and expected prompts have to be set up
 * before the step that meets them.
 */
#include "BrokerFixture.h"

// Faults are written with designated initializers; the members left out keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "broker/BrokerCodec.h"
#include "common/update/FileVersion.h"
#include "platform/text/WireCodec.h"

#include <QCoreApplication>

using namespace zv;
using namespace zv::brokertest;
using zv::testkit::Handshake;

TEST_F(BrokerTest, ConnectsInBothHandshakeModes)
{
    struct Row
    {
        const char *name;
        Handshake handshake;
        // Whether calls travel over the connection that carried the connect request; with a
        // call-back they arrive on another one.
        bool sameConnection;
    } rows[] = {{"keep connection", Handshake::KeepConnection, true}, {"call-back", Handshake::CallBack, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Both rows share one server, so the log is emptied to keep the first row's requests out
        // of the second row's lookups.
        server->clearLog();
        server->setConnectReply({row.handshake, 1, QStringLiteral("1.1T6"), true});
        connectBroker();
        EXPECT_EQ(broker->SignonMode, 1);
        // The T in the server's version text counts as a separator: 1.1T6 is read as 1.1.6.
        EXPECT_EQ(VersionToStr(broker->ServerVersion), QStringLiteral("1.1.6"));
        EXPECT_TRUE(broker->CaseSensitive);
        EXPECT_EQ(broker->GetServerAddress(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(broker->ServerKey(), QStringLiteral("127.0.0.1:%1:").arg(server->port()));

        // The log is copied to a local because lastOfType hands back a pointer, which is used
        // until the end of the row.
        const auto log = server->requests();
        const testkit::BrokerRequest *c = lastOfType(log, 'C');
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->namedValue(u"IP"), QStringLiteral("127.0.0.1"));
        // The client names a listening port in both modes, even where the server then keeps the
        // first connection.
        EXPECT_EQ(c->namedValue(u"LP").toInt(), server->lastCallbackPort());
        EXPECT_GT(server->lastCallbackPort(), 0);
        EXPECT_EQ(c->namedValue(u"UCI"), QString());
        EXPECT_EQ(c->namedValue(u"DBG"), QStringLiteral("0"));
        // The version the build stamped into this program.
        EXPECT_EQ(c->namedValue(u"VER"), QStringLiteral(ZV_TEST_VERSION));
        // IP, LP, UCI, DBG and VER are the whole set, so an added name fails here.
        EXPECT_EQ(c->named.size(), 5u);

        // The call goes over the connection the handshake kept.
        EXPECT_EQ(broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("hi")}), QStringLiteral("hi"));
        const auto after = server->requests();
        // Each variable ends up with the connection of the last request of its type, here the
        // connect and the ECHO call.
        quint64 connectOn = 0, callOn = 0;
        for (const auto &r : after) {
            if (r.request.type == 'C')
                connectOn = r.connection;
            if (r.request.type == 'R')
                callOn = r.connection;
        }
        EXPECT_EQ(connectOn == callOn, row.sameConnection);
        broker->DisconnectBroker();
        // The server sees the close a little later, so the next row must wait for it or it could
        // start with the old connection still open.
        EXPECT_TRUE(testkit::waitFor([&] { return server->openConnections() == 0; }));
    }
}

TEST_F(BrokerTest, ClientVersionIsTheProgramsStampedVersion)
{
    EXPECT_EQ(ClientVersion(), QStringLiteral(ZV_TEST_VERSION));
    // Reads the version back from the executable on disk, so the value the program reports and the
    // one in its file cannot drift apart.
    EXPECT_EQ(VersionToStr(GetFileVersion(QCoreApplication::applicationFilePath())), QStringLiteral(ZV_TEST_VERSION));
}

TEST_F(BrokerTest, CallSendsNamedAndListParameters)
{
    connectBroker();
    broker->RPCContext = QStringLiteral("XAN MANAGER");
    broker->RPCVersion = QStringLiteral("1.2");
    server->setHandler(QStringLiteral("LIST"), [](const testkit::RpcContext &) {
        // The last line is empty, and the results below hold only two entries: a trailing empty
        // line adds none.
        return testkit::RpcReply::lines({QStringLiteral("one"), QStringLiteral("two^2"), QString()});
    });
    // The null in the middle is left out of the request without moving the list up. The server
    // gets two parameters, numbered 1 and 3.
    broker->CallRPC(QStringLiteral("LIST"), {QStringLiteral("text"), nullptr,
                                             QStringList{QStringLiteral("a"), QStringLiteral("b")}});
    EXPECT_EQ(broker->Results(), (QStringList{QStringLiteral("one"), QStringLiteral("two^2")}));
    EXPECT_EQ(broker->Params().Count(), 0);

    const auto log = server->requests();
    const testkit::BrokerRequest *r = lastOfType(log, 'R');
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->uid(), QStringLiteral("42"));
    EXPECT_EQ(r->context(), QStringLiteral("XAN MANAGER"));
    EXPECT_EQ(r->namedValue(u"VER"), QStringLiteral("1.2"));
    EXPECT_EQ(r->rpcName(), QStringLiteral("LIST"));
    EXPECT_FALSE(r->isAsync());
    ASSERT_EQ(r->params.size(), 2u);
    // Indexes on the wire count from 1, while TParams counts from 0.
    EXPECT_EQ(r->params[0].index, 1);
    EXPECT_EQ(r->params[0].literal(), QStringLiteral("text"));
    EXPECT_EQ(r->param(2), nullptr);
    ASSERT_NE(r->param(3), nullptr);
    EXPECT_EQ(r->param(3)->value(QStringLiteral("\"1\"")), QStringLiteral("a"));
    EXPECT_EQ(r->param(3)->value(QStringLiteral("\"2\"")), QStringLiteral("b"));
}

TEST_F(BrokerTest, ServerErrorRaisesAndKeepsTheBrokerUsable)
{
    connectBroker();
    server->setHandler(QStringLiteral("FAIL"), [](const testkit::RpcContext &) {
        return testkit::RpcReply::error(12, QStringLiteral("line one\rline two"));
    });
    // Old results are put in place to show that a StrCall that fails leaves them alone, although
    // it does clear the parameters.
    broker->Results() = QStringList{QStringLiteral("old")};
    try {
        broker->SetParams(QStringLiteral("FAIL"), {QStringLiteral("x")});
        broker->StrCall();
        FAIL();
    } catch (const EBrokerError &e) {
        // The server sent 12; its numbers are negated when raised, which keeps them apart from the
        // broker's own positive ones.
        EXPECT_EQ(e.Code, -12);
        EXPECT_EQ(e.Action, QStringLiteral("Remote Procedure Call"));
        EXPECT_EQ(e.Error, QStringLiteral("line one\rline two"));
        // The server's own refusal: nothing was done.
        EXPECT_EQ(e.outcome(), CallOutcome::Refused);
    }
    EXPECT_EQ(broker->Params().Count(), 0);
    EXPECT_EQ(broker->Results(), QStringList{QStringLiteral("old")});
    // The error must leave the connection in step, so a further call gets its own reply.
    EXPECT_EQ(broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("still")}), QStringLiteral("still"));
}

TEST_F(BrokerTest, SubscribeAndUnsubscribe)
{
    connectBroker();
    EXPECT_TRUE(broker->SetEventSubscription(QStringLiteral("REGISTRY.OBJECT"), true));
    EXPECT_TRUE(server->isSubscribed(QStringLiteral("42"), QStringLiteral("REGISTRY.OBJECT")));
    EXPECT_EQ(broker->SubscribedEvents(), QStringList{QStringLiteral("REGISTRY.OBJECT")});
    EXPECT_TRUE(broker->SetEventSubscription(QStringLiteral("REGISTRY.OBJECT"), false));
    EXPECT_FALSE(server->isSubscribed(QStringLiteral("42"), QStringLiteral("REGISTRY.OBJECT")));
    // Without a subscription the answer is false, but the request still goes out, as the log shows
    // below.
    EXPECT_FALSE(broker->SetEventSubscription(QStringLiteral("NEVER"), false));
    const auto log = server->requests();
    const testkit::BrokerRequest *u = lastOfType(log, 'U');
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->event(), QStringLiteral("NEVER"));
    EXPECT_EQ(u->uid(), QStringLiteral("42"));
}

TEST_F(BrokerTest, SubscriptionRepliesAreBooleanTextsAndOnlyAcceptedOnesAreKept)
{
    connectBroker();
    struct Row
    {
        // Letter case does not matter, and an empty reply counts as a refusal.
        const char *reply;
        bool accepted;
    } rows[] = {
        {"1", true}, {"Y", true}, {"t", true}, {"Yes", true}, {"TRUE", true}, {"true", true},
        {"0", false}, {"N", false}, {"no", false}, {"False", false}, {"", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.reply);
        // The pointer difference is the row's index, so every row has an event of its own and an
        // earlier acceptance cannot hide a later refusal. EVT.0, from the first row, is used again
        // after the loop.
        const QString name = QStringLiteral("EVT.") + QString::number(&row - rows);
        server->setSubscribeReply(QString::fromLatin1(row.reply));
        EXPECT_EQ(broker->SetEventSubscription(name, true), row.accepted);
        EXPECT_EQ(broker->SubscribedEvents().contains(name), row.accepted);
    }
    // A subscription the server refuses on a second try is no longer kept.
    server->setSubscribeReply(QStringLiteral("0"));
    EXPECT_FALSE(broker->SetEventSubscription(QStringLiteral("EVT.0"), true));
    EXPECT_FALSE(broker->SubscribedEvents().contains(QStringLiteral("EVT.0")));
}

TEST_F(BrokerTest, DisconnectSendsTheSessionAndClosesWithoutAsking)
{
    connectBroker();
    int disconnects = 0;
    // The handler must run once for the first disconnect and not again for the second.
    broker->OnDisconnect = [&](TzvRPCB *) { ++disconnects; };
    broker->DisconnectBroker();
    EXPECT_FALSE(broker->Connected());
    // A closed broker has socket -1 and session 0.
    EXPECT_EQ(broker->Socket(), -1);
    EXPECT_EQ(broker->SessionID, 0);
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(broker->Poller(), nullptr);
    const auto log = server->requests();
    const testkit::BrokerRequest *d = lastOfType(log, 'D');
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->uid(), QStringLiteral("42"));
    broker->DisconnectBroker(); // again: nothing
    EXPECT_EQ(disconnects, 1);
}

TEST_F(BrokerTest, ClosingNeverAsksToWait)
{
    testkit::FakeClock clock;
    connectBroker();
    // The server keeps back its answer to the disconnect request, so the broker can only finish by
    // giving up on it.
    server->injectFault({'D', {}}, {.holdUntilReleased = true});
    // The time limits run out on the fake clock, so the test does not sit through them.
    runOutLimitsWhileHeld(clock);
    broker->DisconnectBroker(); // a strict responder fails the test on any question
    EXPECT_FALSE(broker->Connected());
    // Lets the server finish the request it is still holding.
    server->releaseHeld();
}

TEST_F(BrokerTest, FailedSignOnRaisesAuthentication)
{
    // Set before connecting, because the sign-on runs inside ConnectBroker.
    signonResult = false;
    try {
        broker->ConnectBroker();
        FAIL();
    } catch (const EBrokerError &e) {
        EXPECT_EQ(e.Code, 20002);
        EXPECT_EQ(e.Action, QStringLiteral("Authentication"));
    }
    // The server was reachable, so the broker has to drop the open connection itself when the
    // sign-on fails.
    EXPECT_FALSE(broker->Connected());
}

TEST_F(BrokerTest, RefusedConnectionRaisesConnect)
{
    // The port has to be read before the server goes. Once it is gone nothing listens there, and
    // the connection is refused at once.
    const quint16 port = server->port();
    server.reset();
    broker->SetPort(port);
    try {
        broker->ConnectBroker();
        FAIL();
    } catch (const EBrokerError &e) {
        EXPECT_EQ(e.Action, QStringLiteral("Connect"));
        EXPECT_EQ(e.Code, 10061);
        // The text says where the connection was going.
        EXPECT_EQ(e.Error, ErrorText(10061) + QStringLiteral(" (host 127.0.0.1, port %1)").arg(port));
    }
}

TEST_F(BrokerTest, SequenceByteWrapsAndEveryRequestTakesTheNext)
{
    connectBroker();
    server->clearLog();
    // The sequence is a single byte, so 300 calls pass its 256 values whatever it starts from.
    for (int i = 0; i < 300; ++i)
        broker->CallRPCStr(QStringLiteral("ECHO"), {QString::number(i)});
    const auto log = server->requests();
    // The poller may add requests of its own, hence at least 300. They take numbers from the same
    // sequence, so the check covers neighbours of any type.
    ASSERT_GE(log.size(), 300u);
    bool sawZero = false;
    for (size_t i = 1; i < log.size(); ++i) {
        // The sum is computed as an int, so the cast is needed for the wrap: 255 + 1 is 256, which
        // becomes 0.
        EXPECT_EQ(quint8(log[i - 1].request.sequence + 1), log[i].request.sequence);
        // Zero must really be used after 255; a sequence that skipped it would also fail the
        // comparison above.
        sawZero = sawZero || (log[i].request.sequence == 0 && log[i - 1].request.sequence == 255);
    }
    EXPECT_TRUE(sawZero);
}

TEST_F(BrokerTest, StaleRepliesAreSkipped)
{
    connectBroker();
    struct Row
    {
        const char *name;
        // How the outdated reply arrives: in one write with the right one, in a write before it,
        // or split into single bytes, so the reader cannot count on one read holding one reply.
        testkit::Fault fault;
    } rows[] = {
        {"same write", {.stale = testkit::Fault::Stale::SameWrite}},
        {"separate write", {.stale = testkit::Fault::Stale::SeparateWrite}},
        {"byte by byte", {.stale = testkit::Fault::Stale::SameWrite, .byteByByte = true}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The fault is set again for each row and tied to ECHO, so the poller's requests do not
        // use it up.
        server->injectFault({'R', QStringLiteral("ECHO")}, row.fault);
        EXPECT_EQ(broker->CallRPCStr(QStringLiteral("ECHO"), {QStringLiteral("right")}), QStringLiteral("right"));
    }
}

TEST_F(BrokerTest, NumbersGoOutInMsCanonicForm)
{
    connectBroker();
    struct Row
    {
        const char *name;
        TParamValue value;
        // The expected text has no zero before the point, no trailing zeros, no exponent and no
        // signed zero: 0.5 goes out as .5 and 1e-7 as .0000001.
        QByteArray bytes;
    } rows[] = {
        {"one half", 0.5, ".5"},
        {"minus one half", -0.5, "-.5"},
        {"one and a half written 1.50", 1.50, "1.5"},
        {"a hundred", 100.0, "100"},
        {"zero", 0.0, "0"},
        {"minus zero", -0.0, "0"},
        {"one ten-millionth", 1e-7, ".0000001"},
        {"fourteen digits", 12345678901234.0, "12345678901234"},
        {"integer", -7, "-7"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        server->clearLog();
        broker->CallRPCStr(QStringLiteral("ECHO"), {row.value});
        // Only the call counts: on a loaded machine another request of the broker's own (not
        // the call) can reach the server in the same moment.
        auto log = server->requests();
        std::erase_if(log, [](const testkit::LoggedRequest &r) { return r.request.rpcName() != QLatin1String("ECHO"); });
        ASSERT_EQ(log.size(), 1u);
        // The frame ends with the parameter's triple: index "1", empty subscript, the value.
        QByteArray triple = EncodeTriple("1", {}, row.bytes);
        // The byte 0xFF closes the frame. With it included, the match proves that nothing follows
        // the value; only the end is compared because the sequence byte further forward changes
        // with each call.
        triple.append(char(0xFF));
        EXPECT_TRUE(log.front().frame.endsWith(triple)) << log.front().frame.toHex().toStdString();
    }
}

TEST_F(BrokerTest, WireTextRoundTripsEveryByte)
{
    connectBroker();
    QString all;
    // Covers 252 byte values: 1 to 254 without CR and LF. 255 stays out because it closes the
    // frame.
    for (int b = 1; b < 255; ++b)
        if (b != 13 && b != 10)
            all += text::fromWire(QByteArray(1, char(b)));
    EXPECT_EQ(broker->CallRPCStr(QStringLiteral("ECHO"), {all}), all);
}

TEST_F(BrokerTest, DebugModeShowsWhereToStartTheServerSideAndSendsDbg1)
{
    testkit::ScriptedPrompts prompts;
    // The box comes up during the connect, so its answer is queued first. The port is not known
    // yet, which is why the expected text stops at "Port = ".
    prompts.answer(ui::IDOK, QStringLiteral("Start M process:  D DEBUG^XANNBLIS\r\nAddr = 127.0.0.1\r\nPort = "),
                   QStringLiteral("Debug Mode"));
    broker->DebugMode = true;
    connectBroker();
    const auto log = server->requests();
    const testkit::BrokerRequest *c = lastOfType(log, 'C');
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->namedValue(u"DBG"), QStringLiteral("1"));
    ASSERT_EQ(prompts.messages().size(), 1);
    // The port shown must be the one sent as LP, since that is where the server side has to call
    // back.
    EXPECT_TRUE(prompts.messages().first().endsWith(QStringLiteral("Port = ") + c->namedValue(u"LP")));
    // An empty list means the expected box really appeared.
    EXPECT_TRUE(prompts.unused().isEmpty());
}
