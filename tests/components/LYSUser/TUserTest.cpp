/*
 * Tests the host's user object: reading the signed-on user's record, taking part in context
 * changes, answering key questions and asking for the electronic signature. LoadDefault,
 * SetContextData and ClearContext only propose a user; EndChange(true) makes the proposal current
 * and EndChange(false) drops it, so the tests read the user's properties after EndChange. The
 * signature tests count the VALIDSIG requests to see which codes reached the server. ESig and
 * ESigValidate draw on one shared number of tries in the object, and ESig blocks in a modal form
 * that a script fills in.
 */
#include "common/cipher/zvHash.h"
#include "common/host/HostClassIds.h"
#include "common/host/ILYS_Context.h"
#include "common/host/ILYS_User.h"
#include "common/session/zvInit.h"
#include "platform/com/ClassRegistry.h"
#include "platform/ui/Timer.h"
#include "testkit/FakeClock.h"
#include "testkit/ScriptedPrompts.h"
#include "platform/settings/RegistryStore.h"
#include "testkit/controls/DateControlLibraries.h"
#include "testkit/host/FakeHost.h"
#include "testkit/host/FrameworkAnswers.h"

#include <QDialog>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <climits>

#include <gtest/gtest.h>

using namespace zv;

namespace {

// The %s is part of the literal text and is not filled in; contextText just adds "=" and the
// number behind it.
const QString kHandleLine = QStringLiteral("User.ID.[%s]Logon.Zovanti");

// Builds the text the object is expected to write: the handle line and, if a name is given, a name
// line, each ended by CR LF. Without a name the second line is left out altogether, not written
// empty.
QString contextText(int handle, const QString &name = {})
{
    QString text = kHandleLine + QLatin1Char('=') + QString::number(handle) + QStringLiteral("\r\n");
    if (!name.isEmpty())
        text += QStringLiteral("User.CO.Name=") + name + QStringLiteral("\r\n");
    return text;
}

// The user object as the host starts it, by its ProgID, from the built library.
class TUserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReleaseAll();
        testkit::registerComponentFile(QStringLiteral(ZV_LYSUSER_FILE));
        user = com::ClassRegistry::instance().create<ILYS_User>(hostids::userProgId());
        ASSERT_TRUE(user);
        // A second interface of the same object, so both pointers keep it alive and both must be
        // reset to let it go.
        context = com::requireInterface<ILYS_Context>(user);
    }
    void TearDown() override
    {
        context.reset();
        user.reset();
        ReleaseAll();
    }

    // Makes the default user current and then empties the call log, so that a test counts only the
    // requests made after the sign-on.
    void signOn()
    {
        context->LoadDefault();
        context->EndChange(true);
        server.clearLog();
    }
    QStringList validSigArguments() const { return server.argumentsOf(QStringLiteral("JOVOUSCX VALIDSIG")); }

    // Types into the signature form and clicks OK with the mouse.
    static void typeAndClickOK(QDialog &form, const QString &code)
    {
        auto *edit = form.findChild<QLineEdit *>(QStringLiteral("edtESig"));
        auto *ok = form.findChild<QPushButton *>(QStringLiteral("btnOK"));
        // Selecting the whole field first lets the typed code replace whatever an earlier try left
        // there.
        edit->selectAll();
        QTest::keyClicks(edit, code);
        QTest::mouseClick(ok, Qt::LeftButton);
    }

    // The fakes are declared before the user object's pointers, so they outlive the object when
    // the fixture is destroyed.
    testkit::FakeHost host;
    testkit::VisitFixture server{*host.session()};
    testkit::FrameworkAnswers answers{server};
    std::shared_ptr<ILYS_User> user;
    std::shared_ptr<ILYS_Context> context;
};

} // namespace

