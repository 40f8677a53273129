#pragma once

#include "broker/EBrokerError.h"
#include "broker/TPoll.h"
#include "broker/TzvRPCBroker.h"
#include "broker/zvRPCBNet.h"
#include "testkit/FakeClock.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/WaitFor.h"
#include "testkit/broker/LoopbackBrokerServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace zv::brokertest {

// Scripted prompts that also run a hook when a message box comes (to release a held reply
// or to try a nested call while the question is open).
class HookedPrompts : public testkit::ScriptedPrompts
{
public:
    std::function<void(const ui::MessageRequest &)> hook;
    int message(const ui::MessageRequest &request) override
    {
        if (hook)
            hook(request);
        return ScriptedPrompts::message(request);
    }
};

// The last request of the type in the server's log (the poller's Query may come after the
// test's own); nullptr when there is none.
inline const testkit::BrokerRequest *lastOfType(const std::vector<testkit::LoggedRequest> &log, char type)
{
    for (auto it = log.rbegin(); it != log.rend(); ++it)
        if (it->request.type == type)
            return &it->request;
    return nullptr;
}

inline const QString kContinueWaiting = QStringLiteral("Do you wish to continue waiting");
inline const QString kReconnect = QStringLiteral("Do you wish to reconnect");

// A broker pointed at a loopback server, signed on to session 42 by a stand-in sign-on.
class BrokerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = std::make_unique<testkit::LoopbackBrokerServer>();
        server->setHandler(QStringLiteral("ECHO"), [](const testkit::RpcContext &call) {
            return testkit::RpcReply::text(call.request.paramText(1));
        });
        broker = std::make_unique<TzvRPCBroker>();
        broker->SetServer(server->address());
        broker->SetPort(server->port());
        broker->SetSignonHandler([this](TzvRPCBroker &b, bool reconnection) {
            ++signons;
            lastSignonWasReconnection = reconnection;
            b.SetSessionInfo(QStringLiteral("42^value^division"));
            return signonResult;
        });
    }

    void TearDown() override
    {
        broker.reset();
        if (server && expectedOverlap) {
            for (const QString &v : server->violations())
                EXPECT_TRUE(v.contains(QLatin1String("was unanswered"))) << v.toStdString();
            server->clearViolations();
        }
        if (server) {
            EXPECT_TRUE(server->violations().isEmpty()) << server->violations().join(u'\n').toStdString();
        }
        server.reset();
    }

    void connectBroker()
    {
        ASSERT_TRUE(broker->ConnectBroker());
        ASSERT_TRUE(broker->Connected());
    }

    // An abandoned request's late reply is still on its way when the next request goes out:
    // the server sees the overlap, which the client resolves by the sequence byte.
    void expectOverlapOnce() { expectedOverlap = true; }

    // A reply the server holds does not come while it holds it: the clock runs out the limit
    // of a wait that finds nothing meanwhile, on any thread, so the time-out comes at once.
    void runOutLimitsWhileHeld(testkit::FakeClock &clock)
    {
        clock.runOutIoWaitsWhile([this] { return server->heldCount() > 0; });
    }

    // Lets the poller run its next cycle: the pause between cycles runs on the clock.
    void nextPollCycle(testkit::FakeClock &clock)
    {
        TPoll *poll = broker->Poller();
        ASSERT_NE(poll, nullptr);
        // A new poller's first cycle runs at once and may still be on its way: it is not the
        // next one, and time moved on before its pause is set would be spent on nothing.
        ASSERT_TRUE(testkit::waitFor([&] { return broker->Poller() != poll || poll->Cycles() >= 1; }));
        if (broker->Poller() != poll)
            return;
        const int before = poll->Cycles();
        clock.advance(poll->Interval());
        // A cycle that ends the poller (a lost connection, a handler that disconnects) counts.
        ASSERT_TRUE(testkit::waitFor([&] { return broker->Poller() != poll || poll->Cycles() > before; }));
    }

    std::unique_ptr<testkit::LoopbackBrokerServer> server;
    std::unique_ptr<TzvRPCBroker> broker;
    int signons = 0;
    bool lastSignonWasReconnection = false;
    bool signonResult = true;
    bool expectedOverlap = false;
};

} // namespace zv::brokertest
