/*
 * Drives the whole sign-on, from ConnectBroker to its end, against a loopback server that runs a
 * scripted sign-on module. SetUp builds server, module and broker and installs the sign-on
 * handler; a test then chooses the user, the codes and the server's mode, registers the dialogs
 * and messages it expects, and connects. Handlers for those dialogs run while the connecting call
 * is still in progress, so they are registered first. Afterwards the tests look at the broker's
 * state, the module's record of what arrived and the request log. The last tests cover the cipher
 * table setting and the form's keyboard access.
 */
#include "broker/signon/SignOn.h"

#include "SignonFixture.h"
#include "broker/EBrokerError.h"
#include "broker/UserSid.h"
#include "broker/signon/SavedCredentials.h"
#include "broker/signon/TfrmSignon.h"
#include "common/cipher/CipherTable.h"
#include "common/cipher/zvHash.h"
#include "common/widgets/TzvPasswordEdit.h"
#include "platform/settings/RegistryStore.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/FakeClock.h"
#include "testkit/WaitFor.h"
#include "testkit/broker/SignonModule.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace zv;

namespace {

const QString kAccess = QStringLiteral("DOCTOR");
const QString kVerify = QStringLiteral("SECRET1");
const QString kAuth = QStringLiteral("XANNBRPC AUTH");

// Names the store in which the saved credentials are kept, so tests can delete its file and
// examine the contents and permissions.
settings::RegistryStore passwordStore()
{
    return settings::RegistryStore(settings::RegistryRoot::CurrentUser, QStringLiteral("Software\\Halvorn\\ZAZ Irazad"));
}

// A broker that signs on with SignOn to a loopback server running the sign-on module->
class SignOnTest : public signontest::SettingsTest
{
public:
    // Also called by hand in the tests that run table rows, where it must give a clean start on
    // the same fixture object.
    void SetUp() override
    {
        SettingsTest::SetUp();
        // The prompts object outlives such a restart, so its record of earlier dialogs is emptied.
        prompts.clearShown();
        // Codes saved by an earlier test could otherwise sign on without the form this one
        // expects.
        QFile::remove(passwordStore().fileName());
        server = std::make_unique<testkit::LoopbackBrokerServer>();
        module = std::make_unique<testkit::SignonModule>();
        testkit::SignonUser user;
        user.accessCode = kAccess;
        user.verifyCode = kVerify;
        // One division that is already current means that no division form comes up.
        user.currentDivision = QStringLiteral("5");
        user.divisions = {QStringLiteral("5^Main^500")};
        module->addUser(user);
        module->setDialogText(501, QStringLiteral("Pick a division."));
        server->installModule(*module);
        broker = std::make_unique<TzvRPCBroker>();
        broker->SetServer(server->address());
        broker->SetPort(server->port());
        broker->AppID = QStringLiteral("ZV TEST APP");
        // Without this handler ConnectBroker succeeds with no sign-on at all; one test below
        // removes it for that purpose.
        InstallSignOn(*broker);
    }

    void TearDown() override
    {
        // The broker goes first, while the server it may be connected to is still there.
        broker.reset();
        // A registered dialog or answer that was not used fails the test, so a missing prompt does
        // not go unnoticed.
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'\n').toStdString();
        if (server)
            EXPECT_TRUE(server->violations().isEmpty()) << server->violations().join(u'\n').toStdString();
        server.reset();
    }

    // With codes in place the sign-on tries them before the form; two empty strings bring the form
    // or the server's other modes into play.
    void giveCodes(const QString &access = kAccess, const QString &verify = kVerify)
    {
        broker->UserName = access;
        broker->Password = verify;
    }

    void setMode(int mode, bool caseSensitive = false)
    {
        // This reply is given while connecting, so a mode chosen later has no effect on a
        // connection already made.
        server->setConnectReply({testkit::Handshake::KeepConnection, mode, QStringLiteral("1.1"), caseSensitive});
    }

    // Connects and reports the broker error code, 0 on success.
    int connectCode()
    {
        try {
            // A plain false becomes -1, so it is not mistaken for success.
            return broker->ConnectBroker() ? 0 : -1;
        } catch (const EBrokerError &e) {
            return e.Code;
        }
    }

    QStringList formsShown() const
    {
        QStringList names;
        // Message boxes are recorded in the same list and are passed over here.
        for (const auto &s : prompts.shown()) {
            if (s.kind == QLatin1String("form"))
                names << s.text;
        }
        return names;
    }

