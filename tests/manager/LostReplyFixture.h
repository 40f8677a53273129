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

// The ways a step of a command fails.
enum class StepFailure {
    ErrorReply,         // the server's own error reply: nothing was done
    WordlessErrorReply, // an error reply with a number and no text: nothing was done
    RanReplyLost,       // the server did it, then the connection closed instead of the reply
    NeverRead,          // the request arrived and was never read: nothing was done, no reply
};

// The error replies: the server said no, with or without a word.
inline bool isRefusal(StepFailure how)
{
    return how == StepFailure::ErrorReply || how == StepFailure::WordlessErrorReply;
}

inline const char *failureName(StepFailure how)
{
    switch (how) {
    case StepFailure::ErrorReply: return "error reply";
    case StepFailure::WordlessErrorReply: return "error reply without text";
    case StepFailure::RanReplyLost: return "ran, reply lost";
    case StepFailure::NeverRead: return "never read";
    }
    return "";
}

// What a command says of a refusal without text: what was refused, by which procedure.
inline QString wordlessRefusal(const QString &refused, const QString &procedure)
{
    return QStringLiteral("The server refused to %1 (%2, error -1) and gave no reason.").arg(refused, procedure);
}

// Fails the nth call of rpc from now on, as how says; the other calls go to the handler
// installed now. A lost reply is answered as loseReply does (the user reconnects).
inline void failNthCall(zv::testkit::LoopbackBrokerServer &server, zv::testkit::ScriptedPrompts &prompts,
                        const QString &rpc, int n, StepFailure how, const std::function<void()> &signOn)
{
    const Drop drop = how == StepFailure::RanReplyLost ? Drop::CloseAfterRead : Drop::CloseBeforeRead;
    if (!isRefusal(how)) {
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
        if (!isRefusal(how) && k == n - 1)
            server.injectFault({'R', rpc}, zv::testkit::Fault::dropping(drop));
        if (how == StepFailure::ErrorReply && k == n)
            return zv::testkit::RpcReply::error(1, QStringLiteral("The test refuses this call."));
        if (how == StepFailure::WordlessErrorReply && k == n)
            return zv::testkit::RpcReply::error(-1, QString());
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

// The user says No to reconnecting after a lost reply. The page's box (its text holding
// pageWords) is answered with Sign On Again, then the box of what the read-back after that
// sign-on found (readBack); with no readBack it is answered with OK, then the main form's word
// of the loss. signOn answers the sign-on that follows either way.
inline void declineReconnecting(zv::testkit::ScriptedPrompts &prompts, const QString &pageWords, const QString &readBack,
                                const std::function<void()> &signOn)
{
    prompts.answer(zv::ui::IDNO, QStringLiteral("Do you wish to reconnect"));
    prompts.answer(readBack.isEmpty() ? zv::ui::IDOK : zv::ui::IDRETRY, pageWords, kLostTitle);
    if (readBack.isEmpty())
        prompts.answer(zv::ui::IDOK, QStringLiteral("you chose not to reconnect"));
    else
        prompts.answer(zv::ui::IDOK, readBack, kLostTitle);
    signOn();
}

} // namespace zvManager::test
