/*
 * Drives the case data form against a fake immunization server and checks what it shows, what it
 * sends and when it stays open. A test sets the reply lines in imm.caseLines or replaces a call's
 * handler, queues answers for the boxes it expects, then runs the form modally with a script that
 * plays the user. TAVVIMM GETCASE brings the data in as separate lines, while TAVVIMM SETREG sends
 * it as ten pieces joined by "^" in another order. The later tests centre on a store whose reply
 * is lost, where the form reads the data back and compares before it sends again.
 */
#include "ImmFixture.h"

#include "../FailingStep.h"

#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/tavImmunization/frmCase.h"
#include "Objects/shared/LostReply.h"
#include "common/session/SignOnOffer.h"
#include "platform/ui/Prompts.h"
#include "testkit/Mnemonics.h"
#include "testkit/UserInput.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

using namespace zv;
using KepTavImmunization::frmCase;

// Adds to the fixture a way to script the modal form and a sample record in the layout that the
// load call returns.
class CaseDataForm : public ImmFixture
{
protected:
    // The script must be registered before runModal, because control does not come back here until
    // the form is done. Registration goes by form name, so the cast relies on the dialog named
    // "frmCase" being a frmCase. The scripts end with the form closed, either by an OK that
    // succeeds or by reject().
    void run(frmCase &form, std::function<void(frmCase &)> script)
    {
        prompts.onForm(QStringLiteral("frmCase"), [script](QDialog &dialog) { script(static_cast<frmCase &>(dialog)); });
        ui::runModal(form);
    }
    // The fifteen lines of an inactive patient.
    static QStringList inactiveCase()
    {
        // Starts as fifteen empty strings, so a position not set below reads as blank. Counted
        // from zero, 0 is the inactive date, 3 the parent, 4 and 5 the manager's name and number,
        // 6 the mother's status, 8 the place moved to, 10 the other information, 12 the forecast
        // risk and 14 the inactive reason. The date at 0 is what makes the patient inactive.
        QStringList lines(15);
        lines[0] = QStringLiteral("03/04/2023");
        lines[3] = QStringLiteral("MOTHER,MARY");
        lines[4] = QStringLiteral("MANAGER,MIKE");
        lines[5] = QStringLiteral("77");
        lines[6] = QStringLiteral("POSITIVE");
        lines[8] = QStringLiteral("ALASKA");
        lines[10] = QStringLiteral("Speaks Spanish");
        lines[12] = QStringLiteral("Both, Influ & Pneumo");
        lines[14] = QStringLiteral("Deceased");
        return lines;
    }
};

TEST_F(CaseDataForm, TheStoredCaseDataFillsTheFormAndOkStoresItAgain)
{
    // Has to be in place before the form is made, since the form takes its first values from this
    // reply.
    imm.caseLines = inactiveCase();
    frmCase form;
    run(form, [&](frmCase &f) {
        EXPECT_TRUE(f.isLoaded());
        EXPECT_TRUE(f.opt[1]->isChecked());
        EXPECT_TRUE(f.fraInactive->isEnabled());
        EXPECT_EQ(f.datInactive->value(), QStringLiteral("03/04/2023"));
        EXPECT_EQ(f.txtParent->text(), QStringLiteral("MOTHER,MARY"));
        EXPECT_EQ(f.txtPrv->text(), QStringLiteral("MANAGER,MIKE"));
        EXPECT_EQ(f.managerTag(), QStringLiteral("77"));
        EXPECT_EQ(f.cboReason->currentText(), QStringLiteral("Deceased"));
        EXPECT_EQ(f.cboInflu->currentText(), QStringLiteral("Both, Influ & Pneumo"));
        // HBsAg matches without case; the others exactly.
        EXPECT_EQ(f.cboMother->currentText(), QStringLiteral("Positive"));
        // A "^" in a free text goes; the pieces keep their places.
        f.txtOther->setText(QStringLiteral("a^b"));
        click(f, "cmdOk");
    });
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVIMM GETCASE")), QStringList{"7"});
    // The typed "a^b" arrives as "a b". Had the "^" been kept, the pieces after it would all have
    // moved one place to the right.
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVIMM SETREG")),
              QStringLiteral("7^77^MOTHER,MARY^a b^^03/04/2023^d^ALASKA^3^P"));
}