    // The parameters of the last AUTH the server received.
    const testkit::BrokerRequest *lastAuth(std::vector<testkit::LoggedRequest> &log) const
    {
        // The result points into the caller's vector, so that vector must stay alive and unchanged
        // for as long as the pointer is used. The search runs backwards to find the latest one,
        // and gives nullptr if no AUTH arrived.
        log = server->requests();
        for (auto it = log.rbegin(); it != log.rend(); ++it) {
            if (it->request.rpcName() == kAuth)
                return &it->request;
        }
        return nullptr;
    }

    testkit::FakeClock clock;
    testkit::ScriptedPrompts prompts;
    // Declared before the server and so destroyed after it, because the server was handed a
    // reference to it.
    std::unique_ptr<testkit::SignonModule> module;
    std::unique_ptr<testkit::LoopbackBrokerServer> server;
    std::unique_ptr<TzvRPCBroker> broker;
};

} // namespace

TEST_F(SignOnTest, EachSignOnReplyLeadsToItsOutcome)
{
    struct Row
    {
        const char *name;
        // Runs after the default codes are set, so a row can replace them.
        std::function<void(SignOnTest &)> arrange;
        unsigned options;
        bool signedOn;
        QStringList forms;    // forms shown, in order
        QString errorPart;    // part of the one error shown; empty: none
    };
    // Turns reply lines into an arrange step. The lines are copied into each inner function, since
    // both run after this one has returned.
    const auto replyWith = [](QStringList lines) {
        return [lines](SignOnTest &t) {
            t.server->setHandler(kAuth, [lines](const testkit::RpcContext &) { return testkit::RpcReply::lines(lines); });
        };
    };
    const auto cancelSignonForm = [](SignOnTest &t) {
        t.prompts.onForm(QStringLiteral("frmSignon"), [](QDialog &d) { d.reject(); });
    };
    const Row rows[] = {
        {"state 0 signs on", [](SignOnTest &) {}, 0, true, {}, {}},
        {"state 1 asks for a new verify code",
         [](SignOnTest &t) {
             testkit::SignonUser u;
             u.accessCode = QStringLiteral("NURSE");
             u.verifyCode = QStringLiteral("OLDCODE1");
             u.mustChangeVerifyCode = true;
             u.currentDivision = QStringLiteral("5");
             u.divisions = {QStringLiteral("5^Main^500")};
             t.module->addUser(u);
             t.giveCodes(QStringLiteral("NURSE"), QStringLiteral("OLDCODE1"));
             t.prompts.onForm(QStringLiteral("frmChangePassword"), [](QDialog &d) {
                 auto *old = d.findChild<TzvPasswordEdit *>(QStringLiteral("edtOldPassword"));
                 EXPECT_FALSE(old->isEnabled()); // the code just typed is known
                 d.findChild<TzvPasswordEdit *>(QStringLiteral("edtNewPassword"))->setText(QStringLiteral("NEWCODE2"));
                 d.findChild<TzvPasswordEdit *>(QStringLiteral("edtConfirmPassword"))->setText(QStringLiteral("NEWCODE2"));
                 d.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
             });
             // Answers the box that follows a successful change; it is not counted among the
             // errors below.
             t.prompts.answer(ui::IDOK, QStringLiteral("has been changed"));
         },
         0, true, {QStringLiteral("frmChangePassword")}, {}},
        {"state 1 with password change not allowed counts as signed on",
         [](SignOnTest &t) {
             // This user has no division, so the row also switches the division prompt off.
             testkit::SignonUser u;
             u.accessCode = QStringLiteral("NURSE");
             u.verifyCode = QStringLiteral("OLDCODE1");
             u.mustChangeVerifyCode = true;
             t.module->addUser(u);
             t.giveCodes(QStringLiteral("NURSE"), QStringLiteral("OLDCODE1"));
         },
         opNoPwdChange | opNoDivPrompt, true, {}, {}},
        {"state 2 shows why logins are refused",
         [](SignOnTest &t) { t.module->setLoginsDisabled(true, QStringLiteral("Logins are disabled.")); }, 0, false, {},
         QStringLiteral("Logins are disabled.")},
        {"state 4 opens the dialog", [cancelSignonForm](SignOnTest &t) {
             t.giveCodes(kAccess, QStringLiteral("WRONG"));
             cancelSignonForm(t);
         }, 0, false, {QStringLiteral("frmSignon")}, QStringLiteral("Not a valid ACCESS CODE/VERIFY CODE pair.")},
        {"state 4 without the dialog allowed fails", [](SignOnTest &t) { t.giveCodes(kAccess, QStringLiteral("WRONG")); },
         opNoPwdPrompt, false, {}, QStringLiteral("Not a valid")},
        {"an unreadable state counts as 4",
         [replyWith, cancelSignonForm](SignOnTest &t) {
             // X is no number, so the reply is treated as state 4; unlike a real refusal it brings
             // up the form without an error message.
             replyWith({QStringLiteral("X^"), QStringLiteral("SRV^VOL^UCI^9000")})(t);
             cancelSignonForm(t);
         },
         0, false, {QStringLiteral("frmSignon")}, {}},
        {"a one-line reply fails with an error", replyWith({QStringLiteral("0^")}), 0, false, {},
         QStringLiteral("incomplete")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs a new broker and server. Calling TearDown first also checks the row
        // before it for leftover prompts and server violations; the first time it just undoes the
        // set-up made for the test.
        TearDown();
        SetUp();
        broker->Options = row.options;
        if (!row.errorPart.isEmpty())
            prompts.answer(ui::IDOK, row.errorPart);
        giveCodes();
        row.arrange(*this);
        const int code = connectCode();
        EXPECT_EQ(code, row.signedOn ? 0 : int(XWB_BadSignOn));
        EXPECT_EQ(broker->Connected(), row.signedOn);
        EXPECT_EQ(formsShown(), row.forms);
        int errors = 0;
        for (const auto &s : prompts.shown())
            errors += s.kind == QLatin1String("message") && (s.flags & ui::MB_ICONERROR) == ui::MB_ICONERROR ? 1 : 0;
        EXPECT_EQ(errors, row.errorPart.isEmpty() ? 0 : 1) << prompts.messages().join(u'|').toStdString();
        if (row.signedOn) {
            EXPECT_GT(broker->SessionID, 1000);
        }
        // Only now does the server answer anything but sign-on (a code not changed keeps it
        // refusing).
        if (row.signedOn && !(row.options & opNoPwdChange)) {
            EXPECT_NO_THROW(broker->CallRPCStr(QStringLiteral("XANNBRPC LOCKRES"), {}));
        }
    }
}

TEST_F(SignOnTest, FirstSignOnTakesTheSessionAndTheDivision)
{
    giveCodes();
    ASSERT_EQ(connectCode(), 0);
    EXPECT_EQ(broker->Division, QStringLiteral("Main"));
    EXPECT_EQ(broker->SessionID, module->lastSession());
    EXPECT_EQ(broker->SignonText, QStringList{QStringLiteral("Welcome to the loopback server.")});
    EXPECT_EQ(module->lastAppId(), QStringLiteral("ZV TEST APP"));
    EXPECT_FALSE(module->lastWorkstation().isEmpty());
    EXPECT_EQ(module->divSetCount(), 0); // the only division is already current
    // The codes never reach the server's log.
    for (const auto &r : server->requests()) {
        for (const auto &p : r.request.params) {
            for (const QString &v : p.values())
                EXPECT_FALSE(v.contains(kVerify));
        }
    }
}

TEST_F(SignOnTest, CallsBeforeSignOnGetAServerError)
{
    // With the handler gone the connection is made without signing on, and the server then allows
    // the dialog text call but refuses the division call.
    broker->SetSignonHandler({});
    ASSERT_TRUE(broker->ConnectBroker());
    EXPECT_THROW(broker->CallRPCStr(QStringLiteral("XANNBRPC DIVGET"), {}), EBrokerError);
    EXPECT_EQ(broker->CallRPCStr(QStringLiteral("XANNBRPC DIALOG"), {501}), QStringLiteral("Pick a division."));
}

TEST_F(SignOnTest, GivenCodesOverrideTheServersMode)
{
    testkit::SignonUser byAccount;
    byAccount.accessCode = QStringLiteral("WSUSER");
    byAccount.verifyCode = QStringLiteral("UNUSED99");
    // Ties this user to the account running the test, so the server can recognise it without
    // codes.
    byAccount.accountIdentity = UserSidHash();
    byAccount.currentDivision = QStringLiteral("5");
    byAccount.divisions = {QStringLiteral("5^Main^500")};
    module->addUser(byAccount);
    // Mode 2 signs on by account identity, but the codes given next take precedence and no
    // identity is sent.
    setMode(2);

    giveCodes();
    ASSERT_EQ(connectCode(), 0);
    EXPECT_TRUE(module->lastAccountIdentity().isEmpty()); // mode 0 for given codes
    EXPECT_FALSE(module->lastCodesEmpty());
    // Ends the first session, so that the next connect goes through sign-on again.
    broker->DisconnectBroker();

    // Without codes the account identity signs on, and the codes parameter is empty.
    giveCodes(QString(), QString());
    ASSERT_EQ(connectCode(), 0);
    // Compared after deciphering, as the same identity may be enciphered to different text each
    // time.
    EXPECT_EQ(Decrypt(module->lastAccountIdentity()), Decrypt(UserSidHash()));
    EXPECT_TRUE(module->lastCodesEmpty());
}

TEST_F(SignOnTest, BothCodesTypedIntoTheAccessEditSignOn)
{
    prompts.onForm(QStringLiteral("frmSignon"), [](QDialog &d) {
        auto *access = d.findChild<TzvPasswordEdit *>(QStringLiteral("edtUsername"));
        auto *ok = d.findChild<QPushButton *>(QStringLiteral("btnOk"));
        EXPECT_FALSE(ok->isEnabled());
        // Real key events, so the edit's own handling is at work: the semicolon separates access
        // from verify code, and the letters turn to capitals while typing.
        QTest::keyClicks(access, QStringLiteral("doctor;secret1"));
        EXPECT_EQ(access->text(), QStringLiteral("DOCTOR;SECRET1")); // the server ignores case
        EXPECT_TRUE(ok->isEnabled());
        ok->click();
    });
    ASSERT_EQ(connectCode(), 0);
    EXPECT_EQ(formsShown(), QStringList{QStringLiteral("frmSignon")});
    EXPECT_GT(broker->SessionID, 0);
}

TEST_F(SignOnTest, RejectedCodesKeepTheDialogOpenWithEmptyEdits)
{
    // Used by the first click; the second one signs on and needs no answer.
    prompts.answer(ui::IDOK, QStringLiteral("Not a valid"));
    prompts.onForm(QStringLiteral("frmSignon"), [this](QDialog &d) {
        auto *access = d.findChild<TzvPasswordEdit *>(QStringLiteral("edtUsername"));
        auto *verify = d.findChild<TzvPasswordEdit *>(QStringLiteral("edtPassword"));
        access->setText(kAccess);
        verify->setText(QStringLiteral("WRONG"));
        // By the time the click returns the server has refused the pair; the form stays open and
        // can be used for another try.
        d.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(access->text().isEmpty());
        EXPECT_TRUE(verify->text().isEmpty());
        EXPECT_EQ(d.findChild<QLabel *>(QStringLiteral("spServer"))->text(), QStringLiteral("LOOPBACK"));
        // The port the server really listens on.
        EXPECT_EQ(d.findChild<QLabel *>(QStringLiteral("spPort"))->toolTip(), QString::number(server->port()));
        access->setText(kAccess);
        verify->setText(kVerify);
        d.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    ASSERT_EQ(connectCode(), 0);
}

TEST_F(SignOnTest, TheIdleDialogClosesAfterSixtySecondsAndTheConnectionFails)
{
    prompts.onForm(QStringLiteral("frmSignon"), [this](QDialog &d) {
        // 59 seconds pass, typing resets the timer, and 59 more pass: 118 seconds in total with
        // the form still open. One more second makes 60 since the typing, and the form rejects
        // itself.
        clock.advance(59000);
        EXPECT_TRUE(d.isVisible());
        // Typing starts the minute again.
        d.findChild<TzvPasswordEdit *>(QStringLiteral("edtUsername"))->setText(QStringLiteral("D"));
        clock.advance(59000);
        EXPECT_TRUE(d.isVisible());
        clock.advance(1000);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Rejected);
    });
    EXPECT_EQ(connectCode(), int(XWB_BadSignOn));
    EXPECT_FALSE(broker->Connected());
}

// The program that asked for the sign-on learns how it ended: the user's own stop, the form
// closing itself, or a refusal the sign-on has shown, told apart without reading any text.
TEST_F(SignOnTest, TheBrokerToldHowTheSignOnEnded)
{
    // One broker goes through the rows in turn. Cancel, Escape and the close box must count as the
    // user's own stop, which the idle timeout must not, although connecting fails with the same
    // code in each case.
    const struct
    {
        const char *name;
        std::function<void(QDialog &)> close; // nullptr: the codes were given, no form
        TSignonEnd end;
    } rows[] = {
        {"signed on", [](QDialog &d) {
             d.findChild<TzvPasswordEdit *>(QStringLiteral("edtUsername"))->setText(kAccess);
             d.findChild<TzvPasswordEdit *>(QStringLiteral("edtPassword"))->setText(kVerify);
             d.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
         }, TSignonEnd::SignedOn},
        {"Cancel", [](QDialog &d) { d.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click(); }, TSignonEnd::Cancelled},
        {"Escape", [](QDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); }, TSignonEnd::Cancelled},
        {"the close box", [](QDialog &d) { d.close(); }, TSignonEnd::Cancelled},
        {"left alone", [this](QDialog &) { clock.advance(TfrmSignon::kIdleMs); }, TSignonEnd::TimedOut},
        {"a refusal", nullptr, TSignonEnd::Failed},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        prompts.clearShown();
        if (row.close) {
            // No codes, so the form opens and the row's function decides how it ends.
            giveCodes(QString(), QString());
            prompts.onForm(QStringLiteral("frmSignon"), row.close);
        } else {
            // Codes of a user the server does not know: refused with its message.
            giveCodes(QStringLiteral("NOBODY"), QStringLiteral("NOBODY1!"));
            prompts.answer(ui::IDOK, QStringLiteral("Not a valid"));
            // Keeps the refusal from leading on to the form, where the ending would be the user's
            // and not a failure.
            broker->Options |= opNoPwdPrompt;
        }
        const int code = connectCode();
        EXPECT_EQ(code, row.end == TSignonEnd::SignedOn ? 0 : int(XWB_BadSignOn));
        EXPECT_EQ(broker->signonEnd(), row.end);
        broker->Options &= ~unsigned(opNoPwdPrompt);
        broker->DisconnectBroker();
    }
}

TEST_F(SignOnTest, ARefusedDivisionChoiceSaysSo)
{
    testkit::SignonUser u;
    u.accessCode = QStringLiteral("ROAMER");
    u.verifyCode = QStringLiteral("ROAM1234");
    // Two divisions and none current, so the user has to choose.
    u.divisions = {QStringLiteral("5^Main^500"), QStringLiteral("6^Annex^501")};
    module->addUser(u);
    giveCodes(QStringLiteral("ROAMER"), QStringLiteral("ROAM1234"));
    prompts.onForm(QStringLiteral("frmSelectDivision"), [](QDialog &d) { d.reject(); });
    prompts.answer(ui::IDOK, QStringLiteral("Division could not be selected."));
    EXPECT_EQ(connectCode(), int(XWB_BadSignOn));
    // Exactly this one message: a second, general one about the failed sign-on would break the
    // comparison.
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("Division could not be selected.")});
}