TEST_F(TUserTest, ReadsTheUserInfoReplyIntoTheCurrentUser)
{
    // The replies are split at "^": handle, name, class, may sign, provider, order role, no
    // ordering, time-outs, service and service name. The time-outs are split again at ";". In
    // "600;;5" the first is 600, the empty second falls back to 300 and the countdown is 5; with
    // no such piece the values are 300, 300 and 10.
    const struct
    {
        const char *name;
        const char *reply;
        int handle, userClass, orderRole, timeOut, timeOut2, countDown, service;
        bool canSign, provider, noOrdering;
        const char *userName, *serviceName;
    } rows[] = {
        {"every piece", "1001^PROVIDER,DEMO^3^1^1^2^0^600;900;20^42^MEDICINE", 1001, 3, 2, 600, 900, 20, 42, true, true,
         false, "PROVIDER,DEMO", "MEDICINE"},
        {"Boolean texts and a short time-out piece", "1001^A^0^1^0^0^N^600;;5", 1001, 0, 0, 600, 300, 5, 0, true,
         false, false, "A", ""},
        {"Y and T are true, no time-outs", "1001^B^^Y^T^^yes", 1001, 0, 0, 300, 300, 10, 0, true, true, true, "B", ""},
        {"a handle alone", "1001", 1001, 0, 0, 300, 300, 10, 0, false, false, false, "", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The user of the previous row has to go first, because LoadDefault asks for nothing while
        // a user is current.
        context->ClearContext();
        context->EndChange(true);
        answers.users[0] = QString::fromLatin1(row.reply);
        context->LoadDefault();
        EXPECT_TRUE(context->ChangePending());
        context->EndChange(true);
        EXPECT_EQ(user->Handle(), row.handle);
        EXPECT_EQ(user->Name(), QString::fromLatin1(row.userName));
        EXPECT_EQ(user->UserClass(), row.userClass);
        EXPECT_EQ(user->CanSignOrders(), row.canSign);
        EXPECT_EQ(user->IsProvider(), row.provider);
        EXPECT_EQ(user->OrderRole(), row.orderRole);
        EXPECT_EQ(user->NoOrdering(), row.noOrdering);
        EXPECT_EQ(user->TimeOut(), row.timeOut);
        EXPECT_EQ(user->TimeOut2(), row.timeOut2);
        EXPECT_EQ(user->CountDown(), row.countDown);
        EXPECT_EQ(user->Service(), row.service);
        EXPECT_EQ(user->ServiceName(), QString::fromLatin1(row.serviceName));
    }
    // Each of the four rows sends one request, with 0 as its argument and not the handle that
    // comes back.
    EXPECT_EQ(server.argumentsOf(QStringLiteral("JOVOUSCX USERINFO")), QStringList(4, QStringLiteral("0")));
}

TEST_F(TUserTest, ContextTextHoldsTheHandleLineAndTheNameWhenThereIsOne)
{
    EXPECT_EQ(context->ContextName(), QStringLiteral("User"));
    EXPECT_EQ(context->GetContextData(false), contextText(0));
    // The argument true asks for the proposed user's text, which is empty while no change is
    // pending; false asks for the current user's, which has a handle line even for handle 0.
    EXPECT_EQ(context->GetContextData(true), QString());
    context->LoadDefault();
    EXPECT_EQ(context->GetContextData(true), contextText(1001, QStringLiteral("PROVIDER,DEMO")));
    EXPECT_EQ(context->GetContextData(false), contextText(0)) << "the current user changes only at EndChange";
    context->EndChange(true);
    EXPECT_EQ(context->GetContextData(false), contextText(1001, QStringLiteral("PROVIDER,DEMO")));
    EXPECT_EQ(context->ContextFlags(), 0);
}

TEST_F(TUserTest, SetContextDataTakesOnlyTheSignedOnUserOrNone)
{
    // The result and the pending flag are separate answers. Taking away the current user returns
    // false and still leaves a change pending, which EndChange(true) turns into handle 0. Naming
    // another user also returns false but leaves nothing pending, so the current user stays.
    const struct
    {
        const char *name;
        QString data;
        bool signedOnFirst;
        bool result;
        bool pending;
        int handleAfterCommit;
    } rows[] = {
        {"the signed-on user", contextText(1001), false, true, true, 1001},
        {"the signed-on user, name in lower case", QStringLiteral("user.id.[%S]logon.zovanti=1001\nUser.CO.Name=X"),
         false, true, true, 1001},
        {"another user", contextText(1002, QStringLiteral("NURSE,OTHER")), false, false, false, 0},
        {"another user while one is signed on", contextText(1002), true, false, false, 1001},
        {"the current user again", contextText(1001), true, false, false, 1001},
        {"no user while one is current", contextText(0), true, false, true, 0},
        {"no handle line while one is current", QStringLiteral("User.CO.Name=PROVIDER,DEMO\r\n"), true, false, true, 0},
        {"no user while none is current", contextText(0), false, false, false, 0},
        {"a handle that is no number", kHandleLine + QStringLiteral("=abc"), true, false, true, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        context->ClearContext();
        context->EndChange(true);
        if (row.signedOnFirst)
            signOn();
        EXPECT_EQ(context->SetContextData(row.data), row.result);
        EXPECT_EQ(context->ChangePending(), row.pending);
        if (!row.pending)
            EXPECT_EQ(context->GetContextData(true), QString());
        // Runs for the refused rows too: with nothing pending, accepting must leave the current
        // user as it was.
        context->EndChange(true);
        EXPECT_EQ(user->Handle(), row.handleAfterCommit);
        if (row.handleAfterCommit == 0) {
            EXPECT_EQ(user->Name(), QString());
            // Differs from a record read without time-outs, which gets 300.
            EXPECT_EQ(user->TimeOut(), 0) << "a cleared record has no time-out defaults";
        }
    }
    // No other user's details were ever asked for.
    EXPECT_FALSE(server.argumentsOf(QStringLiteral("JOVOUSCX USERINFO")).contains(QStringLiteral("1002")));
}

TEST_F(TUserTest, EndChangeWithoutAcceptKeepsTheCurrentUser)
{
    signOn();
    context->ClearContext();
    EXPECT_TRUE(context->ChangePending());
    // The dropped proposal was "no user", so user 1001 stays and the proposed text is empty again.
    context->EndChange(false);
    EXPECT_FALSE(context->ChangePending());
    EXPECT_EQ(user->Handle(), 1001);
    EXPECT_EQ(context->GetContextData(true), QString());
}

TEST_F(TUserTest, LoadDefaultAsksForTheSignedOnUserOnlyWhenThereIsNone)
{
    signOn();
    context->LoadDefault();
    EXPECT_FALSE(context->ChangePending());
    // signOn() emptied the log, so a count of 0 shows that the second LoadDefault did not go to
    // the server.
    EXPECT_EQ(server.countOf(QStringLiteral("JOVOUSCX USERINFO")), 0);

    // A failed look-up proposes no user.
    context->ClearContext();
    context->EndChange(true);
    server.onFailure(QStringLiteral("JOVOUSCX USERINFO"), QStringLiteral("The server is down"));
    context->LoadDefault();
    // The failure does not reach the caller as an error; a change to no user is pending, and
    // accepting it leaves handle 0.
    EXPECT_TRUE(context->ChangePending());
    context->EndChange(true);
    EXPECT_EQ(user->Handle(), 0);
}

TEST_F(TUserTest, KeysComeFromTheServerAndItsFailureReachesTheCaller)
{
    answers.heldKeys = {QStringLiteral("PROVIDER")};
    EXPECT_TRUE(user->HasKey(QStringLiteral("PROVIDER")));
    EXPECT_FALSE(user->HasKey(QStringLiteral("ORES")));
    // One digit comes back for each key, in the order asked: ORES is not held and PROVIDER is,
    // hence "0^1".
    EXPECT_EQ(user->HasKeys(QStringLiteral("ORES^PROVIDER")), QStringLiteral("0^1"));
    server.onFailure(QStringLiteral("JOVOUSCX HASKEYS"), QStringLiteral("Keys unavailable"));
    // A failed look-up throws, so that a caller cannot take it for "key not held".
    EXPECT_THROW(user->HasKey(QStringLiteral("PROVIDER")), zv::Error);
    EXPECT_THROW(user->HasKeys(QStringLiteral("PROVIDER")), zv::Error);
}

TEST_F(TUserTest, ESigValidateChecksACodeWithoutAPromptAndSendsItOnlyEnciphered)
{
    testkit::ScriptedPrompts prompts; // any form shown fails the test
    EXPECT_EQ(user->ESigValidate(QStringLiteral("WRONG")), QString());
    const QString enciphered = user->ESigValidate(answers.signatureCode);
    EXPECT_FALSE(enciphered.isEmpty());
    // Compared after deciphering, so the test does not depend on one particular enciphered text.
    EXPECT_EQ(Decrypt(enciphered), answers.signatureCode);
    // Looks through the whole call log, not just the VALIDSIG requests, for either code in plain
    // text.
    for (const testkit::FakeCall &call : host.session()->calls()) {
        const QString arguments = testkit::VisitFixture::argumentText(call.params);
        EXPECT_FALSE(arguments.contains(answers.signatureCode)) << call.name.toStdString();
        EXPECT_FALSE(arguments.contains(QStringLiteral("WRONG"))) << call.name.toStdString();
    }
    EXPECT_EQ(validSigArguments().size(), 2);

    server.onFailure(QStringLiteral("JOVOUSCX VALIDSIG"), QStringLiteral("Signature service down"));
    // An empty result means a refused code; a server that fails has to be told apart from that, so
    // it throws.
    EXPECT_THROW(user->ESigValidate(answers.signatureCode), zv::Error);
}

TEST_F(TUserTest, TheFormKeepsAWrongCodeSelectedAndAcceptsTheRightOne)
{
    testkit::ScriptedPrompts prompts;
    // The script runs inside user->ESig() below, while the form is open, so its checks see the
    // live form.
    prompts.onForm(QStringLiteral("frmESig"), [&](QDialog &form) {
        auto *edit = form.findChild<QLineEdit *>(QStringLiteral("edtESig"));
        auto *ok = form.findChild<QPushButton *>(QStringLiteral("btnOK"));
        auto *message = form.findChild<QLabel *>(QStringLiteral("pnlMessage"));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Electronic Signature"));
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_FALSE(message->isVisible());
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);

        typeAndClickOK(form, QStringLiteral("WRONG"));
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(message->isVisible());
        EXPECT_EQ(message->text(), QStringLiteral("That is not your electronic signature code."));
        EXPECT_EQ(edit->selectedText(), QStringLiteral("WRONG"));
        // One Backspace empties the field only because the refused code is selected; the empty
        // field then hides the message and disables OK.
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_FALSE(message->isVisible());
        EXPECT_FALSE(ok->isEnabled());

        typeAndClickOK(form, answers.signatureCode);
    });
    const QString result = user->ESig();
    EXPECT_EQ(Decrypt(result), answers.signatureCode);
    // One request for the wrong code and one for the right one.
    EXPECT_EQ(validSigArguments().size(), 2);
}

TEST_F(TUserTest, TheThirdRefusedCodeClosesTheFormAndNoCodeIsCheckedAgain)
{
    testkit::ScriptedPrompts prompts;
    prompts.onForm(QStringLiteral("frmESig"), [&](QDialog &form) {
        for (int i = 1; i <= 3; ++i) {
            SCOPED_TRACE(i);
            // Stops the script if the form closed too early, before it types into a hidden form.
            ASSERT_TRUE(form.isVisible());
            typeAndClickOK(form, QStringLiteral("WRONG%1").arg(i));
            EXPECT_EQ(validSigArguments().size(), i);
        }
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), QDialog::Rejected);
    });
    // The user is told why the prompt closed, and again when it is asked for later.
    const QString locked = QStringLiteral("sign on again to sign");
    // Scripted before the call, because the message box appears while ESig() is still running.
    prompts.answer(ui::IDOK, locked);
    EXPECT_EQ(user->ESig(), QString());
    // Even the right code is refused now, without a request and without a message: the requests
    // stay at 3, and the two messages come from the two ESig() calls.
    EXPECT_EQ(user->ESigValidate(answers.signatureCode), QString());
    prompts.answer(ui::IDOK, locked);
    EXPECT_EQ(user->ESig(), QString()) << "no form once the tries are used up";
    EXPECT_EQ(validSigArguments().size(), 3);
    EXPECT_EQ(prompts.messages().size(), 2);
}

