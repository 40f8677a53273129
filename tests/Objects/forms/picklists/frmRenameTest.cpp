/*
 * Runs the rename dialog and the provider picker modally against a scripted session and checks
 * what they send, show and return. Each test first registers server replies, then queues box
 * answers and form scripts in prompts, and only then calls ui::runModal, which opens the form and
 * plays its script. The scripts therefore run inside runModal, and a lookup form opened by a click
 * or key nests inside the outer script. A script must leave its dialog closed, by OK or Cancel,
 * for runModal to return. RenameItem and AddManager are one and the same fixture class under two
 * suite names.
 */
#include "../FormsFixture.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/forms/picklists/frmAddProvider.h"
#include "testkit/UserInput.h"
#include "testkit/host/LentSignOn.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "Objects/shared/forms/picklists/frmRename.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace zv;
using modShared::frmAddProvider;
using modShared::frmRename;
using testkit::FakeReply;

using RenameItem = FormsFixture;
using AddManager = FormsFixture;

namespace {

// Must run before runModal, because the replies are keyed by these values: 77 is the argument of
// GETLNAME, while 12, 3 and the name are joined with "^" for SETNAME. With the name left as it is,
// the call sends "12^3^Diet".
void setUp(frmRename &form)
{
    form.m_sTableIen = QStringLiteral("77");
    form.m_sItemIen = QStringLiteral("3");
    form.m_sCat = QStringLiteral("12");
    form.txtName->setText(QStringLiteral("Diet"));
}

} // namespace

TEST_F(RenameItem, ShowsTheTopicAndSendsTheNewName)
{
    replyText("TAVEDTPR GETLNAME", QStringLiteral("77"), QStringLiteral("<b>DIET - LOW SALT</b>"));
    // Matches only if the typed name comes out exactly as "Diet low salt", so this reply also
    // checks the key filter below.
    replyText("TAVEDTPR SETNAME", QStringLiteral("12^3^Diet low salt"), QStringLiteral("1"));
    frmRename form;
    setUp(form);
    prompts.onForm(QStringLiteral("frmRename"), [&](QDialog &dialog) {
        EXPECT_EQ(form.lblItem->text(), QStringLiteral("<b>DIET - LOW SALT</b>"));
        // The topic name comes from the server and may hold angle brackets; as plain text the
        // "<b>" is shown as characters and not taken as markup.
        EXPECT_EQ(form.lblItem->textFormat(), Qt::PlainText);
        form.txtName->selectAll();
        // The "^" is refused as it is typed, since it separates the fields of the argument. The
        // text grows as "Diet ", "Diet low", "Diet low salt~", and Backspace leaves "Diet low
        // salt".
        QTest::keyClicks(form.txtName, QStringLiteral("Diet ^low"));
        QKeyEvent accented(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("\u00e9"));
        QApplication::sendEvent(form.txtName, &accented); // above "~": refused
        QTest::keyClicks(form.txtName, QStringLiteral(" salt~"));
        QTest::keyClick(form.txtName, Qt::Key_Backspace); // drops the "~"
        click(dialog, "cmdOK");
    });
    EXPECT_EQ(ui::runModal(form), QDialog::Accepted);
    EXPECT_EQ(form.m_sItemIen, QStringLiteral("3")); // still readable
}

TEST_F(RenameItem, PastedTextLosesWhatTheNameCannotCarry)
{
    frmRename form;
    form.txtName->clear();
    // Pasting bypasses the key-by-key check, so the text is cleaned as a whole: "^" and the tab
    // each turn into a blank, and the CR LF pair gives one blank, not two.
    QApplication::clipboard()->setText(QStringLiteral("A^B\r\nC\tD"));
    form.txtName->paste();
    EXPECT_EQ(form.txtName->text(), QStringLiteral("A B C D"));
}