TEST_F(CaseDataForm, ActiveClearsTheInactiveFieldsAndUnmatchedTextsChooseNothing)
{
    QStringList lines = inactiveCase();
    lines[6] = QStringLiteral("unknown");
    lines[12] = QStringLiteral("BOTH, INFLU & PNEUMO");
    lines[14] = QStringLiteral("deceased");
    imm.caseLines = lines;
    frmCase form;
    run(form, [&](frmCase &f) {
        EXPECT_EQ(f.cboReason->currentIndex(), -1);
        EXPECT_EQ(f.cboInflu->currentIndex(), -1);
        EXPECT_EQ(f.cboMother->currentText(), QStringLiteral("Unknown"));
        // Choosing Active disables the inactive group and also empties its fields, so the old date
        // and place cannot go out with an active record.
        f.opt[0]->click();
        EXPECT_FALSE(f.fraInactive->isEnabled());
        EXPECT_EQ(f.datInactive->value(), QString());
        EXPECT_EQ(f.txtMoved->text(), QString());
        // Typed text that is no entry of the list counts as none.
        f.cboMother->setEditText(QStringLiteral("Maybe"));
        click(f, "cmdOk");
    });
    // The fifth piece is "1" for active and the five after it are empty: date, reason and place
    // were cleared, the forecast risk matched nothing and "Maybe" is not in the list. The
    // manager's number 77 still goes out, as the form keeps it from the load.
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVIMM SETREG")), QStringLiteral("7^77^MOTHER,MARY^Speaks Spanish^1^^^^^"));
}

// With no case data set, the form opens as active. Turning it to inactive fills in the date
// 01/15/2024 and moves the focus to the reason, the next thing to choose.
TEST_F(CaseDataForm, InactiveFillsTodayAndMovesToTheReason)
{
    frmCase form;
    run(form, [&](frmCase &f) {
        EXPECT_TRUE(f.opt[0]->isChecked());
        // Qt gives a widget the focus only inside the active window, so without this the hasFocus
        // check below would fail whatever the form did.
        testkit::activate(&f);
        f.opt[1]->click();
        EXPECT_EQ(f.datInactive->value(), QStringLiteral("01/15/2024"));
        EXPECT_TRUE(f.cboReason->hasFocus());
        f.cboReason->setCurrentIndex(1);
        f.cboInflu->setCurrentIndex(4);
        click(f, "cmdOk");
    });
    // The second entry of the reason list is sent as the letter "t", and index 4 of the forecast
    // risk as the number 4. The manager, parent and other information were never filled, so their
    // pieces stay empty but keep their places.
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVIMM SETREG")), QStringLiteral("7^^^^^01/15/2024^t^^4^"));
}

// Separates a read that failed from a record that is merely empty. After a failed call or an error
// reply the blank form says nothing about the record, so OK is disabled; an empty reply means
// there is nothing to overwrite, so OK stays enabled.
TEST_F(CaseDataForm, AReplyThatCannotBeReadKeepsOkFromBlankingTheRecord)
{
    struct Case
    {
        const char *name;
        std::function<void(testkit::VisitFixture &)> answer;
        const char *box; // expected message part, "" none
        bool okEnabled;
    } cases[] = {
        {"a failed call", [](testkit::VisitFixture &v) { v.onFailure(QStringLiteral("TAVVIMM GETCASE"), QStringLiteral("down")); },
         "Error in remote procedure call: TAVVIMM GETCASE", false},
        {"an error reply", [](testkit::VisitFixture &v) { v.onText(QStringLiteral("TAVVIMM GETCASE"), QStringLiteral("-1^No such patient")); },
         "No such patient", false},
        {"an empty reply", [](testkit::VisitFixture &v) { v.onText(QStringLiteral("TAVVIMM GETCASE"), QString()); }, "", true},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // Replaces the load call's handler, so it must run before the form is made. The next row
        // replaces it again.
        row.answer(visit);
        // The empty string marks a row that expects no box, and then no answer is queued.
        if (*row.box)
            prompts.answer(ui::IDOK, QString::fromLatin1(row.box));
        frmCase form;
        run(form, [&](frmCase &f) {
            EXPECT_EQ(f.cmdOk->isEnabled(), row.okEnabled);
            EXPECT_TRUE(f.opt[0]->isChecked());
            f.reject();
        });
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SETREG")), 0);
    }
}

