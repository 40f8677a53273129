/*
 * Tests ScriptedPrompts, which answers modal questions for a test. The test first queues
 * expectations; then code calls messageBox, runModal or chooseOpenFile, and the matching
 * expectation supplies the result. Message boxes are matched by a part of their text, forms by
 * their object name. An expectation still unused when the object goes out of scope fails the test
 * unless it is optional. A step attached with during runs while the question is open, before it is
 * answered.
 */
#include "testkit/ScriptedPrompts.h"

#include "platform/ui/Prompts.h"

#include <QCoreApplication>
#include <QDialog>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using zv::testkit::ScriptedPrompts;

TEST(ScriptedPrompts, AnAnswerNobodyAskedForFailsTheTest)
{
    // The failure is raised when prompts is destroyed at the end of the inner block. It has to
    // happen inside the macro's statement, because failures raised after it are not caught.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompts prompts;
            prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"));
        },
        "prompt Do you wish to reconnect was never used");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompts prompts;
            prompts.onForm(QStringLiteral("frmSignon"), [](QDialog &) {});
        },
        "form frmSignon was never used");
}

TEST(ScriptedPrompts, UsedAndOptionalAnswersPass)
{
    ScriptedPrompts prompts;
    // optional goes with the answer just before it, so "only sometimes" may stay unused.
    prompts.answer(zv::ui::IDNO, QStringLiteral("Retry")).answer(zv::ui::IDYES, QStringLiteral("only sometimes")).optional();
    EXPECT_EQ(zv::ui::messageBox(QStringLiteral("Connection attempt failed.  Retry"), QStringLiteral("Confirm"),
                                 zv::ui::MB_YESNO),
              zv::ui::IDNO);
    // An optional answer is still listed as unused, with its kind in front; being optional merely
    // keeps it from failing the test at the end.
    EXPECT_EQ(prompts.unused(), QStringList{QStringLiteral("prompt only sometimes")});
}

TEST(ScriptedPrompts, AStepRunsWhileEachKindOfQuestionIsOpenBeforeItIsAnswered)
{
    // The steps write to log by reference. context receives their queued calls and is destroyed
    // before log, which drops calls still pending instead of letting them write to a dead list.
    QStringList log;
    ScriptedPrompts prompts;
    QObject context;
    // What the step posts arrives before the answer, as through a real box's event loop.
    const auto step = [&](const QString &name) {
        // name is copied because the string passed to step is a temporary, gone by the time the
        // question opens.
        return [&log, &context, name] {
            log << name + QStringLiteral(" step");
            QMetaObject::invokeMethod(&context, [&log, name] { log << name + QStringLiteral(" event"); },
                                      Qt::QueuedConnection);
        };
    };
    prompts.answer(zv::ui::IDOK, QStringLiteral("finished")).during(step(QStringLiteral("box")));
    // The script has to end the dialog itself; its accept is what makes runModal return Accepted.
    prompts.onForm(QStringLiteral("frmQuestion"), [&](QDialog &dialog) {
               log << QStringLiteral("form script");
               dialog.accept();
           })
        .during(step(QStringLiteral("form")));
    prompts.onFile({QStringLiteral("/tmp/a.zgs")}).during(step(QStringLiteral("file")));

    EXPECT_EQ(zv::ui::messageBox(QStringLiteral("The query has finished.")), zv::ui::IDOK);
    log << QStringLiteral("box answered");
    QDialog form;
    form.setObjectName(QStringLiteral("frmQuestion"));
    EXPECT_EQ(zv::ui::runModal(form), QDialog::Accepted);
    EXPECT_EQ(zv::ui::chooseOpenFile(QStringLiteral("Import"), QString(), QString()), QStringLiteral("/tmp/a.zgs"));
    log << QStringLiteral("file answered");

    // Each "event" entry comes from a queued call, so its place before the script or the answer
    // shows that events are delivered while the question is still open.
    EXPECT_EQ(log, (QStringList{QStringLiteral("box step"), QStringLiteral("box event"), QStringLiteral("box answered"),
                                QStringLiteral("form step"), QStringLiteral("form event"), QStringLiteral("form script"),
                                QStringLiteral("file step"), QStringLiteral("file event"), QStringLiteral("file answered")}));
}

TEST(ScriptedPrompts, AStepMayAskAQuestionOfItsOwnAndCloseTheFormItRunsBehind)
{
    ScriptedPrompts prompts;
    QDialog form;
    form.setObjectName(QStringLiteral("frmQuestion"));
    bool scriptRan = false;
    // The step runs inside runModal and opens a second question there. Its answer is queued
    // further down, which is early enough because nothing is asked before runModal.
    prompts.onForm(QStringLiteral("frmQuestion"), [&](QDialog &) { scriptRan = true; }).during([&] {
        // Behind the form the list reloads and warns; then its owner closes it.
        EXPECT_EQ(zv::ui::messageBox(QStringLiteral("The list was reloaded."), QStringLiteral("Reload")), zv::ui::IDOK);
        form.reject();
    });
    prompts.answer(zv::ui::IDOK, QStringLiteral("reloaded"));
    EXPECT_EQ(zv::ui::runModal(form), QDialog::Rejected);
    EXPECT_FALSE(scriptRan); // nothing left to fill
    // The box asked from within the step is recorded; the form adds no entry.
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("The list was reloaded.")});
}

TEST(ScriptedPrompts, AStepNeedsAnExpectationToGoWith)
{
    // A step is attached to the expectation added before it. A fresh object has none, so the step
    // would have no question to run behind.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompts prompts;
            prompts.during([] {});
        },
        "A step during a question needs an expectation");
}
