/*
 * Tests the login message and the shutdown calls of the broker, by their replies and by the state
 * ShutdownModule keeps. The login message links the two: it can be set directly, and a shutdown of
 * all sessions puts its own text there until it is aborted. While a message is set, a sign-on
 * attempt is refused with that text. A shutdown of selected sessions leaves it alone.
 */
#include "testkit/broker/ShutdownModule.h"

#include "RawBrokerClient.h"

#include <gtest/gtest.h>

using namespace zv::testkit;
using raw::Socket;

namespace {

class ShutdownModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.installModule(signon);
        // Without a gate the calls work on a socket that never signed on, so AUTH is sent just to
        // see its answer.
        server.setRequestGate({});
        server.installModule(shutdown);
    }

    QByteArray call(const QByteArray &rpc, const std::vector<raw::Entry> &params = {})
    {
        return raw::split(socket.request(++sequence, raw::rpcPayload(rpc, params))).data;
    }

    // The first line of a sign-on attempt's reply.
    QByteArray signonState()
    {
        // The first line is a state, a caret and a text: "4^" when logins are open, "2^" and the
        // message when they are refused.
        return call("XANNBRPC AUTH", {{1, "", "XANQ MANAGER"}, {2, "", "WS"}, {3, "", ""}, {4, "", ""}}).split('\r').first();
    }

    LoopbackBrokerServer server;
    SignonModule signon;
    // Built from signon, which therefore has to be declared before it.
    ShutdownModule shutdown{signon};
    Socket socket = Socket::connectTo(server.port());
    quint8 sequence = 0;
};

TEST_F(ShutdownModuleTest, ALoginMessageIsSetByAnyParameterReadWithoutOneAndRefusesSignOn)
{
    EXPECT_EQ(call("XANQUTIL MSGLOGIN"), "");
    EXPECT_EQ(signonState(), "4^");
    call("XANQUTIL MSGLOGIN", {{1, "", "Offline for maintenance."}});
    EXPECT_EQ(call("XANQUTIL MSGLOGIN"), "Offline for maintenance.");
    EXPECT_EQ(signonState(), "2^Offline for maintenance.");
    // An empty parameter still sets: logins are allowed again.
    call("XANQUTIL MSGLOGIN", {{1, "", ""}});
    EXPECT_EQ(call("XANQUTIL MSGLOGIN"), "");
    EXPECT_EQ(signonState(), "4^");
}

TEST_F(ShutdownModuleTest, AShutdownOfAllBlocksLoginsUntilItIsAborted)
{
    EXPECT_EQ(call("XANQUTIL SDABORT", {{1, "", "1"}}), "No shutdown is pending.");
    // The first parameter joins delay and message, so "300^Going down." becomes 300 seconds and
    // the text; the second, "1", means all sessions.
    EXPECT_EQ(call("XANQUTIL SDINIT", {{1, "", "300^Going down."}, {2, "", "1"}}),
              "Shutdown of all sessions starts in 300 seconds.");
    EXPECT_TRUE(shutdown.shutdown().pending);
    EXPECT_EQ(shutdown.shutdown().seconds, 300);
    EXPECT_EQ(shutdown.shutdown().message, "Going down.");
    EXPECT_EQ(call("XANQUTIL MSGLOGIN"), "Going down.");
    EXPECT_EQ(call("XANQUTIL SDABORT", {{1, "", "1"}}), "Shutdown cancelled for all sessions.");
    EXPECT_FALSE(shutdown.shutdown().pending);
    // The abort has to clear the login message as well, or logins would stay blocked with no
    // shutdown pending.
    EXPECT_EQ(call("XANQUTIL MSGLOGIN"), "");
}

TEST_F(ShutdownModuleTest, AShutdownOfSelectedSessionsNamesThemAndLeavesLoginsAlone)
{
    // With "0" the sessions are named by repeated entries of parameter 3, one subscript each. The
    // reply counts them, and recipients keeps their order.
    EXPECT_EQ(call("XANQUTIL SDINIT", {{1, "", "60^Bye."}, {2, "", "0"}, {3, "\"UID\",\"1501\"", ""}, {3, "\"UID\",\"1502\"", ""}}),
              "Shutdown of 2 selected sessions starts in 60 seconds.");
    EXPECT_FALSE(shutdown.shutdown().allSessions);
    EXPECT_EQ(shutdown.shutdown().recipients, (QStringList{"1501", "1502"}));
    EXPECT_EQ(call("XANQUTIL MSGLOGIN"), "");
    // SDABORT takes the sessions in parameter 2, as it has no delay to pass.
    EXPECT_EQ(call("XANQUTIL SDABORT", {{1, "", "0"}, {2, "\"UID\",\"1501\"", ""}}), "Shutdown cancelled for 1 selected session.");
    // A delay that is not a number of seconds is refused.
    EXPECT_EQ(raw::split(socket.request(++sequence, raw::rpcPayload("XANQUTIL SDINIT", {{1, "", "soon^x"}, {2, "", "1"}}))).code, 1);
}

} // namespace