// A reply may stop early: here six lines give the parent and the manager, and the fields after
// them stay blank with OK still enabled. The second half checks that a first line counts as the
// inactive date only if it is a date.
TEST_F(CaseDataForm, AShortReplyFillsWhatItHas)
{
    imm.caseLines = {QString(), QString(), QString(), QStringLiteral("PARENT"), QStringLiteral("MGR"), QStringLiteral("5")};
    frmCase form;
    run(form, [&](frmCase &f) {
        EXPECT_TRUE(f.isLoaded());
        EXPECT_EQ(f.txtParent->text(), QStringLiteral("PARENT"));
        EXPECT_EQ(f.txtPrv->text(), QStringLiteral("MGR"));
        EXPECT_EQ(f.txtOther->text(), QString());
        EXPECT_TRUE(f.cmdOk->isEnabled());
        f.reject();
    });
    // A first line that is no date leaves the patient active.
    imm.caseLines = inactiveCase();
    imm.caseLines[0] = QStringLiteral("SOMETIME");
    frmCase second;
    run(second, [&](frmCase &f) {
        EXPECT_TRUE(f.opt[0]->isChecked());
        f.reject();
    });
}

// Takes one form through three tries at OK: a failed call, a refusal by the server, then success.
// The first two must leave the form open with its text intact, so the third can succeed without
// typing anything again.
TEST_F(CaseDataForm, AFailedOrRefusedSaveKeepsTheFormOpen)
{
    frmCase form;
    run(form, [&](frmCase &f) {
        f.txtParent->setText(QStringLiteral("P"));
        visit.onFailure(QStringLiteral("TAVVIMM SETREG"), QStringLiteral("link down"));
        // A server event comes in while the error box is up, and further down the clock moves on
        // three seconds behind the second box. Neither may close the form or load over the typed
        // parent.
        prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVVIMM SETREG"))
            .during([&] { session().fireServerEvent(QStringLiteral("TKC.7.IMM")); });
        click(f, "cmdOk");
        EXPECT_TRUE(f.isVisible());
        visit.onText(QStringLiteral("TAVVIMM SETREG"), QStringLiteral("-1^Registry locked"));
        prompts.answer(ui::IDOK, QStringLiteral("Registry locked"), QStringLiteral("Error")).during([&] { clock.advance(3000); });
        click(f, "cmdOk");
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.txtParent->text(), QStringLiteral("P"));
        visit.onText(QStringLiteral("TAVVIMM SETREG"), QStringLiteral("1"));
        click(f, "cmdOk");
    });
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// A store whose reply was lost may have been done: the form reads the patient's case data
// again and closes when it holds what the form shows; known not to, OK sends it again; when
// the read fails too, OK reads first and sends nothing blindly.
TEST_F(CaseDataForm, AStoreWhoseReplyIsLostIsReadBackAndNeverSentBlindly)
{
    // Matched as part of the box's text, so it serves both the first OK and a second one whose
    // read fails as well.
    const QString unclear = QStringLiteral("cannot be told whether the patient's case data was stored");
    // In each row, ran says whether the lost store took effect, readFailures how many reads after
    // it fail, told the boxes in order and sent the number of stores over at most two clicks of
    // OK. In "not stored, read at the second OK" the first OK sends and cannot read back; the
    // second reads, finds nothing and sends again without a further box, which makes one box and
    // two stores.
    const struct
    {
        const char *name;
        const char *reply; // of the first store; empty: lost
        bool ran;
        int readFailures;
        QStringList told;
        bool saved;
        int sent;
    } rows[] = {
        {"stored", "", true, 0, {"The server did not answer, but the patient's case data is on file."}, true, 1},
        {"not stored", "", false, 0,
         {"The server did not answer, and the patient's case data is not on file: nothing was stored. You can save it again."}, true, 2},
        {"stored, read at the second OK", "", true, 1, {unclear, "but the patient's case data is on file."}, true, 1},
        {"not stored, read at the second OK", "", false, 1, {unclear}, true, 2},
        {"the server unread twice", "", true, 2, {unclear, unclear}, false, 1},
        {"an error reply without a message", "-1", false, 0,
         {"The case data was refused by the server (error 1), which gave no reason. Nothing was changed."}, true, 2},
    };
    // The server keeps the ten pieces as it gives them back: 15 lines.
    const auto keep = [this](const QString &argument) {
        const QStringList a = argument.split(u'^');
        QStringList lines(15);
        lines[3] = a.value(2);
        lines[5] = a.value(1);
        lines[6] = a.value(9) == QLatin1String("U") ? QStringLiteral("UNKNOWN") : a.value(9);
        lines[10] = a.value(3);
        lines[12] = a.value(8) == QLatin1String("1") ? QStringLiteral("Influenza") : QString();
        imm.caseLines = lines;
        return testkit::FakeReply::text(QStringLiteral("1"));
    };
    // Fetched before the loop replaces the handler. Fetched inside it, from the second row on this
    // would be the wrapper of the row before and not the fixture's own reader.
    const auto read = visit.handler(QStringLiteral("TAVVIMM GETCASE"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        imm.caseLines.clear();
        // The counter lives in the lambda and starts at zero for each row. Only the first store
        // follows the row's script; any later one is kept and answered with "1".
        visit.on(QStringLiteral("TAVVIMM SETREG"), [&, calls = 0](const testkit::FakeCall &call) mutable {
            const QString argument = testkit::VisitFixture::argumentText(call.params);
            if (++calls > 1)
                return keep(argument);
            if (*row.reply)
                return testkit::FakeReply::text(QString::fromLatin1(row.reply));
            if (row.ran)
                keep(argument);
            return testkit::FakeReply::lost();
        });
        // The handler holds this by reference, so the script can switch the failures on once the
        // form has loaded. Setting the row's count here would make the opening read fail instead
        // of the read back.
        int failures = -1; // the load reads as usual
        visit.on(QStringLiteral("TAVVIMM GETCASE"), [&](const testkit::FakeCall &call) {
            if (failures > 0) {
                --failures;
                return testkit::FakeReply::failure(QStringLiteral("connection lost"));
            }
            return read(call);
        });
        visit.clearLog();
        prompts.clearShown();
        answerTold(prompts, row.told);
        frmCase form;
        run(form, [&](frmCase &f) {
            failures = row.readFailures;
            f.txtParent->setText(QStringLiteral("MOTHER,MARY"));
            f.txtOther->setText(QStringLiteral("Mornings"));
            f.cboInflu->setCurrentIndex(1);
            f.cboMother->setCurrentIndex(2);
            click(f, "cmdOk");
            // The second OK is clicked only if the first left the form open, and a form still open
            // after that is dismissed so that the run can end.
            if (f.isVisible())
                click(f, "cmdOk");
            if (f.isVisible())
                f.reject();
        });
        EXPECT_EQ(form.result() == QDialog::Accepted, row.saved);
        EXPECT_EQ(prompts.messages().size(), row.told.size()) << prompts.messages().join(u'|').toStdString();
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SETREG")), row.sent);
        // value() gives an empty string when there is no such line, which covers a record that was
        // cleared and never stored.
        EXPECT_EQ(imm.caseLines.value(3), row.ran || row.sent > 1 ? QStringLiteral("MOTHER,MARY") : QString());
    }
}

// A store whose reply is lost with the connection (No to reconnecting): the form stays open
// with its entries, its box offers the sign-on and promises only what OK does; signed on from
// it, the data is read back and the form goes on from what is on file; signed off, each OK
// says so at once, and the first OK once connected reads back before it sends anything.
TEST_F(CaseDataForm, AStoreLostWithTheConnectionKeepsTheFormAndReadsBackOnceSignedOn)
{
    const QString lost = QStringLiteral("the connection to it is gone, so it cannot be told now whether the patient's case data "
                                        "was stored. The form stays open with your entries: once you have signed on again, OK "
                                        "looks for it on the server first");
    const QString unsure = QStringLiteral("The connection to the server is gone, so nothing was sent, and it cannot be told "
                                          "whether the patient's case data was stored");
    // Here the lost reply takes the connection with it. When signOnAtOnce is set, the first box is
    // answered with Retry and told lists what follows the read back. Otherwise the first entry of
    // told is the box for an OK clicked while signed off, and the rest come after connecting.
    const struct
    {
        const char *name;
        bool ran;           // the lost store was done
        bool signOnAtOnce;  // from the lost reply's box
        QStringList told;   // after the lost box
        bool saved;
        int sent;
    } rows[] = {
        {"stored, signed on from the box", true, true, {"The server did not answer, but the patient's case data is on file."}, true, 1},
        {"not stored, signed on from the box", false, true,
         {"The server did not answer, and the patient's case data is not on file: nothing was stored. You can save it again."},
         true, 2},
        {"stored, OK while signed off, then connected", true, false, {unsure, "but the patient's case data is on file."}, true, 1},
        {"not stored, OK while signed off, then connected", false, false, {unsure}, true, 2},
    };
    session().setConnectionGoesWithLostReply(true);
    // Stands in for the sign-on dialog by marking the session connected and reporting success.
    zv::SetSignOnAgainHandler([this](QWidget *) {
        session().setConnectionState(1);
        return true;
    });
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        imm.caseLines.clear();
        // Each row has to start connected, because the form reads its data when it opens.
        session().setConnectionState(1);
        int calls = 0;
        visit.on(QStringLiteral("TAVVIMM SETREG"), [&](const testkit::FakeCall &call) {
            const QStringList a = testkit::VisitFixture::argumentText(call.params).split(u'^');
            // The first store is always answered as lost. With ran false it leaves before the
            // lines are written, and with ran true it writes them first, so the form sees the same
            // silence in both cases and only the read back tells them apart.
            if (++calls == 1 && !row.ran)
                return testkit::FakeReply::lost();
            QStringList lines(15);
            lines[3] = a.value(2);
            lines[10] = a.value(3);
            imm.caseLines = lines;
            return calls == 1 ? testkit::FakeReply::lost() : testkit::FakeReply::text(QStringLiteral("1"));
        });
        prompts.clearShown();
        prompts.answer(row.signOnAtOnce ? ui::IDRETRY : ui::IDOK, lost, modShared::LostReplyTitle());
        if (!row.signOnAtOnce)
            prompts.answer(ui::IDOK, row.told.value(0), QStringLiteral("Not Connected"));
        // Skips the first entry in the signed-off rows, as it was queued just above together with
        // its title.
        for (const QString &text : row.told.mid(row.signOnAtOnce ? 0 : 1))
            prompts.answer(ui::IDOK, text);
        frmCase form;
        // Stays at -1 in the rows that sign on from the box, where the count is neither taken nor
        // checked.
        int readsWhileGone = -1;
        run(form, [&](frmCase &f) {
            f.txtParent->setText(QStringLiteral("MOTHER,MARY"));
            f.txtOther->setText(QStringLiteral("Mornings"));
            // Drops the read made at opening, so that the count taken while signed off starts from
            // zero.
            visit.clearLog();
            click(f, "cmdOk");
            if (!row.signOnAtOnce) {
                EXPECT_TRUE(f.isVisible());
                click(f, "cmdOk");
                readsWhileGone = visit.countOf(QStringLiteral("TAVVIMM GETCASE"));
                EXPECT_EQ(f.txtParent->text(), QStringLiteral("MOTHER,MARY")) << "the entries stay";
                session().setConnectionState(1);
                // This first OK after connecting reads before it sends. If the store is on file
                // the form closes with one store in all; if not, the same click sends the second.
                click(f, "cmdOk");
            }
            if (f.isVisible())
                click(f, "cmdOk");
            if (f.isVisible())
                f.reject();
        });
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        if (!row.signOnAtOnce)
            EXPECT_EQ(readsWhileGone, 0) << "nothing is read while signed off";
        for (const QString &text : prompts.messages())
            EXPECT_FALSE(text.contains(QLatin1String("reads it from the server again"))) << text.toStdString();
        EXPECT_EQ(form.result() == QDialog::Accepted, row.saved);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SETREG")), row.sent);
        EXPECT_EQ(imm.caseLines.value(3), QStringLiteral("MOTHER,MARY"));
    }
    // The handler is set outside the fixture and captures it, so it has to be taken back before
    // this object is gone.
    zv::SetSignOnAgainHandler(nullptr);
}

