#pragma once

#include "platform/ui/MessageFlags.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/host/VisitFixture.h"

#include <QString>
#include <QStringList>

#include <memory>

// One step of a command of several server steps failing, for the tables that fail each step
// in turn: the step's nth call (from 1) gets no reply at all, or the server's error reply
// "-1^The visit is locked"; the calls before and after it get the answers in force.
struct FailingStep
{
    QString rpc;
    bool noReply = true; // else an error reply
    int nth = 1;

    void install(zv::testkit::VisitFixture &Visit) const
    {
        using zv::testkit::FakeReply;
        const zv::testkit::VisitFixture::Handler answer = Visit.handler(rpc);
        Visit.on(rpc, [answer, noReply = noReply, nth = nth, calls = std::make_shared<int>(0)](const zv::testkit::FakeCall &call) {
            if (++*calls == nth)
                return noReply ? FakeReply::failure(QStringLiteral("connection lost"))
                               : FakeReply::text(QStringLiteral("-1^The visit is locked"));
            return answer(call);
        });
    }
};

// Answers the boxes the user is told by, in order, each by a part of its text: a question
// (the part ends with "?") with Yes, any other box with OK.
inline void answerTold(zv::testkit::ScriptedPrompts &Prompts, const QStringList &Told)
{
    for (const QString &text : Told)
        Prompts.answer(text.endsWith(QLatin1Char('?')) ? zv::ui::IDYES : zv::ui::IDOK, text);
}