TEST_F(RenameItem, ARefusedOrFailedRenameKeepsTheDialogOpen)
{
    // An error-like answer to the heading lookup raises no box and does not stop the dialog; only
    // the two SETNAME problems have answers queued.
    replyText("TAVEDTPR GETLNAME", QStringLiteral("77"), QStringLiteral("-1^Unknown topic"));
    replyText("TAVEDTPR SETNAME", QStringLiteral("12^3^Diet"), QStringLiteral("-1^Name in use"));
    // A refusal by the server shows the text after "-1^" under "Error"; a call that fails outright
    // shows its message under "System Error".
    prompts.answer(ui::IDOK, QStringLiteral("Name in use"), QStringLiteral("Error"));
    prompts.answer(ui::IDOK, QStringLiteral("link down"), QStringLiteral("System Error"));
    frmRename form;
    setUp(form);
    prompts.onForm(QStringLiteral("frmRename"), [&](QDialog &dialog) {
        EXPECT_EQ(form.lblItem->text(), QStringLiteral("-1^Unknown topic")); // shown unchanged
        click(dialog, "cmdOK");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(form.txtName->text(), QStringLiteral("Diet"));
        // Swaps the reply for the same argument while the dialog is open, so the second OK meets a
        // failed call instead of a refusal.
        session().reply(QStringLiteral("TAVEDTPR SETNAME"), com::Variant(QStringLiteral("12^3^Diet")),
                        FakeReply::failure(QStringLiteral("link down")));
        click(dialog, "cmdOK");
        EXPECT_TRUE(dialog.isVisible());
        click(dialog, "cmdCancel");
    });
    EXPECT_EQ(ui::runModal(form), QDialog::Rejected);
    // One call for each click of OK: a refusal does not block a second try, and a failure is not
    // repeated by itself.
    EXPECT_EQ(session().callsOf(QStringLiteral("TAVEDTPR SETNAME")).size(), 2);
}

// A rename whose reply is lost: the list's items read again tell whether the one field sent,
// the name, is on the item as sent. Run, it is on file and the dialog closes; never run, the
// item keeps its old name, so the rename is not on file and the dialog stays for another OK.
TEST_F(RenameItem, ALostRenameIsOnFileOnlyWhenTheItemHoldsTheNameSent)
{
    const struct
    {
        const char *name;
        bool run;
        const char *told;
        bool stays;
    } rows[] = {
        {"run, its reply lost", true, "The server did not answer, but the name Diet low salt is on file.", false},
        {"never run", false, "the name Diet low salt is not on file", true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The calls of the previous row must go, or the check on the arguments at the end of the
        // loop would see two renames.
        session().clearCalls();
        // Stands for the name stored on the server. Only the SETNAME handler changes it, so a call
        // that never runs leaves "Diet" for GETITEMS to report.
        QString held = QStringLiteral("Diet");
        replyText("TAVEDTPR GETLNAME", QStringLiteral("77"), QStringLiteral("DIET - LOW SALT"));
        serve("TAVEDTPR SETNAME", [&](const testkit::FakeCall &call) {
            // Takes everything from the third field on: "12^3^Diet low salt" gives "Diet low
            // salt".
            held = call.params.toString().section(QLatin1Char('^'), 2);
            return FakeReply::text(QStringLiteral("1"));
        });
        serve("TAVEDTPR GETITEMS", [&](const testkit::FakeCall &) {
            // The item's number is in the sixth field, here 3 to match m_sItemIen. Another item
            // comes first, so taking the first row instead of matching the number would find the
            // wrong name.
            return FakeReply::list({QStringLiteral("1^Other^^^^4"), QStringLiteral("2^") + held + QStringLiteral("^^^^3")});
        });
        if (row.run)
            session().loseReplies(QStringLiteral("TAVEDTPR SETNAME"));
        else
            session().neverRun(QStringLiteral("TAVEDTPR SETNAME"));
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told), modShared::LostReplyTitle());
        frmRename form;
        setUp(form);
        bool stayed = false;
        prompts.onForm(QStringLiteral("frmRename"), [&](QDialog &dialog) {
            form.txtName->setText(QStringLiteral("Diet low salt"));
            click(dialog, "cmdOK");
            // Noted here because the dialog is closed by the time runModal returns. Cancel is
            // clicked only if the dialog stayed, which is what ends the modal run in that row.
            stayed = dialog.isVisible();
            if (stayed)
                click(dialog, "cmdCancel");
        });
        ui::runModal(form);
        // An answer left over means that an expected box never appeared.
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        EXPECT_EQ(stayed, row.stays);
        // A list of exactly one entry: looking for the name does not send the rename a second
        // time.
        EXPECT_EQ(argumentsOf("TAVEDTPR SETNAME"), QStringList{"12^3^Diet low salt"});
    }
}