// Opened while the session is gone, the form reads nothing and stores nothing over data it
// never read: OK says so until connected, and then reads the data in before anything is sent.
TEST_F(CaseDataForm, OpenedWhileSignedOffItReadsOnlyOnceConnected)
{
    imm.caseLines = inactiveCase();
    session().setConnectionState(0);
    const QString unread = QStringLiteral("The connection to the server is gone, so the patient's case data could not be read");
    // Queued twice: once for opening the form and once for the OK clicked while still signed off.
    prompts.answer(ui::IDOK, unread, QStringLiteral("Not Connected"));
    prompts.answer(ui::IDOK, unread, QStringLiteral("Not Connected"));
    frmCase form;
    run(form, [&](frmCase &f) {
        EXPECT_FALSE(f.isLoaded());
        click(f, "cmdOk");
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM GETCASE")), 0);
        session().setConnectionState(1);
        // This click only loads the record. The form had nothing read behind it, so sending now
        // would have put blank fields over MOTHER,MARY; the next click is the one that stores.
        click(f, "cmdOk");
        EXPECT_TRUE(f.isLoaded());
        EXPECT_EQ(f.txtParent->text(), QStringLiteral("MOTHER,MARY"));
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SETREG")), 0) << "read first, nothing stored over it unseen";
        click(f, "cmdOk");
    });
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    EXPECT_EQ(prompts.messages().size(), 2);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM GETCASE")), 1);
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SETREG")), 1);
}