TEST_F(TUserTest, TheTriesComeFromTheMachineSetting)
{
    // A setting of 1 or more is used as it is; zero, a negative number and a text that is no
    // number give the default of 3.
    const struct
    {
        const char *value;
        int tries;
    } rows[] = {{"5", 5}, {"1", 1}, {"0", 3}, {"-2", 3}, {"many", 3}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.value);
        settings::RegistryStore store(settings::RegistryRoot::LocalMachine, QStringLiteral("Software\\Halvorn\\LYS_User"));
        store.writeString(QString(), QStringLiteral("ESigMaxTries"), QString::fromLatin1(row.value));
        // A new object for each row starts with its full number of tries and meets the value just
        // written.
        auto fresh = com::ClassRegistry::instance().create<ILYS_User>(hostids::userProgId());
        server.clearLog();
        // Six calls are one more than the largest setting, so the limit and not the loop ends the
        // requests: with "5" the sixth code is not sent.
        for (int i = 0; i < 6; ++i)
            fresh->ESigValidate(QStringLiteral("WRONG"));
        EXPECT_EQ(validSigArguments().size(), row.tries);
    }
    // The setting lies in a machine-wide store that the fixture does not clear, so it is removed
    // here for the tests that follow.
    settings::RegistryStore(settings::RegistryRoot::LocalMachine, QStringLiteral("Software\\Halvorn\\LYS_User"))
        .deleteValue(QString(), QStringLiteral("ESigMaxTries"));
}