TEST_F(SignOnTest, ReconnectionResumesTheSessionWithoutAskingForADivision)
{
    struct Row
    {
        const char *name;
        QStringList locks;
    };
    const Row rows[] = {{"no locks lost", {}}, {"two locks lost", {QStringLiteral("^XYZ(1)"), QStringLiteral("^XYZ(2)")}}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        testkit::SignonUser u;
        u.accessCode = QStringLiteral("ROAMER");
        u.verifyCode = QStringLiteral("ROAM1234");
        u.divisions = {QStringLiteral("5^Main^500"), QStringLiteral("6^Annex^501")};
        module->addUser(u);
        // The module will report these locks as lost when the session is resumed.
        module->setLockResult(row.locks);
        giveCodes(QStringLiteral("ROAMER"), QStringLiteral("ROAM1234"));
        prompts.onForm(QStringLiteral("frmSelectDivision"), [](QDialog &d) {
            auto *list = d.findChild<QListWidget *>(QStringLiteral("lstDivision"));
            list->setCurrentRow(0);
            d.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        });
        ASSERT_EQ(connectCode(), 0);
        const int session = broker->SessionID;

        server->closeAllConnections();
        // The call below must meet a closed connection, so the test waits until the server has
        // none open.
        ASSERT_TRUE(testkit::waitFor([&] { return server->openConnections() == 0; }));
        prompts.answer(ui::IDYES, QStringLiteral("Do you wish to reconnect"));
        if (!row.locks.isEmpty())
            prompts.answer(ui::IDOK, QStringLiteral("could not be re-asserted"));
        // Leaves the AUTH of the reconnection as the one lastAuth can find.
        server->clearLog();
        // The call notices the lost connection, reconnects after the Yes and then completes as if
        // nothing had happened.
        EXPECT_NO_THROW(broker->CallRPCStr(QStringLiteral("XANNBRPC DIVGET"), {}));

        EXPECT_EQ(broker->SessionID, session);
        std::vector<testkit::LoggedRequest> log;
        const testkit::BrokerRequest *auth = lastAuth(log);
        ASSERT_NE(auth, nullptr);
        EXPECT_EQ(auth->uid(), QString::number(session)); // the lost session is named
        EXPECT_EQ(module->lockResCount(), 1);
        EXPECT_EQ(formsShown(), QStringList{QStringLiteral("frmSelectDivision")}); // only the first time
        QString warning;
        for (const auto &s : prompts.shown()) {
            if (s.text.contains(QLatin1String("could not be re-asserted")))
                warning = s.text;
        }
        if (row.locks.isEmpty()) {
            EXPECT_TRUE(warning.isEmpty());
        } else {
            EXPECT_EQ(warning, QStringLiteral("The following locks could not be re-asserted:\r\n\r\n^XYZ(1)\r\n^XYZ(2)"));
        }
    }
}