// A name in the manager box has to become a number before it can be stored. The text "smi" goes to
// the server as "SMI", the entry picked in the lookup form carries 88, and 88 is what the second
// piece of the store must hold.
TEST_F(CaseDataForm, TheManagerIsLookedUpOnTheCaseManagerList)
{
    visit.dicLookups.insert(QStringLiteral("200^SMI^^^250^^I $D(~QOMGR(Y)),$$ACTPRV(Y)^^.01"), {QStringLiteral("88^^SMITH,CASE")});
    frmCase form;
    run(form, [&](frmCase &f) {
        // Typed and never left: OK looks it up first.
        testkit::typeInto(f.txtPrv, QStringLiteral("smi"));
        // The lookup form opens from within the OK click, so its script must be registered before
        // that click.
        prompts.onForm(QStringLiteral("frmLookup"), [](QDialog &lookup) { click(lookup, "cmdSelect"); });
        testkit::clickWithMouse(f.cmdOk);
    });
    EXPECT_EQ(form.result(), QDialog::Accepted) << visit.argumentsOf(QStringLiteral("TAVUTL DICLKUP")).join(" | ").toStdString();
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVIMM SETREG")).section(QLatin1Char('^'), 1, 1), QStringLiteral("88"));
}

// Loads an inactive patient, so the inactive group is enabled while the access keys are compared.
TEST_F(CaseDataForm, EachAccessKeyReachesOneControl)
{
    imm.caseLines = inactiveCase();
    frmCase form;
    run(form, [&](frmCase &f) {
        EXPECT_EQ(testkit::duplicateMnemonics(f), QStringList());
        f.reject();
    });
}

