/*
 * Runs the verify code change against a scripted server, from the dialog's fields through the
 * enciphered XANNBRPC CVC call to the caller's in/out code. Form handlers and message answers are
 * queued first, because ChangeVerifyCode returns only when its dialog has closed; the handlers
 * then act as the user inside that call. The CVC handler records what arrived, so the tests can
 * compare typed, sent and returned codes. The last test needs neither server nor form and checks
 * how a reply is split into outcome and message.
 */
#include "broker/signon/TfrmChangePassword.h"

#include "SignonFixture.h"
#include "broker/EBrokerError.h"
#include "common/widgets/TzvPasswordEdit.h"
#include "common/cipher/zvHash.h"
#include "platform/ui/MessageFlags.h"

#include <QLabel>
#include <QMutex>
#include <QTest>

using namespace zv;

namespace {

class ChangePasswordTest : public signontest::BrokerFormTest
{
protected:
    void SetUp() override
    {
        // The base set-up must come first, since the handlers below are attached to the server
        // member that this class inherits.
        BrokerFormTest::SetUp();
        // The server keeps the codes it was sent, deciphered, and answers from the script.
        server->setHandler(QStringLiteral("XANNBRPC CVC"), [this](const testkit::RpcContext &call) {
            // The handler writes the received codes under the mutex, and a test body takes the
            // same mutex before it reads them.
            QMutexLocker lock(&mutex);
            receivedOld = Decrypt(call.request.paramText(1));
            receivedNew = Decrypt(call.request.paramText(2));
            // The parameter is also kept as it arrived, so a test can show that it differs from
            // the plain code.
            sentOld = call.request.paramText(1);
            return testkit::RpcReply::text(cvcReply);
        });
        // Parameter 1 is echoed in the text, which lets the help test see which dialog number the
        // form asked for.
        server->setHandler(QStringLiteral("XANNBRPC DIALOG"), [](const testkit::RpcContext &call) {
            return testkit::RpcReply::text(QStringLiteral("Codes are 8 to 20 characters. (dialog ") + call.request.paramText(1) + u')');
        });
    }

    // The cast is unchecked, so pass only a dialog handed to a handler queued for
    // frmChangePassword.
    static TfrmChangePassword &form(QDialog &d) { return static_cast<TfrmChangePassword &>(d); }

    // The click is handled before this returns, so a caller can check at once whether the form
    // closed or stayed open with cleared fields.
    static void enter(TfrmChangePassword &f, const QString &newCode, const QString &confirm)
    {
        f.edtNewPassword->setText(newCode);
        f.edtConfirmPassword->setText(confirm);
        f.cmdOK->click();
    }

    // No code the user typed or the caller knew reaches a title, a label or a message.
    void expectNoCodeShown(const QStringList &codes)
    {
        // Titles and messages are searched ignoring case, so a code that was upper-cased on its
        // way is found as well.
        for (const testkit::ScriptedPrompts::Shown &s : prompts.shown()) {
            for (const QString &code : codes) {
                EXPECT_FALSE(s.text.contains(code, Qt::CaseInsensitive)) << s.text.toStdString();
                EXPECT_FALSE(s.caption.contains(code, Qt::CaseInsensitive)) << s.caption.toStdString();
            }
        }
        // The logged request parameters are searched too: a code sent without enciphering would
        // fail here even if no message showed it.
        for (const testkit::LoggedRequest &r : server->requests()) {
            for (const auto &p : r.request.params) {
                for (const QString &code : codes)
                    EXPECT_FALSE(p.literal().contains(code, Qt::CaseInsensitive));
            }
        }
    }

    QMutex mutex;
    // The part before the caret decides the outcome and the rest is the message; a test that wants
    // a refusal sets this before it starts the change.
    QString cvcReply = QStringLiteral("0^Your verify code has been changed");
    QString receivedOld, receivedNew, sentOld;
    testkit::ScriptedPrompts prompts;
};

} // namespace

