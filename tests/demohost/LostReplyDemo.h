#pragma once

#include "DemoScenario.h"

#include "platform/ui/MessageFlags.h"

#include <QString>

// A scenario whose stores and deletes lose their replies through the real broker: the demo
// server runs the call, then closes the connection instead of answering; the user answers Yes
// to reconnecting, and the call fails as one the server may have run.
class LostReplyDemo : public DemoScenario
{
protected:
    // The next call of Rpc so; Told, a part of what the user is then told, is answered OK.
    void loseNextReply(const QString &Rpc, const QString &Told)
    {
        server.injectFault({'R', Rpc}, zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead));
        prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
        prompts.answer(zv::ui::IDOK, Told, QStringLiteral("No Reply from the Server"));
    }
    // The next call of Rpc reaches the server's socket and is never run (the connection closes
    // before the server reads it): the broker calls it unknown all the same, and the command's
    // read-back must find nothing changed.
    void neverRunNext(const QString &Rpc, const QString &Told)
    {
        server.injectFault({'R', Rpc}, zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseBeforeRead));
        prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
        prompts.answer(zv::ui::IDOK, Told, QStringLiteral("No Reply from the Server"));
    }
};