// A store that reached the server and was never run: the case data read back holds what it held.
// Every piece the store sends is compared, so an edit of any one field alone is known not to be
// on file (the inactive reason Moved Elsewhere to Deceased among them), and the form stays for OK;
// a field the reply cannot show (too few lines) cannot be told, and the words name it.
TEST_F(CaseDataForm, ANeverRunEditOfAnyOneFieldIsNotTakenForOnFile)
{
    const QString what = QStringLiteral("the patient's case data");
    // Most rows change one field and expect the box that says nothing was stored. With nothing
    // changed, the record read back equals the form, so it counts as stored and the form closes.
    const struct
    {
        const char *name;
        std::function<void(frmCase &)> change;
        QString told;
        // Given only by the last row. With 14 lines the reply ends before the reason at position
        // 14, so that field cannot be compared, although nothing was edited.
        int lines = 15; // of the reply read back
    } rows[] = {
        {"nothing changed", [](frmCase &) {}, LostReplyStored(what)},
        {"the inactive reason, Moved Elsewhere to Deceased",
         [](frmCase &f) { f.cboReason->setCurrentIndex(f.cboReason->findText(QStringLiteral("Deceased"))); }, LostReplyNotStored(what)},
        {"the inactive date", [](frmCase &f) { f.datInactive->setValue(QStringLiteral("03/05/2023")); }, LostReplyNotStored(what)},
        {"the place moved to", [](frmCase &f) { f.txtMoved->setText(QStringLiteral("HAWAII")); }, LostReplyNotStored(what)},
        {"the registry status", [](frmCase &f) { f.opt[0]->click(); }, LostReplyNotStored(what)},
        {"the parent", [](frmCase &f) { f.txtParent->setText(QStringLiteral("FATHER,FRED")); }, LostReplyNotStored(what)},
        {"the other information", [](frmCase &f) { f.txtOther->setText(QStringLiteral("Evenings")); }, LostReplyNotStored(what)},
        {"the forecast risk", [](frmCase &f) { f.cboInflu->setCurrentIndex(1); }, LostReplyNotStored(what)},
        {"the mother's status", [](frmCase &f) { f.cboMother->setCurrentIndex(1); }, LostReplyNotStored(what)},
        {"the case manager",
         [this](frmCase &f) {
             visit.dicLookups.insert(QStringLiteral("200^SMI^^^250^^I $D(~QOMGR(Y)),$$ACTPRV(Y)^^.01"), {QStringLiteral("88^^SMITH,CASE")});
             prompts.onForm(QStringLiteral("frmLookup"), [](QDialog &lookup) { click(lookup, "cmdSelect"); });
             // Only typed, not looked up yet. The lookup turns it into 88 against the 77 on file,
             // and that difference is what the read back finds.
             testkit::typeInto(f.txtPrv, QStringLiteral("smi"));
         },
         LostReplyNotStored(what)},
        {"the reason's line not in the reply", [](frmCase &) {},
         QStringLiteral("The server did not answer, and it cannot be told whether the patient's case data was stored: the "
                        "server's list does not show the inactive reason. Check the patient's case data before you save it again."),
         14},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QStringList lines = inactiveCase();
        // Replaces the sample's "Deceased", so that changing the reason to Deceased is a real
        // edit.
        lines[14] = QStringLiteral("Moved Elsewhere");
        imm.caseLines = lines;
        const QStringList held = lines;
        session().neverRun(QStringLiteral("TAVVIMM SETREG"));
        visit.clearLog();
        prompts.clearShown();
        prompts.answer(ui::IDOK, row.told, modShared::LostReplyTitle());
        frmCase form;
        bool stayed = false;
        run(form, [&](frmCase &f) {
            EXPECT_EQ(f.cboReason->currentText(), QStringLiteral("Moved Elsewhere"));
            // Shortened only after the form has loaded the full record, so the missing line
            // affects the read back and not the opening.
            if (row.lines < 15)
                imm.caseLines = held.mid(0, row.lines);
            row.change(f);
            click(f, "cmdOk");
            stayed = f.isVisible();
            if (stayed)
                f.reject();
        });
        // The form closes in the one case where the data is known to be on file. Both "not stored"
        // and "cannot be told" keep it open.
        EXPECT_EQ(stayed, row.told != LostReplyStored(what));
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SETREG")), 1);
        EXPECT_EQ(prompts.messages().size(), 1) << prompts.messages().join(u'|').toStdString();
        // Puts the store call back to normal before the next row.
        session().neverRun(QStringLiteral("TAVVIMM SETREG"), 0);
    }
}