// A rename whose reply goes with the connection cannot be looked for: the dialog keeps the
// name, its box offering the sign-on. Signed on from it, the name is looked for at once; left
// signed off, the next OK says so again and sends nothing, and once connected it looks first.
TEST_F(RenameItem, ARenameLostWithTheConnectionKeepsTheNameAndIsLookedForBeforeItIsSentAgain)
{
    session().setConnectionGoesWithLostReply(true);
    for (const bool signOn : {false, true}) {
        SCOPED_TRACE(signOn ? "signed on from the box" : "left signed off");
        const testkit::LentSignOn lent(session());
        // Each pass has to start connected, since the lost reply of the pass before took the
        // connection with it.
        session().setConnectionState(1);
        session().clearCalls();
        QString held = QStringLiteral("Diet");
        replyText("TAVEDTPR GETLNAME", QStringLiteral("77"), QStringLiteral("DIET - LOW SALT"));
        serve("TAVEDTPR SETNAME", [&](const testkit::FakeCall &call) {
            held = call.params.toString().section(QLatin1Char('^'), 2);
            return FakeReply::text(QStringLiteral("1"));
        });
        serve("TAVEDTPR GETITEMS", [&](const testkit::FakeCall &) {
            return FakeReply::list({QStringLiteral("1^Other^^^^4"), QStringLiteral("2^") + held + QStringLiteral("^^^^3")});
        });
        session().loseReplies(QStringLiteral("TAVEDTPR SETNAME"));
        const QString untold = QStringLiteral("it cannot be told now whether the name Diet low salt was stored. The form stays open");
        // Boxes per pass: signing on takes one Retry and then the on-file message; staying off
        // takes two Cancels, one for each OK clicked without a connection, and then the same
        // message.
        prompts.answer(signOn ? ui::IDRETRY : ui::IDCANCEL, untold, modShared::LostReplyTitle());
        if (!signOn)
            prompts.answer(ui::IDCANCEL, untold, modShared::LostReplyTitle());
        prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but the name Diet low salt is on file."));
        frmRename form;
        setUp(form);
        prompts.onForm(QStringLiteral("frmRename"), [&](QDialog &dialog) {
            form.txtName->setText(QStringLiteral("Diet low salt"));
            click(dialog, "cmdOK");
            if (!signOn) {
                EXPECT_TRUE(dialog.isVisible());
                EXPECT_EQ(form.txtName->text(), QStringLiteral("Diet low salt"));
                click(dialog, "cmdOK");
                EXPECT_TRUE(dialog.isVisible());
                // The connection is back without the box's help, so the third OK can look for the
                // name; it finds it on file and closes the dialog.
                session().setConnectionState(1);
                click(dialog, "cmdOK");
            }
            EXPECT_FALSE(dialog.isVisible());
        });
        ui::runModal(form);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        // Up to three clicks of OK, yet one rename sent: the later ones say the outcome is unknown
        // or look for the name.
        EXPECT_EQ(argumentsOf("TAVEDTPR SETNAME"), QStringList{"12^3^Diet low salt"});
        EXPECT_EQ(lent.signs(), signOn ? 1 : 0);
    }
    session().setConnectionGoesWithLostReply(false);
}

TEST_F(AddManager, ChoosingAProviderClosesWithItsIen)
{
    // The typed "smi" is sent in capitals, so the reply is registered under "SMI".
    reply("TAVUTL DICLKUP", QStringLiteral("200^SMI^^^250^^I $$ACTPRV(Y)^^.01"),
          {QStringLiteral("9^^SMITH,ANN"), QStringLiteral("10^^SMITH,BOB")});
    frmAddProvider form;
    prompts.onForm(QStringLiteral("frmAddProvider"), [&](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Manager"));
        QTest::keyClicks(form.txtPrv, QStringLiteral("smi"));
        // Typing makes the lookup button the default one; otherwise Enter would press another
        // button or none.
        EXPECT_TRUE(form.cmdPrv->isDefault());
        QTest::keyClick(form.txtPrv, Qt::Key_Return); // Enter runs the lookup
    });
    prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &lookup) {
        auto *grid = child<grid::Grid>(lookup, "fgLookup");
        // Row 1 is the first provider, so row 2 is SMITH,BOB with number 10.
        grid->setRow(2);
        click(lookup, "cmdSelect");
    });
    // Nothing clicked OK on this form: choosing a provider in the lookup accepts it.
    EXPECT_EQ(ui::runModal(form), QDialog::Accepted);
    EXPECT_EQ(form.txtPrv->text(), QStringLiteral("SMITH,BOB"));
    EXPECT_EQ(form.txtPrvTag(), QStringLiteral("10"));
}

