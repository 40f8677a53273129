#pragma once

#include "platform/ui/MessageFlags.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/broker/LoopbackBrokerServer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace zvManager::test {

using Drop = zv::testkit::Fault::Drop;

// The next call of rpc is lost on the way back: with CloseAfterRead the server runs it and
// closes the connection instead of answering; with CloseBeforeRead the request arrives and is
// never read. Either way the request was sent, so the broker reconnects (the user answers Yes)
// and the call fails as one whose outcome is unknown. signOn answers the sign-on that follows.
inline void loseReply(zv::testkit::LoopbackBrokerServer &server, zv::testkit::ScriptedPrompts &prompts,
                      const QString &rpc, Drop drop, const std::function<void()> &signOn)
{
    server.injectFault({'R', rpc}, zv::testkit::Fault::dropping(drop));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    signOn();
}

// The three ways a step of a command fails.
enum class StepFailure {
    ErrorReply,   // the server's own error reply: nothing was done
    RanReplyLost, // the server did it, then the connection closed instead of the reply
    NeverRead,    // the request arrived and was never read: nothing was done, no reply
};

inline const char *failureName(StepFailure how)
{
    switch (how) {
    case StepFailure::ErrorReply: return "error reply";
    case StepFailure::RanReplyLost: return "ran, reply lost";
    case StepFailure::NeverRead: return "never read";
    }
    return "";
}

// Fails the nth call of rpc from now on, as how says; the other calls go to the handler
// installed now. A lost reply is answered as loseReply does (the user reconnects).
inline void failNthCall(zv::testkit::LoopbackBrokerServer &server, zv::testkit::ScriptedPrompts &prompts,
                        const QString &rpc, int n, StepFailure how, const std::function<void()> &signOn)
{
    const Drop drop = how == StepFailure::RanReplyLost ? Drop::CloseAfterRead : Drop::CloseBeforeRead;
    if (how != StepFailure::ErrorReply) {
        prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
        signOn();
        if (n == 1)
            server.injectFault({'R', rpc}, zv::testkit::Fault::dropping(drop));
    }
    const zv::testkit::RpcHandler original = server.handler(rpc);
    auto count = std::make_shared<int>(0);
    server.setHandler(rpc, [&server, rpc, original, count, n, how, drop](const zv::testkit::RpcContext &call) {
        const int k = ++*count;
        // The request being handled has taken its fault already: this one is for the next.
        if (how != StepFailure::ErrorReply && k == n - 1)
            server.injectFault({'R', rpc}, zv::testkit::Fault::dropping(drop));
        if (how == StepFailure::ErrorReply && k == n)
            return zv::testkit::RpcReply::error(1, QStringLiteral("The test refuses this call."));
        return original(call);
    });
}

// How many times rpc reached the server since the log was cleared.
inline int callCount(const zv::testkit::LoopbackBrokerServer &server, const QString &rpc)
{
    int count = 0;
    for (const auto &logged : server.requests())
        count += logged.request.type == 'R' && logged.request.rpcName() == rpc;
    return count;
}

inline const QString kLostTitle = QStringLiteral("No Reply from the Server");

} // namespace zvManager::test