TEST_F(ChangePasswordTest, AcceptedChangeReplacesTheCallersCode)
{
    prompts.answer(ui::IDOK, QStringLiteral("Your verify code has been changed"));
    prompts.onForm(QStringLiteral("frmChangePassword"), [](QDialog &d) {
        TfrmChangePassword &f = form(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Change Verify Code"));
        EXPECT_EQ(f.lblInfo->text(), QStringLiteral("VERIFY CODE must be changed before continued use."));
        // The known code stays masked, greyed and in its own case.
        EXPECT_FALSE(f.edtOldPassword->isEnabled());
        EXPECT_EQ(f.edtOldPassword->text(), QStringLiteral("old.Code1"));
        for (TzvPasswordEdit *e : {f.edtOldPassword, f.edtNewPassword, f.edtConfirmPassword})
            EXPECT_EQ(e->echoMode(), QLineEdit::Password);
        // Typed codes go upper case for a server that ignores case.
        QTest::keyClicks(f.edtNewPassword, QStringLiteral("new.code2"));
        EXPECT_EQ(f.edtNewPassword->text(), QStringLiteral("NEW.CODE2"));
        // With only the new code typed, OK is not yet the default button. It becomes so once the
        // confirmation agrees, here after "NEW.code2" has been upper-cased to NEW.CODE2.
        EXPECT_FALSE(f.cmdOK->isDefault());
        QTest::keyClicks(f.edtConfirmPassword, QStringLiteral("NEW.code2"));
        EXPECT_TRUE(f.cmdOK->isDefault());
        f.cmdOK->click();
        EXPECT_FALSE(f.isVisible());
    });
    QString verify = QStringLiteral("old.Code1");
    // The third argument goes both ways: it brings in the known code and on success holds the new
    // one as the field had it, NEW.CODE2 and not the typed new.code2.
    EXPECT_TRUE(ChangeVerifyCode(QStringLiteral("VERIFY CODE must be changed before continued use."), verify, *broker));
    EXPECT_EQ(verify, QStringLiteral("NEW.CODE2"));
    {
        QMutexLocker lock(&mutex);
        EXPECT_EQ(receivedOld, QStringLiteral("old.Code1"));
        EXPECT_EQ(receivedNew, QStringLiteral("NEW.CODE2"));
        EXPECT_NE(sentOld, QStringLiteral("old.Code1")); // enciphered on the wire
    }
    // A count of zero means that the call state saved for the change was taken back, so an outer
    // call finds the broker as it left it.
    EXPECT_EQ(broker->SavedStateCount(), 0);
    expectNoCodeShown({QStringLiteral("old.Code1"), QStringLiteral("NEW.CODE2")});
}

TEST_F(ChangePasswordTest, RefusedChangeClearsTheNewCodesAndStaysOpen)
{
    // A code other than 0 before the caret is a refusal, and the text after it is what the user
    // gets to read.
    cvcReply = QStringLiteral("2^Verify code must be 8-20 characters");
    prompts.answer(ui::IDOK, QStringLiteral("Verify code must be 8-20 characters"));
    prompts.onForm(QStringLiteral("frmChangePassword"), [](QDialog &d) {
        TfrmChangePassword &f = form(d);
        // No known code was passed in, so the old field is open and the user has to type the
        // current code as well.
        EXPECT_TRUE(f.edtOldPassword->isEnabled());
        f.edtOldPassword->setText(QStringLiteral("OLDCODE1"));
        enter(f, QStringLiteral("SHORT"), QStringLiteral("SHORT"));
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(f.edtOldPassword->text().isEmpty());
        EXPECT_TRUE(f.edtNewPassword->text().isEmpty());
        EXPECT_TRUE(f.edtConfirmPassword->text().isEmpty());
        // Qt reports no focus widget when no window of the application is active, as can happen in
        // an unattended run, so null is accepted; otherwise focus must be back in the new code.
        EXPECT_EQ(QApplication::focusWidget() == nullptr || QApplication::focusWidget() == f.edtNewPassword, true);
        // A refusal leaves the dialog open, so without this click ChangeVerifyCode would not
        // return.
        click(f, "cmdCancel");
    });
    QString verify;
    EXPECT_FALSE(ChangeVerifyCode(QStringLiteral("Change it"), verify, *broker));
    EXPECT_TRUE(verify.isEmpty());
    // One call means that the refusal was not followed by a second attempt.
    EXPECT_EQ(callsOf(QStringLiteral("XANNBRPC CVC")), 1);
    const QList<testkit::ScriptedPrompts::Shown> shown = prompts.shown();
    ASSERT_FALSE(shown.isEmpty());
    // The mask drops the button bits, so the check is on the icon alone. The refusal is the last
    // thing shown, after the form itself.
    EXPECT_EQ(shown.last().flags & ui::MB_ICONMASK, unsigned(ui::MB_ICONERROR));
    expectNoCodeShown({QStringLiteral("OLDCODE1"), QStringLiteral("SHORT")});
}

TEST_F(ChangePasswordTest, SameOrUnconfirmedCodesNeverReachTheServer)
{
    // The known code is OLD.CODE in each row. The second row types old.code, which counts as the
    // same while case is ignored; the last row confirms NEW.code with NEW.CODE, which fails only
    // because case counts there.
    struct Row
    {
        const char *name;
        bool caseSensitive;
        QString newCode, confirm, error;
    } rows[] = {
        {"same code", false, "OLD.CODE", "OLD.CODE", "The new code is the same as the current one."},
        {"same code ignoring case", false, "old.code", "old.code", "The new code is the same as the current one."},
        {"confirmation differs", false, "NEW1", "NEW2", "The confirmation code does not match."},
        {"case counts when case-sensitive", true, "NEW.code", "NEW.CODE", "The confirmation code does not match."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // This is set before the form opens, so that the whole dialog runs under the row's case
        // rule.
        broker->CaseSensitive = row.caseSensitive;
        prompts.answer(ui::IDOK, row.error);
        prompts.onForm(QStringLiteral("frmChangePassword"), [&](QDialog &d) {
            TfrmChangePassword &f = form(d);
            enter(f, row.newCode, row.confirm);
            EXPECT_TRUE(f.isVisible());
            EXPECT_TRUE(f.edtNewPassword->text().isEmpty());
            click(f, "cmdCancel");
        });
        QString verify = QStringLiteral("OLD.CODE");
        EXPECT_FALSE(ChangeVerifyCode(QString(), verify, *broker));
        // A rejected entry followed by Cancel must leave the caller's code untouched.
        EXPECT_EQ(verify, QStringLiteral("OLD.CODE"));
        // An answer left over would mean that the row's error message was not shown.
        EXPECT_TRUE(prompts.unused().isEmpty());
    }
    // The count covers the four rows together: these checks are made in the dialog, before a
    // request goes out.
    EXPECT_EQ(callsOf(QStringLiteral("XANNBRPC CVC")), 0);
    EXPECT_TRUE(TfrmChangePassword::SameCode(QStringLiteral("abc"), QStringLiteral("ABC"), false));
    EXPECT_FALSE(TfrmChangePassword::SameCode(QStringLiteral("abc"), QStringLiteral("ABC"), true));
}

TEST_F(ChangePasswordTest, HelpFetchesTheServerTextOnce)
{
    // The first answer expects the built-in text, a blank line, the server's text and the caption.
    // The second needs just the tail, which proves that the server's part is still there on the
    // second click.
    prompts.answer(ui::IDOK, QStringLiteral("Enter your current verify code first.\r\nEnter a new verify code and then confirm it.\r\n\r\nCodes are 8 to 20 characters. (dialog 500)"), QStringLiteral("Change Verify Code"));
    prompts.answer(ui::IDOK, QStringLiteral("(dialog 500)"));
    prompts.onForm(QStringLiteral("frmChangePassword"), [](QDialog &d) {
        click(d, "cmdHelp");
        click(d, "cmdHelp");
        click(d, "cmdCancel");
    });
    QString verify;
    EXPECT_FALSE(ChangeVerifyCode(QString(), verify, *broker));
    // Two clicks on Help but one request: the form keeps the fetched text for as long as it is
    // open.
    EXPECT_EQ(callsOf(QStringLiteral("XANNBRPC DIALOG")), 1);
    EXPECT_TRUE(prompts.unused().isEmpty());
}

TEST_F(ChangePasswordTest, ServerErrorReachesTheCallerAndRestoresTheCallState)
{
    // Without a handler the request fails on the server, which is a different path from a refusal
    // sent as a normal reply.
    server->removeHandler(QStringLiteral("XANNBRPC CVC"));
    // The name stands for a call that was being prepared when the change began; it must be back
    // afterwards even though an exception passes through.
    broker->RemoteProcedure = QStringLiteral("INTERRUPTED CALL");
    prompts.onForm(QStringLiteral("frmChangePassword"), [](QDialog &d) {
        TfrmChangePassword &f = form(d);
        enter(f, QStringLiteral("NEWCODE1"), QStringLiteral("NEWCODE1"));
        // Unlike a refusal, a failed call closes the form, and the error then leaves
        // ChangeVerifyCode as an exception.
        EXPECT_FALSE(f.isVisible());
    });
    QString verify = QStringLiteral("OLDCODE1");
    EXPECT_THROW(ChangeVerifyCode(QString(), verify, *broker), EBrokerError);
    EXPECT_EQ(verify, QStringLiteral("OLDCODE1"));
    EXPECT_EQ(broker->SavedStateCount(), 0);
    EXPECT_EQ(broker->RemoteProcedure, QStringLiteral("INTERRUPTED CALL"));
}

TEST(VerifyCodeChangeReply, CodeZeroIsAChangeAndARefusalAlwaysSaysSomething)
{
    // Only the exact text 0 before the first caret means changed, so "00^odd" is a refusal
    // although its number is zero. Later carets belong to the message: "0^a^b" gives "a^b". A
    // refusal with an empty or blank message gets the stock sentence, while an accepted change may
    // have an empty one.
    struct Row
    {
        const char *reply;
        bool changed;
        const char *message;
    } rows[] = {
        {"0^Your verify code has been changed", true, "Your verify code has been changed"},
        {"0", true, ""},
        {"1^Code used before", false, "Code used before"},
        {"1", false, "The server did not change the verify code."},
        {"1^  ", false, "The server did not change the verify code."},
        {"", false, "The server did not change the verify code."},
        {"00^odd", false, "odd"},
        {"0^a^b", true, "a^b"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.reply);
        const VerifyCodeChangeReply r = ParseVerifyCodeChangeReply(QString::fromLatin1(row.reply));
        EXPECT_EQ(r.changed, row.changed);
        EXPECT_EQ(r.message, QString::fromLatin1(row.message));
    }
}