TEST_F(SignOnTest, SavedCredentialsAreKeptEncipheredInAnOwnerOnlyFile)
{
    // Saving depends on this setting; the test after this one shows that nothing is stored without
    // it.
    WriteSetting(ssSettings, QStringLiteral("CredentialPassPhrase"), QStringLiteral("{6D1C3E2A-90B4-4F7A-9E21-3C5B7A8D0F11}"));
    // In this mode the codes typed into the form are saved for the next connection.
    setMode(1);
    prompts.onForm(QStringLiteral("frmSignon"), [](QDialog &d) {
        d.findChild<TzvPasswordEdit *>(QStringLiteral("edtUsername"))->setText(kAccess);
        d.findChild<TzvPasswordEdit *>(QStringLiteral("edtPassword"))->setText(kVerify);
        d.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    ASSERT_EQ(connectCode(), 0);
    const QString key = broker->ServerKey();
    const QString stored = ReadSetting(ssPasswords, key);
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(kVerify));
    // Both codes are kept as one text, joined by a semicolon as in the access edit.
    EXPECT_EQ(LoadCredentials(*broker), kAccess + QLatin1Char(';') + kVerify);
    QFile file(passwordStore().fileName());
    ASSERT_TRUE(file.exists());
    // Group and others may neither read nor write; the owner's bits are not looked at.
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    QFile::Permissions all = file.permissions();
    file.open(QIODevice::ReadOnly);
    EXPECT_FALSE(file.readAll().contains(kVerify.toLatin1())) << int(all);
    broker->DisconnectBroker();

    // The next connection signs on from the saved codes without asking.
    ASSERT_EQ(connectCode(), 0);
    // Still the one form from the first connection, as formsShown covers the whole test.
    EXPECT_EQ(formsShown(), QStringList{QStringLiteral("frmSignon")});

    // Another pass phrase cannot read them, and they count as absent.
    WriteSetting(ssSettings, QStringLiteral("CredentialPassPhrase"), QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
    EXPECT_NE(LoadCredentials(*broker), kAccess + QLatin1Char(';') + kVerify);

    // An entry that is not whole hexadecimal bytes is not read at all.
    const QString phrase = QStringLiteral("{6D1C3E2A-90B4-4F7A-9E21-3C5B7A8D0F11}");
    // Works on the text and phrase directly, and first proves that the unbroken entry can be read.
    EXPECT_EQ(DecodeCredentials(stored, phrase), kAccess + QLatin1Char(';') + kVerify);
    // One character short, a trailing blank, two letters that are not hexadecimal in place of the
    // second byte, and an empty entry.
    for (const QString &broken : {stored.left(stored.size() - 1), stored + QStringLiteral(" "),
                                  stored.left(2) + QStringLiteral("zz") + stored.mid(4), QString()}) {
        SCOPED_TRACE(broken.toStdString());
        EXPECT_EQ(DecodeCredentials(broken, phrase), QString());
    }
    EXPECT_EQ(DecodeCredentials(stored, QString()), QString());
}

TEST_F(SignOnTest, WithoutAPassPhraseNothingIsSaved)
{
    // The same mode as in the test before, so the missing pass phrase is the reason nothing is
    // stored.
    setMode(1);
    giveCodes(QString(), QString());
    prompts.onForm(QStringLiteral("frmSignon"), [](QDialog &d) {
        d.findChild<TzvPasswordEdit *>(QStringLiteral("edtUsername"))->setText(kAccess + QStringLiteral(";") + kVerify);
        d.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    ASSERT_EQ(connectCode(), 0);
    EXPECT_TRUE(ReadSetting(ssPasswords, broker->ServerKey()).isEmpty());
}

TEST_F(SignOnTest, TheServersTextIsPlainAndTheCodesStayOutOfTheTitle)
{
    module->setSignonText({QStringLiteral("<b>Authorized use only</b>"), QStringLiteral("  second line  ")});
    // The wrong code is refused before the form opens, so the form can be checked for what it
    // still holds of it.
    giveCodes(kAccess, QStringLiteral("WRONG"));
    prompts.answer(ui::IDOK, QStringLiteral("Not a valid"));
    prompts.onForm(QStringLiteral("frmSignon"), [](QDialog &d) {
        auto *message = d.findChild<QLabel *>(QStringLiteral("pnlMessage"));
        EXPECT_EQ(message->textFormat(), Qt::PlainText);
        EXPECT_EQ(message->text(), QStringLiteral("<b>Authorized use only</b>\nsecond line")); // centred lines trimmed
        EXPECT_FALSE(d.windowTitle().contains(kAccess));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Logon"));
        // Codes the server refused are not offered again.
        EXPECT_TRUE(d.findChild<TzvPasswordEdit *>(QStringLiteral("edtUsername"))->text().isEmpty());
        EXPECT_EQ(d.findChild<TzvPasswordEdit *>(QStringLiteral("edtPassword"))->echoMode(), QLineEdit::Password);
        d.reject();
    });
    EXPECT_EQ(connectCode(), int(XWB_BadSignOn));
}

TEST_F(SignOnTest, CheckingChangeVerifyCodeAsksForANewCode)
{
    prompts.onForm(QStringLiteral("frmSignon"), [](QDialog &d) {
        // Asks whether the box would be visible within the dialog, without depending on the dialog
        // itself being on screen.
        EXPECT_TRUE(d.findChild<QCheckBox *>(QStringLiteral("chkChangeVerify"))->isVisibleTo(&d));
        d.findChild<TzvPasswordEdit *>(QStringLiteral("edtUsername"))->setText(kAccess);
        d.findChild<TzvPasswordEdit *>(QStringLiteral("edtPassword"))->setText(kVerify);
        d.findChild<QCheckBox *>(QStringLiteral("chkChangeVerify"))->setChecked(true);
        d.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    // Giving up the new code gives up the sign-on too, though the codes typed were right, and the
    // old verify code stays in force.
    prompts.onForm(QStringLiteral("frmChangePassword"), [](QDialog &d) { d.reject(); });
    EXPECT_EQ(connectCode(), int(XWB_BadSignOn));
    EXPECT_EQ(module->user(kAccess).verifyCode, kVerify);
}

TEST_F(SignOnTest, TheSignOnDialogRendersOffscreen)
{
    module->setSignonText({QStringLiteral("Loopback test server"), QStringLiteral("Authorized use only.")});
    giveCodes(kAccess, QStringLiteral("WRONG"));
    prompts.answer(ui::IDOK, QStringLiteral("Not a valid"));
    prompts.onForm(QStringLiteral("frmSignon"), [](QDialog &d) {
        d.findChild<TzvPasswordEdit *>(QStringLiteral("edtUsername"))->setText(QStringLiteral("X"));
        const QImage image = d.grab().toImage();
        EXPECT_FALSE(image.isNull());
        EXPECT_GE(image.width(), 250);
        // With this variable set, the picture is also saved to the path it holds, for looking at
        // by eye.
        const QString target = qEnvironmentVariable("ZV_SIGNON_GRAB");
        if (!target.isEmpty())
            image.save(target);
        d.reject();
    });
    EXPECT_EQ(connectCode(), int(XWB_BadSignOn));
}

TEST_F(SignOnTest, ACipherTableTheSettingsNameButCannotBeUsedStopsSignOn)
{
    const QDir folder = QFileInfo(BrokerSettingsFile()).dir();
    const QString nineteen = folder.filePath(QStringLiteral("nineteen.txt"));
    {
        // The block closes the file, so its lines are on disk before the broker reads them.
        QFile f(nineteen);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One line fewer than the 20 a table must have.
        for (const QString &line : cipher::defaultTable().mid(0, 19))
            f.write(line.toLatin1() + "\n");
    }
    // A relative name in the setting is looked up next to the settings file, so the error names
    // the full path and not the text as written.
    struct Row
    {
        const char *name;
        QString setting; // as written in zvBroker.ini
        QString file;    // as the error names it
        QString reason;
    } rows[] = {
        {"missing file", folder.filePath(QStringLiteral("gone.txt")), folder.filePath(QStringLiteral("gone.txt")),
         QStringLiteral("No such file or directory")},
        {"nineteen lines, named relative to the settings file", QStringLiteral("nineteen.txt"), nineteen,
         QStringLiteral("19 lines instead of 20")},
    };
    giveCodes();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        WriteSetting(ssSettings, QStringLiteral("CipherTable"), row.setting);
        server->clearLog();
        try {
            // Called directly and not through connectCode, because the error's text matters here
            // as well as its code.
            broker->ConnectBroker();
            ADD_FAILURE() << "signed on with a table that cannot be used";
        } catch (const EBrokerError &e) {
            EXPECT_EQ(e.Code, XWB_BadSignOn);
            EXPECT_EQ(e.Action, QStringLiteral("Authentication"));
            EXPECT_EQ(e.Error, QStringLiteral("The cipher table ") + row.file + QStringLiteral(" (named by Settings\\CipherTable in ")
                                   + BrokerSettingsFile() + QStringLiteral(") cannot be used: ") + row.reason
                                   + QStringLiteral(". Correct the file or the setting that names it."));
        }
        EXPECT_FALSE(broker->Connected());
        // No codes went out scrambled with some other table.
        std::vector<testkit::LoggedRequest> log;
        EXPECT_EQ(lastAuth(log), nullptr);
    }

    // The file corrected, it is taken at the next sign-on, and signs on.
    QStringList installed = cipher::defaultTable();
    // Moves the first three lines to the end: still 20 valid lines, but another table than the
    // default, so the comparison below shows that the file was really loaded.
    std::rotate(installed.begin(), installed.begin() + 3, installed.end());
    {
        QFile f(nineteen);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QString &line : installed)
            f.write(line.toLatin1() + "\n");
    }
    WriteSetting(ssSettings, QStringLiteral("CipherTable"), QStringLiteral("nineteen.txt"));
    EXPECT_EQ(connectCode(), 0);
    EXPECT_EQ(cipher::table(), installed);
    broker->DisconnectBroker();

    DeleteSetting(ssSettings, QStringLiteral("CipherTable"));
    // The table belongs to the cipher code and not to the fixture, so the file chosen here must be
    // dropped or later tests could go on using it.
    cipher::setTableFile(QString());
    QFile::remove(nineteen);
}

namespace zv {
namespace {

TEST(TfrmSignon, EveryLabelAndButtonHasAMnemonic)
{
    TzvRPCBroker broker;
    TfrmSignon form(broker, false);
    EXPECT_EQ(form.lblUsername->text(), QStringLiteral("&Access Code:"));
    // Alt with the marked letter moves the focus to the label's buddy, so both the & and the buddy
    // are needed.
    EXPECT_EQ(form.lblUsername->buddy(), form.edtUsername);
    EXPECT_EQ(form.lblPassword->text(), QStringLiteral("&Verify Code:"));
    EXPECT_EQ(form.lblPassword->buddy(), form.edtPassword);
    // The letter is h, because Alt+C belongs to Cancel.
    EXPECT_EQ(form.chkChangeVerify->text(), QStringLiteral("C&hange verify code"));
    EXPECT_EQ(form.btnOk->text(), QStringLiteral("&OK"));
    EXPECT_EQ(form.btnCancel->text(), QStringLiteral("&Cancel"));

    form.show();
    form.activateWindow();
    // Focus and shortcuts need an active window, so a window that does not become active ends the
    // test here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // V comes before A, so the A key has to bring the focus back and cannot pass just because the
    // access edit had it from the start.
    QTest::keyClick(&form, Qt::Key_V, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), form.edtPassword);
    QTest::keyClick(&form, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), form.edtUsername);
    form.reject();
}

} // namespace
} // namespace zv