TEST_F(AddManager, TypingClearsTheChoiceAndCancelLeavesNone)
{
    // Would answer a search on the name shown in the box. It is there to be left unused, as the
    // last check of this test confirms.
    reply("TAVUTL DICLKUP", QStringLiteral("200^SMITH,BOB^^^250^^I $$ACTPRV(Y)^^.01"), {QStringLiteral("10^^SMITH,BOB")});
    frmAddProvider form;
    form.txtPrv->setText(QStringLiteral("SMITH,BOB"));
    // Set after the text, because an edit of the text can clear the tag.
    form.setTxtPrvTag(QStringLiteral("10"));
    prompts.onForm(QStringLiteral("frmAddProvider"), [&](QDialog &dialog) {
        QTest::keyClicks(form.txtPrv, QStringLiteral("X"));
        EXPECT_TRUE(form.txtPrvTag().isEmpty());
        click(dialog, "cmdCancel");
    });
    EXPECT_EQ(ui::runModal(form), QDialog::Rejected);
    EXPECT_TRUE(form.txtPrvTag().isEmpty());

    // With a provider chosen, "..." searches from scratch; a cancelled lookup changes nothing.
    form.txtPrv->setText(QStringLiteral("SMITH,BOB"));
    form.setTxtPrvTag(QStringLiteral("10"));
    prompts.onForm(QStringLiteral("frmAddProvider"), [&](QDialog &dialog) {
        click(dialog, "cmdPrv");
        EXPECT_EQ(form.txtPrvTag(), QStringLiteral("10"));
        click(dialog, "cmdOK");
    });
    prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &lookup) { click(lookup, "cmdCancel"); });
    EXPECT_EQ(ui::runModal(form), QDialog::Accepted);
    EXPECT_EQ(form.txtPrvTag(), QStringLiteral("10"));
    EXPECT_TRUE(argumentsOf("TAVUTL DICLKUP").isEmpty()); // an empty provider search asks nothing
}

TEST_F(AddManager, OkClickedWithTheMouseLooksUpTheTypedNameFirst)
{
    // Even a single match opens the lookup form, so the user can still cancel it; that is what the
    // second row relies on.
    reply("TAVUTL DICLKUP", QStringLiteral("200^SMI^^^250^^I $$ACTPRV(Y)^^.01"), {QStringLiteral("9^^SMITH,ANN")});
    struct Row
    {
        const char *name;
        const char *button; // of the lookup form
        int result;
        const char *tag;
    };
    const Row rows[] = {{"chosen", "cmdSelect", QDialog::Accepted, "9"}, {"cancelled", "cmdCancel", QDialog::Rejected, ""}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        frmAddProvider form;
        bool stayedOpen = false;
        prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &lookup) { click(lookup, row.button); });
        prompts.onForm(QStringLiteral("frmAddProvider"), [&](QDialog &dialog) {
            testkit::typeInto(form.txtPrv, QStringLiteral("smi"));
            // The name is typed but not looked up when the mouse presses OK, so the lookup has to
            // come first and its outcome decides whether the form closes.
            testkit::clickWithMouse(form.cmdOK);
            stayedOpen = dialog.isVisible();
            if (stayedOpen) {
                // After a cancelled lookup the cursor is back in the name box, ready for another
                // try. The Cancel that follows gives the Rejected result of this row.
                EXPECT_EQ(form.focusWidget(), form.txtPrv);
                click(dialog, "cmdCancel");
            }
        });
        EXPECT_EQ(ui::runModal(form), row.result);
        EXPECT_EQ(stayedOpen, row.result == QDialog::Rejected);
        EXPECT_EQ(form.txtPrvTag(), QString::fromLatin1(row.tag));
    }
}

TEST_F(AddManager, AFailedLookupKeepsTheFormOpenWithoutAChoice)
{
    // A reply starting with "-1^" is an error and not a list, so no lookup form opens and only the
    // message after the "^" is shown.
    session().reply(QStringLiteral("TAVUTL DICLKUP"), com::Variant(QStringLiteral("200^JO^^^250^^I $$ACTPRV(Y)^^.01")),
                    FakeReply::text(QStringLiteral("-1^Lookup failed")));
    prompts.answer(ui::IDOK, QStringLiteral("Lookup failed"), QStringLiteral("Error"));
    frmAddProvider form;
    prompts.onForm(QStringLiteral("frmAddProvider"), [&](QDialog &dialog) {
        QTest::keyClicks(form.txtPrv, QStringLiteral("jo"));
        click(dialog, "cmdPrv");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(form.txtPrvTag().isEmpty());
        click(dialog, "cmdCancel");
    });
    ui::runModal(form);
}
