#include "LostReplyFixture.h"
#include "SessionFixture.h"

#include "common/session/SignOnOffer.h"
#include "manager/SignOnWords.h"
#include "manager/TfrShutdown.h"
#include "manager/TfrTemplateRegistry.h"
#include "manager/TfrmTemplateDefaults.h"
#include "manager/TfrmEditMessage.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/FakeClock.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <string>

namespace zvManager::test {
namespace {

using zv::ui::IDCANCEL;
using zv::ui::IDNO;
using zv::ui::IDOK;
using zv::ui::IDRETRY;
using zv::ui::IDYES;

const QString kOfflineLogins = QStringLiteral("Application is currently offline.  Please try again later.");

// No box of a sign-on names the broker's socket words or calls the server incompatible.
void expectPlainWords(const QStringList &told)
{
    for (const QString &text : told) {
        EXPECT_FALSE(text.contains(QLatin1String("incompatible"))) << qPrintable(text);
        EXPECT_FALSE(text.contains(QLatin1String("TCP Read"))) << qPrintable(text);
    }
}

// Only a refusal of logins (state 2) counts; one without words still says logins are disabled.
TEST(ManagerSignOnReply, ALoginRefusalIsStateTwoWithItsMessage)
{
    const struct
    {
        QStringList reply;
        const char *refusal;
    } cases[] = {
        {{QStringLiteral("2^Application is shutting down."), QStringLiteral("LOOPBACK^ROU^PRD^9000")}, "Application is shutting down."},
        {{QStringLiteral(" 2 ^  Offline  ")}, "Offline"},
        {{QStringLiteral("2^")}, "Logins are disabled."},
        {{QStringLiteral("4^Not a valid access code.")}, ""}, // codes refused: the form asks again
        {{QStringLiteral("0^"), QStringLiteral("1^X^1")}, ""},
        {{}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reply.join(u'|').toStdString());
        EXPECT_EQ(TdmodShared::LoginsRefusedMessage(c.reply), QString::fromLatin1(c.refusal));
    }
}

// A reply lost while zvManager signs on, or checks the server's version right after: the box
// says what was being done and offers Retry (a sign-on from the start) and Cancel (the end).
TEST_F(ManagerTest, AReplyLostWhileSigningOnIsSaidAndMayBeTriedAgain)
{
    const struct
    {
        const char *name;
        const char *rpc;
        Drop drop;
        const char *doing;
        bool formFirst; // the sign-on form is answered before the loss
    } rows[] = {
        {"the sign-on's first call, run", "XANNBRPC AUTH", Drop::CloseAfterRead, "signing on", false},
        {"the sign-on's first call, never read", "XANNBRPC AUTH", Drop::CloseBeforeRead, "signing on", false},
        {"the version check, run", "XANQMRPC VERSION", Drop::CloseAfterRead, "checking the server's version", true},
        {"the version check, never read", "XANQMRPC VERSION", Drop::CloseBeforeRead, "checking the server's version", true},
    };
    const zv::testkit::FakeClock clock; // the broker's pauses pass at once
    for (const auto &row : rows) {
        for (const int answer : {IDRETRY, IDCANCEL}) {
            SCOPED_TRACE(row.name);
            SCOPED_TRACE(answer == IDRETRY ? "Retry" : "Cancel");
            prompts.clearShown();
            server.injectFault({'R', QString::fromLatin1(row.rpc)}, zv::testkit::Fault::dropping(row.drop));
            if (row.formFirst)
                expectSignonDialog();
            prompts.answer(answer, QStringLiteral("was lost while zvManager was ") + QString::fromLatin1(row.doing));
            if (answer == IDRETRY)
                expectSignonDialog();
            start(hostArguments(), false);
            EXPECT_EQ(signedOn(), answer == IDRETRY);
            EXPECT_EQ(main->isVisible(), answer == IDRETRY);
            const QStringList told = prompts.messages();
            ASSERT_EQ(told.size(), 1) << qPrintable(told.join(u'|'));
            EXPECT_EQ(told.first(), SignOnLostText(QStringLiteral("127.0.0.1"), server.port(), QString::fromLatin1(row.doing)));
            const auto box = std::find_if(prompts.shown().begin(), prompts.shown().end(),
                                          [](const auto &s) { return s.kind == QLatin1String("message"); });
            EXPECT_EQ(box->flags & 0xF, unsigned(zv::ui::MB_RETRYCANCEL));
            expectPlainWords(told);
            main->close();
        }
    }
}

// Logins switched off from the Shutdown page (or a shutdown of all sessions started), then the
// connection lost: the server refusing the sign-on that follows is read as that change having
// taken. The box says so and how it is undone, offers no sign-on, and zvManager ends instead of
// asking for one the server would refuse; a later start is refused with the same words.
struct RefusedRow
{
    const char *name;
    const char *lostRpc; // the step whose reply is lost; none: the connection drops after it
    bool shutdown;       // the step: a shutdown of all sessions, else Disable Logins
    const char *took;    // what the first box about logins says stands
};

class RefusedSignOnTest : public SessionTest, public ::testing::WithParamInterface<RefusedRow>
{
};

TEST_P(RefusedSignOnTest, IsReadAsTheChangeHavingTakenAndPromisesNoSignOn)
{
    const RefusedRow &row = GetParam();
    server.setPollInterval(1);
    startOn(QStringLiteral("Shutdown"));
    auto *frame = main->findChild<TfrShutdown *>();
    ASSERT_TRUE(frame && frame->sessionsLoaded());
    const zv::testkit::FakeClock clock;
    prompts.clearShown();
    if (row.lostRpc)
        server.injectFault({'R', QString::fromLatin1(row.lostRpc)}, zv::testkit::Fault::dropping(Drop::CloseAfterRead));
    prompts.answer(IDYES, QStringLiteral("Do you wish to reconnect"));
    if (row.lostRpc)
        prompts.answer(IDOK, QString::fromLatin1(row.took), kLostTitle);
    prompts.answer(IDOK, QStringLiteral("zvManager closes now."));
    if (row.shutdown) {
        prompts.answer(IDYES, QStringLiteral("Are you sure you want to initiate a shutdown"));
        prompts.onForm(QStringLiteral("TfrmEditMessage"),
                       [](QDialog &form) { static_cast<TfrmEditMessage &>(form).cmdOK->click(); });
        if (!row.lostRpc)
            prompts.answer(IDOK, QStringLiteral("Shutdown of all sessions starts"));
        frame->btnShutdown->click();
    } else {
        frame->chkDisableLogins->click();
    }
    if (!row.lostRpc)
        server.closeAllConnections();
    const int auths = signon.authCount();
    // A dropped connection is found by the poller, woken so as not to wait out its interval.
    ASSERT_TRUE(waitForEvent([&] { return !main->isVisible(); }, 15000)) << qPrintable(prompts.messages().join(u'|'));
    EXPECT_FALSE(signedOn());
    EXPECT_LE(signon.authCount(), auths + 1) << "one sign-on, the reconnection's, and none after it";

    const QStringList told = prompts.messages().filter(QStringLiteral("sign-on"));
    ASSERT_FALSE(told.isEmpty()) << qPrintable(prompts.messages().join(u'|'));
    const QString first = told.first();
    EXPECT_TRUE(first.contains(QString::fromLatin1(row.took))) << qPrintable(first);
    EXPECT_TRUE(first.contains(row.shutdown ? shutdownModule.loginMessage() : kOfflineLogins)) << qPrintable(first);
    EXPECT_TRUE(first.contains(LoginsUndoText())) << qPrintable(first);
    for (const QString &text : prompts.messages()) {
        EXPECT_FALSE(text.contains(QLatin1String("Once you have signed on again"))) << qPrintable(text);
        EXPECT_FALSE(text.contains(QLatin1String("the sign-on opens again"))) << qPrintable(text);
    }
    for (const auto &shown : prompts.shown())
        EXPECT_TRUE(shown.buttons.isEmpty()) << qPrintable(shown.text);
    expectPlainWords(prompts.messages());

    // The next start meets the same refusal: said once, no codes asked for.
    prompts.clearShown();
    prompts.answer(IDOK, QStringLiteral("Logins are disabled on this server"));
    start(hostArguments(), false);
    EXPECT_FALSE(signedOn());
    EXPECT_FALSE(main->isVisible());
    ASSERT_EQ(prompts.messages().size(), 1) << qPrintable(prompts.messages().join(u'|'));
    EXPECT_EQ(prompts.messages().first(),
              LoginsRefusedText(LoginChange::None, row.shutdown ? shutdownModule.loginMessage() : kOfflineLogins));
}

INSTANTIATE_TEST_SUITE_P(
    ManagerSignOn, RefusedSignOnTest,
    ::testing::Values(
        RefusedRow{"DisabledThenDropped", nullptr, false, "Logins are now disabled: the Disable Logins set on the Shutdown page has taken"},
        RefusedRow{"DisabledReplyLost", "XANQUTIL MSGLOGIN", false, "Logins are now disabled: the Disable Logins set on the Shutdown page has taken"},
        RefusedRow{"ShutdownThenDropped", nullptr, true, "The shutdown is under way"},
        RefusedRow{"ShutdownReplyLost", "XANQUTIL SDINIT", true, "The shutdown is under way"}),
    [](const ::testing::TestParamInfo<RefusedRow> &info) { return std::string(info.param.name); });

// While the connection is gone a page's box offers the program's sign-on there and then: the
// form behind it stays open, the step is read back once signed on and that answer told, and
// the main form neither resets the pages nor asks for another sign-on.
TEST_F(SessionTest, SignOnAgainFromAPagesBoxKeepsTheFormAndReadsTheStepBack)
{
    const QString kDefault = QStringLiteral("XANQM DEFAULT TEMPLATE");
    templates.setTemplate(QStringLiteral("%IMAGING"), {QStringLiteral("<Template NAME=\"%IMAGING\"/>")});
    for (const int answer : {IDRETRY, IDOK}) {
        SCOPED_TRACE(answer == IDRETRY ? "Sign On Again" : "OK");
        site.setValue(kDefault, QStringLiteral("SYS"), QString());
        startOn(QStringLiteral("Template Registry"));
        const zv::testkit::FakeClock clock;
        prompts.clearShown();
        prompts.answer(IDNO, QStringLiteral("Do you wish to reconnect"));
        prompts.answer(answer, QStringLiteral("the connection to it is gone"), kLostTitle);
        expectSignonDialog();
        if (answer == IDRETRY)
            prompts.answer(IDOK, QStringLiteral("The server did not answer, but %IMAGING as the default template of the "
                                                "system is on file."),
                           kLostTitle);
        else
            prompts.answer(IDOK, QStringLiteral("you chose not to reconnect"));
        bool keptOpen = false;
        prompts.onForm(QStringLiteral("frmTemplateDefaults"), [&](QDialog &form) {
            auto &dialog = static_cast<TfrmTemplateDefaults &>(form);
            server.injectFault({'R', QStringLiteral("XANQMRPC SETPAR")}, zv::testkit::Fault::dropping(Drop::CloseAfterRead));
            dialog.lboxTemplates->setCurrentItem(dialog.lboxTemplates->findItems(QStringLiteral("%IMAGING"), Qt::MatchExactly).value(0));
            dialog.btnApply->click();
            keptOpen = dialog.isVisible() && signedOn();
            if (keptOpen)
                EXPECT_EQ(dialog.lblTemplate->text(), QStringLiteral("Current Setting:  %IMAGING"));
            if (dialog.isVisible())
                dialog.reject();
        });
        const int auths = signon.authCount();
        main->findChild<TfrTemplateRegistry *>()->btnDefaults->click();
        ASSERT_TRUE(zv::testkit::waitFor([&] { return signon.authCount() > auths && signedOn(); }, 15000));
        EXPECT_EQ(keptOpen, answer == IDRETRY);
        const QStringList gone = prompts.messages().filter(QStringLiteral("the connection to it is gone"));
        ASSERT_EQ(gone.size(), 1);
        EXPECT_TRUE(gone.first().endsWith(zv::SignOnNowLine())) << qPrintable(gone.first());
        // Signed on from the box, nothing else tells the loss or signs on again.
        if (answer == IDRETRY) {
            EXPECT_EQ(signon.authCount(), auths + 2) << "the box's sign-on (the form's two calls), and no other";
            EXPECT_TRUE(prompts.messages().filter(QStringLiteral("you chose not to reconnect")).isEmpty());
        }
        main->close();
    }
}

// The Shutdown page's box of a Disable Logins whose reply was lost, the connection then given
// up: Sign On Again signs on (the server admits its administrators) and the page reads the
// switch again, which shows and says that logins are disabled now.
TEST_F(SessionTest, SignOnAgainFromTheShutdownPageReadsTheLoginSwitchAgain)
{
    shutdownModule.setMessageBlocksSignOn(false);
    startOn(QStringLiteral("Shutdown"));
    auto *frame = main->findChild<TfrShutdown *>();
    ASSERT_TRUE(frame && !frame->chkDisableLogins->isChecked());
    const zv::testkit::FakeClock clock;
    prompts.clearShown();
    server.injectFault({'R', QStringLiteral("XANQUTIL MSGLOGIN")}, zv::testkit::Fault::dropping(Drop::CloseAfterRead));
    prompts.answer(IDNO, QStringLiteral("Do you wish to reconnect"));
    prompts.answer(IDRETRY, QStringLiteral("cannot be told whether logins are disabled"), kLostTitle);
    prompts.answer(IDOK, QStringLiteral("The server did not answer, but logins are disabled now."), kLostTitle);
    expectSignonDialog();
    const int auths = signon.authCount();
    frame->chkDisableLogins->click();
    EXPECT_TRUE(signedOn());
    EXPECT_GT(signon.authCount(), auths);
    EXPECT_TRUE(frame->chkDisableLogins->isChecked());
    EXPECT_EQ(main->findChild<TfrShutdown *>(), frame) << "the page was kept";
    ASSERT_EQ(prompts.messages().size(), 3) << qPrintable(prompts.messages().join(u'|'));
    EXPECT_TRUE(prompts.messages().at(1).endsWith(zv::SignOnNowLine()));
    // Signed off again, the page asks first: logins are disabled.
    prompts.answer(IDYES, QStringLiteral("Logins are disabled. You will not be able to sign on again"));
    main->close();
}

// The same, the server admitting nobody once logins are disabled: the Sign On Again from the
// page's box is refused and said once, and zvManager closes without asking for codes again.
TEST_F(SessionTest, SignOnAgainRefusedFromAPageBoxIsSaidOnceAndClosesTheProgram)
{
    shutdownModule.setMessageBlocksSignOn(true);
    startOn(QStringLiteral("Shutdown"));
    auto *frame = main->findChild<TfrShutdown *>();
    ASSERT_TRUE(frame && !frame->chkDisableLogins->isChecked());
    const zv::testkit::FakeClock clock;
    prompts.clearShown();
    server.injectFault({'R', QStringLiteral("XANQUTIL MSGLOGIN")}, zv::testkit::Fault::dropping(Drop::CloseAfterRead));
    prompts.answer(IDNO, QStringLiteral("Do you wish to reconnect"));
    prompts.answer(IDRETRY, QStringLiteral("cannot be told whether logins are disabled"), kLostTitle);
    const QString refused = QStringLiteral("cannot sign on to this server until logins are allowed again");
    prompts.answer(IDOK, refused);
    prompts.answer(IDOK, QStringLiteral("logins are disabled, as said before. zvManager closes now."));
    const int auths = signon.authCount();
    frame->chkDisableLogins->click();
    EXPECT_TRUE(zv::testkit::waitFor([&] { return !main->isVisible(); })) << "closed: no other sign-on is let in";
    EXPECT_FALSE(signedOn());
    EXPECT_EQ(signon.authCount(), auths + 1) << "the refused sign-on only";
    int refusals = 0;
    for (const QString &text : prompts.messages())
        refusals += text.contains(refused) ? 1 : 0;
    EXPECT_EQ(refusals, 1) << qPrintable(prompts.messages().join(u'|'));
}

} // namespace
} // namespace zvManager::test