// The case data's reply lost, and another patient committed during the call or behind the box:
// the words name the patient the form was loaded for, and the form closes.
TEST_F(CaseDataForm, APatientChangeAfterALostStoreNamesThePatientBegunWith)
{
    const QString now = QStringLiteral(" for FIRST,PATIENT; the patient is now OTHER,PATIENT.");
    // A change during the call is already known when the first box comes up, so that one box names
    // both patients. A change behind the box is found only after it closes, and a second box
    // titled "Patient Changed" follows.
    const struct
    {
        const char *name;
        bool ran;
        bool duringTheCall;
        QStringList told;
        bool saved;
    } rows[] = {
        {"stored, changed during the call", true, true,
         {QStringLiteral("The server did not answer. The patient's case data is on file") + now}, true},
        {"stored, changed behind the box", true, false,
         {QStringLiteral("The server did not answer, but the patient's case data is on file."),
          QStringLiteral("The patient's case data is on file") + now},
         true},
        {"not stored, changed behind the box", false, false,
         {LostReplyNotStored(QStringLiteral("the patient's case data")),
          QStringLiteral("The patient's case data is not on file: nothing was stored") + now},
         false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The row before left the other patient selected, so each row goes back to patient 7
        // before its form is made.
        host.patient()->setDFN(7);
        host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
        imm.caseLines = inactiveCase();
        visit.on(QStringLiteral("TAVVIMM SETREG"), [&](const testkit::FakeCall &call) {
            // Writes just the parent, the one field this test edits; the rest of the record
            // already equals what the form sends.
            if (row.ran)
                imm.caseLines[3] = testkit::VisitFixture::argumentText(call.params).section(u'^', 2, 2);
            if (row.duringTheCall)
                host.changePatient(8, QStringLiteral("OTHER,PATIENT"));
            return testkit::FakeReply::lost();
        });
        prompts.clearShown();
        prompts.answer(ui::IDOK, row.told.first(), modShared::LostReplyTitle()).during([&] {
            if (!row.duringTheCall)
                host.changePatient(8, QStringLiteral("OTHER,PATIENT"));
        });
        if (row.told.size() > 1)
            prompts.answer(ui::IDOK, row.told.last(), QStringLiteral("Patient Changed"));
        frmCase form;
        bool closed = false;
        run(form, [&](frmCase &f) {
            f.txtParent->setText(QStringLiteral("FATHER,FRED"));
            click(f, "cmdOk");
            closed = !f.isVisible();
            if (!closed)
                f.reject();
        });
        // The form closes even when nothing was stored, because its entries belong to a patient
        // who is no longer current. Only the result tells the two apart: Accepted when the data is
        // on file, otherwise not.
        EXPECT_TRUE(closed);
        EXPECT_EQ(form.result() == QDialog::Accepted, row.saved);
        EXPECT_EQ(prompts.messages(), row.told);
    }
}
