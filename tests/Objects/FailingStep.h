#pragma once

#include "platform/ui/MessageFlags.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/host/VisitFixture.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <vector>

// One step of a command of several server steps failing, for the tables that fail each step
// in turn: the step's nth call (from 1) never reaches the server (no reply, nothing done), gets
// the server's error reply "-1^The visit is locked", or (lost) is run by the server, whose
// reply is then lost, so the call fails as unknown with its effect kept; the calls before and
// after it get the answers in force.
struct FailingStep
{
    QString rpc;
    bool noReply = true; // else an error reply
    int nth = 1;
    bool lost = false;   // run, then the reply lost (noReply is then not read)

    static FailingStep lostReply(const QString &Rpc, int Nth = 1) { return {Rpc, true, Nth, true}; }

    void install(zv::testkit::VisitFixture &Visit) const
    {
        using zv::testkit::FakeReply;
        const zv::testkit::VisitFixture::Handler answer = Visit.handler(rpc);
        Visit.on(rpc, [answer, noReply = noReply, nth = nth, lost = lost,
                       calls = std::make_shared<int>(0)](const zv::testkit::FakeCall &call) {
            if (++*calls != nth)
                return answer(call);
            if (lost) {
                if (answer)
                    answer(call);
                return FakeReply::lost();
            }
            return noReply ? FakeReply::failure(QStringLiteral("connection lost"))
                           : FakeReply::text(QStringLiteral("-1^The visit is locked"));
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

// The cases of a delete that asks for the visit's primary provider (Primary) and then deletes
// (Remove), each step failing in turn: by user Another, whose entry it is not, and by user Own,
// whose entry it is. Question is a part of the delete's question, NotDeleted of the box that
// says the entry was not deleted.
struct DeleteStepCase
{
    const char *name;
    FailingStep step;
    int user;
    QStringList told; // the boxes, in order, by a part of their texts
    bool sent;        // the delete went out
};
inline std::vector<DeleteStepCase> deleteStepCases(const QString &Primary, const QString &Remove, int Another, int Own,
                                                   const QString &Question, const QString &NotDeleted)
{
    const QString locked = QStringLiteral("The visit is locked");
    return {
        {"primary provider, no reply, another's entry", {Primary, true}, Another, {Primary}, false},
        {"primary provider, error reply, another's entry", {Primary, false}, Another, {locked}, false},
        {"primary provider, no reply, the user's entry", {Primary, true}, Own, {Primary, Question}, true},
        {"delete, no reply", {Remove, true}, Own, {Question, Remove, NotDeleted}, true},
        {"delete, error reply", {Remove, false}, Own, {Question, locked}, true},
    };
}

// Runs a table that fails the steps of one command in turn. Before each case the procedures of
// Steps answer as they did at the start, the case's step (its member step) fails and the boxes
// of its member told are answered; Run(case) then runs the command, after which exactly those
// boxes have been shown.
template <class Case, class Run>
void runFailingSteps(zv::testkit::VisitFixture &Visit, zv::testkit::ScriptedPrompts &Prompts, const QStringList &Steps,
                     std::span<const Case> Cases, Run run)
{
    QList<zv::testkit::VisitFixture::Handler> answers;
    for (const QString &rpc : Steps)
        answers << Visit.handler(rpc);
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.name);
        for (qsizetype i = 0; i < Steps.size(); ++i)
            Visit.on(Steps[i], answers[i]);
        c.step.install(Visit);
        answerTold(Prompts, c.told);
        Visit.clearLog();
        Prompts.clearShown();
        run(c);
        EXPECT_EQ(Prompts.messages().size(), c.told.size());
    }
}