TEST_F(TUserTest, EventsAndTimersGoOnWhileTheFormIsOpen)
{
    // In place before the timer is made and started, so that clock.advance() and not real time
    // drives it.
    testkit::FakeClock clock;
    // Records just the types of the events that arrive; the RPC callbacks have no part in this
    // test.
    struct EventSink : ILYS_SessionEvents
    {
        void RPCCallback(RpcHandle, const QString &) override {}
        void RPCCallbackError(RpcHandle, int, const QString &) override {}
        void EventCallback(const QString &type, const QString &) override { events << type; }
        QStringList events;
    };
    auto sink = std::make_shared<EventSink>();
    host.session()->RegisterEvent(QStringLiteral("REFRESH"), sink);
    int ticks = 0;
    ui::Timer timer;
    timer.setInterval(1000);
    QObject::connect(&timer, &ui::Timer::timeout, [&] { ++ticks; });
    timer.start();

    testkit::ScriptedPrompts prompts;
    // onForm answers the form, while during() fires a server event and moves the clock before the
    // form is finished with. Both would have no effect by the checks below if the open form held
    // up events or timers.
    prompts
        .onForm(QStringLiteral("frmESig"), [&](QDialog &form) { typeAndClickOK(form, answers.signatureCode); })
        .during([&] {
            host.session()->fireServerEvent(QStringLiteral("REFRESH"));
            clock.advance(1000);
        });
    EXPECT_FALSE(user->ESig().isEmpty());
    EXPECT_EQ(sink->events, QStringList{QStringLiteral("REFRESH")});
    // Advancing the clock by 1000 ms, the timer's interval, gives exactly one tick.
    EXPECT_EQ(ticks, 1);
    host.session()->UnregisterEvent(QStringLiteral("REFRESH"), sink);
}

TEST_F(TUserTest, TheLibraryCanBeUnloadedOnlyWhenNoObjectOfItLives)
{
    QLibrary library(QStringLiteral(ZV_LYSUSER_FILE));
    // By COM convention DllCanUnloadNow returns 0 (S_OK) when the library may be unloaded and 1
    // (S_FALSE) while it is still in use.
    auto canUnload = reinterpret_cast<long (*)()>(library.resolve("DllCanUnloadNow"));
    ASSERT_TRUE(canUnload);
    EXPECT_EQ(canUnload(), 1);
    context.reset();
    user.reset();
    EXPECT_EQ(canUnload(), 0);
    auto another = com::ClassRegistry::instance().createInstance(hostids::userClass());
    // An object made after the count fell to zero must hold the library again.
    EXPECT_EQ(canUnload(), 1);
}
