/*
 * Drives the patient education control's Add, Edit, Delete and reference commands against a
 * scripted session and host, and checks what was sent, what was shown and how often the list was
 * loaded. A test first registers server replies and the answers to coming boxes and forms, then
 * makes the control and triggers a command, usually through mnuCmd_Click with 0 for Add, 1 for
 * Edit and 2 for Delete. Scripts have to be registered before the command, because the dialogs are
 * answered while it runs. Saves are compared as whole caret-separated arguments, so a moved or
 * missing piece fails the test. Tests that loop over several cases terminate and reset the control
 * at the end of each round, so no state passes from one case to the next.
 */
#include "PatEdFixture.h"

#include "../ContextChanges.h"
#include "../ControlLibrary.h"
#include "../LetGoBehindADoor.h"

#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/web/frmBrowser.h"
#include "Objects/shared/forms/web/frmWebSearch.h"
#include "Objects/tavPatientED/frmAddPatEd.h"
#include "Objects/tavPatientED/PatEdClassIds.h"
#include "Objects/tavPatientED/frmLookupEd.h"
#include "common/session/SignOnOffer.h"
#include "platform/com/OleControl.h"
#include "platform/grid/Grid.h"
#include "testkit/WaitFor.h"
#include "testkit/web/FakeWebView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

using namespace zv;
using KepTavPatientED::frmAddPatEd;
using KepTavPatientED::frmLookupEd;
using KepTavPatientED::tavPatEd;
using testkit::FakeReply;

// Adds to the base fixture the server answers that the selector and the event form need, and two
// helpers for the quick save. The tests share these numbers: patient 7, visit 456, signed-on user
// 9, and topics 11, 12 and 14 in the pick list.
class PatientEducationCommands : public PatEdFixture
{
protected:
    // Replies are keyed by call name and argument, so a command that asks with another argument
    // does not get the answer meant for it. A test can register the same pair again later to
    // replace the answer, as the delete test does with a failure followed by a success.
    void SetUp() override
    {
        PatEdFixture::SetUp();
        // Counted from zero, piece 4 of each topic line is the topic's number: 11 for DM-DIET and
        // 12 for DM-EXERCISE. The tests find a topic's row in the selector's tree by looking for
        // that value in column 4.
        reply("TAVVPED GETTYPES", QStringLiteral("0"),
              {QStringLiteral("DIABETES^DIA^^^1^C"), QStringLiteral("DM-DIET^DIABETES^^^11^"),
               QStringLiteral("DM-EXERCISE^DIABETES^^^12^")});
        replyText("TAVVPED GETNAME", QStringLiteral("11"), QStringLiteral("DM-DIET"));
        reply("TAVVHF GET", QStringLiteral("7^1"), {});
        reply("TAVEDTPR GETCATS", QStringLiteral("^12^9^^0"), {QStringLiteral("DIABETES CARE^1"), QStringLiteral("GENERAL^2")});
        // The topics come as 14, 11, 12, which is not alphabetical. The pick list shows Dm-Diet
        // first, and the saves are expected as 11, 12, 14, so the tests also cover the sorting by
        // name.
        reply("TAVEDTPR GETITEMS", QStringLiteral("1^456"),
              {QStringLiteral("14^DM-MEDICATIONS^^"), QStringLiteral("11^DM-DIET^^"), QStringLiteral("12^DM-EXERCISE^^")});
    }

    // The selector's script: the pick list, its three topics ticked, Group, 25 minutes, OK.
    void pickThreeTopics()
    {
        // Only registers the script; it runs when the selector opens during a later Add. Ticking
        // several topics makes the command save them directly, without opening the event form.
        prompts.onForm(QStringLiteral("frmLookupEd"), [](QDialog &d) {
            auto &selector = static_cast<frmLookupEd &>(d);
            selector.opt[frmLookupEd::PickList]->click();
            // An ASSERT inside the lambda leaves only the lambda. With a wrong count the script
            // ends before ticking or pressing OK, and the failure is recorded against the running
            // test.
            ASSERT_EQ(selector.lstItems->count(), 3);
            EXPECT_EQ(selector.lstItems->item(0)->text(), QStringLiteral("Dm-Diet"));
            for (int i = 0; i < 3; ++i)
                selector.lstItems->item(i)->setCheckState(Qt::Checked);
            // Type 1 is what puts G in the saved argument, where the event form's default gives I.
            selector.optType[1]->setChecked(true);
            // 25 minutes over three topics is 8 each in whole minutes; the remaining minute is
            // dropped. That is the 8 ending each quick save argument in the tests below.
            selector.txtTime->setText(QStringLiteral("25"));
            selector.cmdOK->click();
        });
    }
    // Answers one exact save argument. A save with any other piece misses this reply, so the
    // expected argument is checked by the answer as well as by the later comparison. A text
    // starting with -1^ acts as a refusal by the server.
    void answerSave(const QString &argument, const QString &text)
    {
        session().reply(QStringLiteral("TAVVPED SET"), com::Variant(argument), FakeReply::text(text));
    }
};

// Follows one Add from end to end: a topic chosen in the tree, the event form filled in, one save,
// one reload. The server's own event afterwards brings a second reload.
TEST_F(PatientEducationCommands, AddThroughTheSelectorAndTheFormSavesAndReloadsTwice)
{
    tavPatEd &c = makeControl();
    ASSERT_EQ(loads(), 1);
    prompts.onForm(QStringLiteral("frmLookupEd"), [](QDialog &d) {
        auto &selector = static_cast<frmLookupEd &>(d);
        EXPECT_TRUE(selector.fgEd->isVisible());
        const int row = selector.fgEd->findRow(QStringLiteral("11"), 4);
        // Row 0 is not a topic row, so a result of 0 or below means the topic was not found and
        // there is nothing to select.
        ASSERT_GT(row, 0);
        // The topic sits below its DIABETES category, so its branch is opened before the row is
        // made current; OK then acts on the current row.
        selector.fgEd->expandTo(row);
        selector.fgEd->setRow(row);
        selector.cmdOK->click();
    });
    prompts.onForm(QStringLiteral("frmAddPatEd"), [](QDialog &d) {
        auto &form = static_cast<frmAddPatEd &>(d);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Add Patient Education Event"));
        EXPECT_EQ(form.txtEd->text(), QStringLiteral("Diabetes-Diet"));
        EXPECT_EQ(form.lblEd->text(), QStringLiteral("(Dm-diet)"));
        EXPECT_EQ(form.txtPrv->text(), QStringLiteral("DEMO,USER"));
        form.txtTime->setText(QStringLiteral("20"));
        form.txtComment->setPlainText(QStringLiteral("Walked together"));
        form.optGoal[1]->setChecked(true);
        form.txtGoal->setText(QStringLiteral("Walk daily"));
        form.cmdOK->click();
    });
    const QString saved = QStringLiteral("^11^7^456^9^3^I^20^^Walked together^GM^Walk daily^^^^0^");
    answerSave(saved, QStringLiteral("104"));
    c.cmd[0]->click();
    EXPECT_EQ(argumentsOf("TAVVPED SET"), QStringList{saved});
    // 16 carets make 17 pieces. The trailing empty ones are part of the argument and must not be
    // trimmed.
    EXPECT_EQ(saved.count(u'^'), 16);
    EXPECT_EQ(loads(), 2);
    // After an Add no row is current, in contrast to an Edit, whose event stays current through
    // the reload.
    EXPECT_EQ(c.fgData->row(), -1);
    EXPECT_EQ(c.lastLookupOpt(), 0);

    session().fireServerEvent(QStringLiteral("TKC.7.PED"));
    // Waits for the third load instead of checking at once, because the reload need not have run
    // by the time fireServerEvent returns.
    EXPECT_TRUE(testkit::waitFor([&] { return loads() == 3; }));
}

// Covers the quick save in full: three ticked topics become three saves and one reload. No event
// form is scripted, as none should open.
TEST_F(PatientEducationCommands, ThreePickListTopicsAreQuickSavedWithTheirShareOfTheLength)
{
    tavPatEd &c = makeControl();
    pickThreeTopics();
    for (const char *topic : {"11", "12", "14"})
        answerSave(QStringLiteral("^%1^7^456^9^3^G^8").arg(QString::fromLatin1(topic)), QStringLiteral("1"));
    // Calls the menu handler where the test before pressed the button; both lead to the same Add.
    c.mnuCmd_Click(0);
    EXPECT_EQ(argumentsOf("TAVVPED SET"),
              (QStringList{"^11^7^456^9^3^G^8", "^12^7^456^9^3^G^8", "^14^7^456^9^3^G^8"}));
    // One load when the control was made and one after the last save: the list is not read again
    // between topics.
    EXPECT_EQ(loads(), 2);
    // The lookup option is taken over because the selector was confirmed, and it is written out as
    // a parameter too, as checked below. After a cancelled selector it stays as it was.
    EXPECT_EQ(c.lastLookupOpt(), 3);
    EXPECT_FALSE(c.keptSelector());
    EXPECT_TRUE(saved.contains(QStringLiteral("VPatED-LookupOpt^3")));
    EXPECT_TRUE(saved.contains(QStringLiteral("PedPL-OldCat^1")));
}

// Checks the label that tells the user how the length is divided, as ticks and length change in
// one open selector. Going through the rows in order also shows that the label clears again once
// its text no longer applies.
TEST_F(PatientEducationCommands, ThePickListSaysHowItSharesTheLengthOut)
{
    tavPatEd &c = makeControl();
    prompts.onForm(QStringLiteral("frmLookupEd"), [](QDialog &d) {
        auto &selector = static_cast<frmLookupEd &>(d);
        selector.opt[frmLookupEd::PickList]->click();
        ASSERT_EQ(selector.lstItems->count(), 3);
        // The label is looked up by its object name, and a missing one ends the script here,
        // before the pointer is used.
        auto *share = selector.findChild<QLabel *>(QStringLiteral("lblLengthShare"));
        ASSERT_NE(share, nullptr);
        struct Row
        {
            int ticked;
            const char *length;
            const char *said;
        } rows[] = {
            {1, "20", ""}, // all of it for the one topic
            {2, "20", "The length is shared by the 2 ticked topics: 10 min each."},
            {3, "20", "The length is shared by the 3 ticked topics: 6 min each."}, // the rest dropped
            {3, "", ""},
            {3, "abc", ""}, // refused at OK
        };
        for (const Row &row : rows) {
            SCOPED_TRACE(std::to_string(row.ticked) + " " + row.length);
            // The ticks are set before the length, and both are set for each row, so the expected
            // text depends on that row alone and not on what the previous one left.
            for (int i = 0; i < 3; ++i)
                selector.lstItems->item(i)->setCheckState(i < row.ticked ? Qt::Checked : Qt::Unchecked);
            selector.txtTime->setText(QString::fromLatin1(row.length));
            EXPECT_EQ(share->text(), QString::fromLatin1(row.said));
        }
        // The selector is cancelled, so the lengths tried above, including the one that is not a
        // number, never reach a save.
        selector.cmdCancel->click();
    });
    c.mnuCmd_Click(0);
    EXPECT_TRUE(argumentsOf("TAVVPED SET").isEmpty());
}

// Topic 11 is stored, topic 12 is refused, and topic 14 must then not be sent at all. No reply is
// registered for 14, and the count of two saves confirms that it was not tried.
TEST_F(PatientEducationCommands, AFailingQuickSaveStopsTheRestAndKeepsTheSelectorForTheNextAdd)
{
    tavPatEd &c = makeControl();
    pickThreeTopics();
    answerSave(QStringLiteral("^11^7^456^9^3^G^8"), QStringLiteral("1"));
    answerSave(QStringLiteral("^12^7^456^9^3^G^8"), QStringLiteral("-1^Topic retired"));
    // Two boxes follow a refusal part way: the server's own text first, then the summary of what
    // was stored and what was not. The refused topic is listed as not stored together with those
    // not tried.
    prompts.answer(ui::IDOK, QStringLiteral("Topic retired"));
    prompts.answer(ui::IDOK, QStringLiteral("Stored: Dm-Diet\r\nNot stored: Dm-Exercise, Dm-Medications"),
                   QStringLiteral("Education Events Not All Stored"));
    c.mnuCmd_Click(0);
    EXPECT_EQ(argumentsOf("TAVVPED SET").size(), 2);
    EXPECT_EQ(loads(), 2) << "the event stored is listed";
    ASSERT_TRUE(c.keptSelector());

    // The next Add shows the same selector as the user left it, but for the topic stored: the
    // two left share what is left of the length, 8 minutes each as before.
    prompts.onForm(QStringLiteral("frmLookupEd"), [](QDialog &d) {
        auto &selector = static_cast<frmLookupEd &>(d);
        EXPECT_TRUE(selector.fraPickList->isVisible());
        EXPECT_EQ(selector.tickedTopics(), (QStringList{"12", "14"}));
        // The length box is rewritten from 25 to 16, which is 8 minutes for each of the two topics
        // left. Had it stayed at 25, the next save would give them 12 each, and the total would
        // exceed what the user entered.
        EXPECT_EQ(selector.txtTime->text(), QStringLiteral("16"));
        selector.cmdCancel->click();
    });
    c.mnuCmd_Click(0);
    // Cancelling the kept selector gives it up for good: the next Add starts afresh, and the
    // unsaved topics are no longer waiting.
    EXPECT_FALSE(c.keptSelector());
    EXPECT_EQ(argumentsOf("TAVVPED SET").size(), 2);
}

// The visit is prepared after the selector is confirmed and before the first save. When that
// fails, the command stops with one box and keeps the selector, so the user's ticks are not lost.
TEST_F(PatientEducationCommands, AQuickSaveWithoutAnActiveVisitSendsNothing)
{
    tavPatEd &c = makeControl();
    // Makes the host refuse the preparation asked for with 44, the one a save makes. The selector
    // still opens with its pick list, because that depends on a different preparation.
    host.encounter()->setPrepareResult(44, false);
    pickThreeTopics();
    prompts.answer(ui::IDOK, QStringLiteral("An active visit has not been selected."), QStringLiteral("Active Visit Not Selected"));
    c.mnuCmd_Click(0);
    EXPECT_TRUE(argumentsOf("TAVVPED SET").isEmpty());
    EXPECT_TRUE(c.keptSelector());
}

// Two things are checked in one opening: without a prepared visit the selector does not offer the
// pick list, and cancelling it leaves the control as it was.
TEST_F(PatientEducationCommands, ACancelledSelectorOpensNoFormAndKeepsTheLookupOption)
{
    tavPatEd &c = makeControl();
    // This is the preparation that decides on the pick list. When it is refused, the selector
    // still opens, but both the pick list button and its option are hidden.
    host.encounter()->setPrepareResult(12, false);
    prompts.onForm(QStringLiteral("frmLookupEd"), [](QDialog &d) {
        auto &selector = static_cast<frmLookupEd &>(d);
        EXPECT_TRUE(selector.m_bHidePickList);
        EXPECT_FALSE(selector.cmdPL->isVisible());
        EXPECT_FALSE(selector.opt[frmLookupEd::PickList]->isVisible());
        // The option is changed before cancelling, so that the check for 0 below proves the change
        // was thrown away; without this click the check would pass anyway.
        selector.opt[frmLookupEd::NameLookup]->click();
        selector.cmdCancel->click();
    });
    c.mnuCmd_Click(0);
    EXPECT_EQ(c.lastLookupOpt(), 0);
    EXPECT_TRUE(argumentsOf("TAVVPED SET").isEmpty());
}

// Edit fills the form from the current row, so two different rows are opened in turn: 103, a
// historical event with its own date and place, and 101, an ordinary one with a goal. Both forms
// are rejected, so nothing is saved or reloaded.
TEST_F(PatientEducationCommands, EditOpensTheFormFromTheRow)
{
    replyText("TAVVPED GETNAME", QStringLiteral("31"), QStringLiteral("TO-QUIT SMOKING"));
    tavPatEd &c = makeControl();
    c.fgData->setRow(rowOf("103"));
    prompts.onForm(QStringLiteral("frmAddPatEd"), [](QDialog &d) {
        auto &form = static_cast<frmAddPatEd &>(d);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Patient Education Event"));
        EXPECT_EQ(form.cmdOK->text(), QStringLiteral("&Save"));
        EXPECT_TRUE(form.IsHistorical);
        EXPECT_TRUE(form.chkHistorical->isChecked());
        // The historical mark can be seen but not changed in an edit, and the group with the date
        // and location is locked as well.
        EXPECT_FALSE(form.chkHistorical->isEnabled());
        EXPECT_FALSE(form.fraHistorical->isEnabled());
        EXPECT_EQ(form.pvDatEvent->value(), QStringLiteral("06/10/2024"));
        EXPECT_EQ(form.txtLocation->text(), QStringLiteral("OUTSIDE CLINIC"));
        EXPECT_EQ(form.locationIen(), QStringLiteral("77"));
        // The form carries the event's number. It becomes the first piece of the save, which is
        // how the server tells a change from a new event.
        EXPECT_EQ(form.m_sVPEDien, QStringLiteral("103"));
        EXPECT_EQ(form.m_iLookupOpt, 4); // documented for a procedure
        EXPECT_EQ(form.cboComp->currentText(), QStringLiteral("POOR"));
        EXPECT_TRUE(form.optType[0]->isChecked());
        d.reject();
    });
    c.mnuCmd_Click(1);

    c.fgData->setRow(rowOf("101"));
    prompts.onForm(QStringLiteral("frmAddPatEd"), [](QDialog &d) {
        auto &form = static_cast<frmAddPatEd &>(d);
        EXPECT_FALSE(form.IsHistorical);
        EXPECT_FALSE(form.fraHistorical->isVisible());
        EXPECT_TRUE(form.optGoal[0]->isChecked());
        // The goal text belongs to the objective chosen: option 0 shows what was stored with the
        // event, and choosing option 2 replaces it with Rest.
        EXPECT_EQ(form.txtGoal->text(), QStringLiteral("Eat vegetables"));
        form.optGoal[2]->setChecked(true); // the third objective offered
        EXPECT_EQ(form.txtGoal->text(), QStringLiteral("Rest"));
        EXPECT_EQ(form.providerIen(), QStringLiteral("9"));
        d.reject();
    });
    c.mnuCmd_Click(1);
    // Still the one load from making the control: a rejected form does not read the list again.
    EXPECT_EQ(loads(), 1);
}

// Goes through the ownership rule one event at a time. The signed-on user is 9 and the primary
// provider is 15 in each case, so the outcome depends on the educator: somebody else for 102, the
// user for 101, nobody for 103.
TEST_F(PatientEducationCommands, DeleteIsForTheEducatorOrThePrimaryProvider)
{
    tavPatEd &c = makeControl();
    replyText("TAVVPED PRIPRV", QStringLiteral("102"), QStringLiteral("15^JONES,BOB"));
    c.fgData->setRow(rowOf("102"));
    // The box names both people who may delete the event, and it comes instead of the confirming
    // question, so no Yes or No is scripted for this row.
    prompts.answer(ui::IDOK,
                   QStringLiteral("To delete the education event, you must either be the person that entered it or be designated "
                                  "as the primary provider for the visit.\r\nPrimary Provider: JONES,BOB\r\nEducator: SMITH,JANE"),
                   QStringLiteral("Cannot Delete"));
    c.mnuCmd_Click(2);
    EXPECT_TRUE(argumentsOf("TAVVPED DEL").isEmpty());

    // The educator may; No keeps it, a refused or failed delete keeps the list.
    replyText("TAVVPED PRIPRV", QStringLiteral("101"), QStringLiteral("15^JONES,BOB"));
    c.fgData->setRow(rowOf("101"));
    prompts.answer(ui::IDNO, QStringLiteral("Are you sure you want to delete the Dm-Diet And Exercise education event?"),
                   QStringLiteral("Remove Patient Education?"));
    c.mnuCmd_Click(2);
    EXPECT_TRUE(argumentsOf("TAVVPED DEL").isEmpty());
    // The first removal of 101 fails as a call. Registering the success further down replaces this
    // reply, so the same command then goes through.
    session().reply(QStringLiteral("TAVVPED DEL"), com::Variant(QStringLiteral("101")), FakeReply::failure("link down"));
    // A failed removal shows three boxes: the question, the general call error, and the message
    // that the event was not deleted. The list is not reloaded, since nothing changed on the
    // server.
    prompts.answer(ui::IDYES)
        .answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVVPED DEL"))
        .answer(ui::IDOK, QStringLiteral("was not deleted. Please try again."), QStringLiteral("Education Not Deleted"));
    c.mnuCmd_Click(2);
    EXPECT_EQ(loads(), 1);
    replyText("TAVVPED DEL", QStringLiteral("101"), QStringLiteral("1"));
    prompts.answer(ui::IDYES);
    c.mnuCmd_Click(2);
    EXPECT_EQ(loads(), 2);

    // An event without an educator is anybody's.
    replyText("TAVVPED PRIPRV", QStringLiteral("103"), QStringLiteral("15^JONES,BOB"));
    replyText("TAVVPED DEL", QStringLiteral("103"), QStringLiteral("1"));
    c.fgData->setRow(rowOf("103"));
    prompts.answer(ui::IDYES);
    c.mnuCmd_Click(2);
    // 101 appears twice, once for the failed call and once for the repeat. The attempt on 102 and
    // the one answered No left no trace here.
    EXPECT_EQ(argumentsOf("TAVVPED DEL"), (QStringList{"101", "101", "103"}));
}

// The reload after an edit keeps the event edited current, and so does the server's event
// that follows: Delete then offers the event edited, not another row.
TEST_F(PatientEducationCommands, TheEditedEventStaysCurrentThroughTheReloadsAfterItsSave)
{
    // The save's argument is not the subject here, so any TAVVPED SET is answered with 101, the
    // number of the event edited. Parameter reads are answered from the fixture's params and
    // parameter writes are accepted, as the control makes those calls as well.
    session().setFallback([this](const testkit::FakeCall &call) {
        if (call.name == QStringLiteral("TAVVPED SET"))
            return FakeReply::text(QStringLiteral("101"));
        if (call.name == QStringLiteral("TAVUTL GETPARM"))
            return FakeReply::text(params.value(call.params.toString()));
        if (call.name == QStringLiteral("TAVUTL SETPARM"))
            return FakeReply::text(QStringLiteral("1"));
        return FakeReply::failure(QStringLiteral("no reply for ") + call.name);
    });
    tavPatEd &c = makeControl();
    // Row 2 is not the first event row, as 103 is listed above it. A reload that simply went back
    // to the first event would therefore be noticed.
    ASSERT_EQ(rowOf("101"), 2);
    c.fgData->setRow(rowOf("101"));
    prompts.onForm(QStringLiteral("frmAddPatEd"), [](QDialog &d) {
        auto &form = static_cast<frmAddPatEd &>(d);
        form.txtComment->setPlainText(QStringLiteral("Plate method, again"));
        form.cmdOK->click();
    });
    c.mnuCmd_Click(1);
    EXPECT_EQ(argumentsOf("TAVVPED SET").size(), 1);
    EXPECT_EQ(loads(), 2);
    EXPECT_EQ(c.fgData->row(), rowOf("101"));

    session().fireServerEvent(QStringLiteral("TKC.7.PED"));
    ASSERT_TRUE(testkit::waitFor([&] { return loads() == 3; }));
    EXPECT_EQ(c.fgData->row(), rowOf("101"));
    replyText("TAVVPED PRIPRV", QStringLiteral("101"), QStringLiteral("15^JONES,BOB"));
    // The question's text names the event of row 101, which shows that Delete works on the row
    // that is current after two reloads. No ends the test without a removal.
    prompts.answer(ui::IDNO, QStringLiteral("Are you sure you want to delete the Dm-Diet And Exercise education event?"));
    c.mnuCmd_Click(2);
}

// The list reloads behind Delete's question and the event is gone from it: nothing is deleted
// and nothing more is said.
TEST_F(PatientEducationCommands, ADeleteConfirmedAfterTheEventWentFromTheListSendsNothing)
{
    tavPatEd &c = makeControl();
    replyText("TAVVPED PRIPRV", QStringLiteral("103"), QStringLiteral("15^JONES,BOB"));
    // The removal is given a good answer on purpose: if the command sent it after all, it would
    // succeed without any box, and the check for an empty argument list would be what fails.
    replyText("TAVVPED DEL", QStringLiteral("103"), QStringLiteral("1"));
    c.fgData->setRow(rowOf("103"));
    // The step given to during runs while the question is on screen. The events are replaced first
    // and the server event is fired after that, so the reload finds the shorter list. Yes is
    // returned only when this is done.
    prompts.answer(ui::IDYES, QStringLiteral("To-Quit Smoking education event?")).during([&] {
        QStringList events = testkit::education::threeEvents();
        events.removeLast(); // deleted at another workstation
        testkit::education::answerRoad(session(), events);
        session().fireServerEvent(QStringLiteral("TKC.7.PED"));
    });
    c.mnuCmd_Click(2);
    // The second load is the one behind the question. The command adds no further load, because it
    // deleted nothing.
    EXPECT_EQ(loads(), 2);
    EXPECT_EQ(keys(), (QStringList{"101", "102"}));
    EXPECT_TRUE(argumentsOf("TAVVPED DEL").isEmpty());
    EXPECT_EQ(prompts.messages().size(), 1);
}

// The reference commands depend on the current row: with no row, Standard refuses with a box while
// Web Reference opens an empty search; with a row, Web Reference opens the browser on what the
// event was documented for.
TEST_F(PatientEducationCommands, ShowStandardAndWebReferencesFollowTheRow)
{
    testkit::FakeWebViews views; // not the real engine
    tavPatEd &c = makeControl();
    prompts.answer(ui::IDOK, QStringLiteral("You must first select the education outcome/standard that you wish to display."),
                   QStringLiteral("Select Item"));
    c.mnuStandard_Click();
    EXPECT_TRUE(argumentsOf("TAVVPED GETOS").isEmpty());

    // Registered only after the exact box above has been used. From here on other boxes are
    // answered with OK, so this must not come before a box whose text is to be checked.
    prompts.answerAnyWith(ui::IDOK); // the reference forms' own loading is theirs
    prompts.onForm(QStringLiteral("frmWebSearch"), [](QDialog &d) {
        auto &search = static_cast<modShared::frmWebSearch &>(d);
        EXPECT_EQ(search.LinkType, 4);
        EXPECT_TRUE(search.txtSearch->text().isEmpty());
        d.reject();
    });
    c.mnuWebRef_Click();
    // Event 103 was documented for a procedure, so the browser gets the procedure's code and its
    // name as the search text, with link type 0. Event 102 further down carries a diagnosis and
    // uses link type 2 with the item's name.
    c.fgData->setRow(rowOf("103"));
    prompts.onForm(QStringLiteral("frmBrowser"), [](QDialog &d) {
        auto &browser = static_cast<modShared::frmBrowser &>(d);
        EXPECT_EQ(browser.ItemIEN, QStringLiteral("99406"));
        EXPECT_EQ(browser.LinkType, 0);
        EXPECT_EQ(browser.SearchText, QStringLiteral("SMOKING CESSATION"));
        d.reject();
    });
    c.mnuWebRef_Click();
    c.fgData->setRow(rowOf("102"));
    prompts.onForm(QStringLiteral("frmBrowser"), [](QDialog &d) {
        auto &browser = static_cast<modShared::frmBrowser &>(d);
        EXPECT_EQ(browser.ItemIEN, QStringLiteral("401"));
        EXPECT_EQ(browser.LinkType, 2);
        EXPECT_EQ(browser.ItemName, QStringLiteral("HYPERTENSION"));
        d.reject();
    });
    c.mnuWebRef_Click();
    EXPECT_EQ(views.count(), 2); // each browser showed its page in a fake
}

// OK with no tick counts as finished, not as an error: nothing is sent and no box is expected, but
// the list is read again and the selector is not kept.
TEST_F(PatientEducationCommands, APickListConfirmedWithNothingTickedSendsNothingAndReloads)
{
    tavPatEd &c = makeControl();
    prompts.onForm(QStringLiteral("frmLookupEd"), [](QDialog &d) {
        auto &selector = static_cast<frmLookupEd &>(d);
        selector.opt[frmLookupEd::PickList]->click();
        // With a length and zero topics, the division into shares has no valid divisor. The
        // command has to get through this without dividing.
        selector.txtTime->setText(QStringLiteral("25")); // no topic to share it
        selector.cmdOK->click();
    });
    c.mnuCmd_Click(0);
    EXPECT_TRUE(argumentsOf("TAVVPED SET").isEmpty());
    EXPECT_EQ(loads(), 2);
    EXPECT_FALSE(c.keptSelector());
}

// The control must close its own modal form when it is let go. Otherwise the form would go on
// running for a control that has ended.
TEST_F(PatientEducationCommands, TerminateClosesTheFormTheControlHasOpen)
{
    tavPatEd &c = makeControl();
    bool closed = false;
    prompts.onForm(QStringLiteral("frmLookupEd"), [&](QDialog &d) {
        // Terminate is called from inside the form's script, that is, while mnuCmd_Click is still
        // on the call stack. The dialog object still exists afterwards, so its visibility can be
        // read.
        c.Terminate(); // the host lets the control go while its selector is open
        closed = !d.isVisible();
    });
    c.mnuCmd_Click(0);
    EXPECT_TRUE(closed);
    // The control's registration for server events is gone too, so a later event can no longer
    // reach it.
    EXPECT_EQ(session().registrationCount(), 0);
    EXPECT_EQ(loads(), 1);
}

// Both commands fetch text from the server and pass it to the host's print object. The standard is
// asked for by the row's topic, 11 for event 101, and the visit detail by the visit, 456.
TEST_F(PatientEducationCommands, TheStandardAndTheVisitDetailOpenTheHostsReportWindow)
{
    tavPatEd &c = makeControl();
    reply("TAVVPED GETOS", QStringLiteral("11"), {QStringLiteral("TOPIC: DM-DIET"), QStringLiteral("OUTCOME: knows the plate")});
    reply("TAVUTL GETRPT", QStringLiteral("456"), {QStringLiteral("VISIT DETAIL")});
    c.fgData->setRow(rowOf("101"));
    c.cmdStandard->click();
    c.mnuVisitDetail->trigger();
    const auto &reports = host.print()->reports();
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[0].title, QStringLiteral("Standard"));
    // The reply's lines are joined with a carriage return and line feed after each, the last one
    // included.
    EXPECT_EQ(reports[0].text, QStringLiteral("TOPIC: DM-DIET\r\nOUTCOME: knows the plate\r\n"));
    EXPECT_EQ(reports[0].width, 80);
    EXPECT_EQ(reports[1].title, QStringLiteral("Visit Detail"));

    // An error reply is shown, not reported.
    reply("TAVVPED GETOS", QStringLiteral("22"), {QStringLiteral("-1^No standard on file")});
    c.fgData->setRow(rowOf("102"));
    prompts.answer(ui::IDOK, QStringLiteral("No standard on file"), QStringLiteral("Error"));
    c.mnuStandard->trigger();
    // Still two reports: a reply starting with -1 goes to a message box, with only the text after
    // the caret shown, and opens no report window.
    EXPECT_EQ(host.print()->reports().size(), 2);
}

// Double click and the Enter keys are shortcuts for Edit and must obey the same lock as the
// command. The counter goes up only when a form really opens.
TEST_F(PatientEducationCommands, DoubleClickAndEnterEditAnEditableRowOnly)
{
    replyText("TAVVPED GETNAME", QStringLiteral("31"), QStringLiteral("TO-QUIT SMOKING"));
    tavPatEd &c = makeControl();
    int opened = 0;
    // Each call registers one form script, good for one opening, so it is called again before the
    // second shortcut. For the locked row no script is registered, because no form may appear.
    const auto expectForm = [&] {
        prompts.onForm(QStringLiteral("frmAddPatEd"), [&](QDialog &d) {
            ++opened;
            d.reject();
        });
    };
    c.fgData->setRow(rowOf("101"));
    expectForm();
    Q_EMIT c.fgData->cellDoubleClicked(rowOf("101"), 1);
    expectForm();
    QTest::keyClick(c.fgData, Qt::Key_Return);
    EXPECT_EQ(opened, 2);

    c.fgData->setRow(rowOf("102")); // its visit is locked
    Q_EMIT c.fgData->cellDoubleClicked(rowOf("102"), 1);
    // Return and the keypad's Enter are different keys in Qt. The editable row is tried with one
    // and the locked row with the other.
    QTest::keyClick(c.fgData, Qt::Key_Enter);
    EXPECT_EQ(opened, 2);
}

// The Delete key takes the same way as the command, with its question, its removal and its reload,
// but does nothing at all on a locked row.
TEST_F(PatientEducationCommands, TheDeleteKeyDeletesAnEditableRowOnly)
{
    tavPatEd &c = makeControl();
    replyText("TAVVPED PRIPRV", QStringLiteral("103"), QStringLiteral("15^JONES,BOB"));
    replyText("TAVVPED DEL", QStringLiteral("103"), QStringLiteral("1"));
    c.fgData->setRow(rowOf("103"));
    prompts.answer(ui::IDYES);
    QTest::keyClick(c.fgData, Qt::Key_Delete);
    EXPECT_EQ(argumentsOf("TAVVPED DEL"), QStringList{"103"});
    EXPECT_EQ(loads(), 2);

    // The reload put no row of interest in place, so the row is looked up and set again. The
    // server's list was not changed by this test, so 102 is still in it.
    c.fgData->setRow(rowOf("102")); // its visit is locked: no question, no call
    QTest::keyClick(c.fgData, Qt::Key_Delete);
    EXPECT_EQ(argumentsOf("TAVVPED DEL"), QStringList{"103"});
}

// The call itself fails on the first topic. Only the call error is shown: with nothing stored
// there is no summary box and no reload, but the selector is kept just as after a refusal.
TEST_F(PatientEducationCommands, AQuickSaveWhoseCallFailsStopsLikeARefusal)
{
    tavPatEd &c = makeControl();
    pickThreeTopics();
    session().reply(QStringLiteral("TAVVPED SET"), com::Variant(QStringLiteral("^11^7^456^9^3^G^8")), FakeReply::failure("link down"));
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVVPED SET"), QStringLiteral("System Error"));
    c.mnuCmd_Click(0);
    EXPECT_EQ(argumentsOf("TAVVPED SET").size(), 1);
    EXPECT_EQ(loads(), 1);
    EXPECT_TRUE(c.keptSelector());
}

// Each command and form keeps the patient and visit it began with: the host commits another
// one behind its question or while its form is open, then the user answers Yes or saves;
// nothing is stored for either patient and the user is told. With no change the steps store.
TEST_F(PatientEducationCommands, NothingIsStoredWhenThePatientOrVisitChangedBehindADoor)
{
    // Any patient's list, and every save taken.
    session().setFallback([this](const testkit::FakeCall &call) {
        if (call.name == QStringLiteral("TAVVPED GET"))
            return FakeReply::list(testkit::education::threeEvents());
        if (call.name == QStringLiteral("TAVVPED SET"))
            return FakeReply::text(QStringLiteral("104"));
        // These lists are not what the test is about, so they are answered as empty for whichever
        // patient is asked about.
        if (call.name == QStringLiteral("TAVVHF GET") || call.name == QStringLiteral("TAVEDTPR GETITEMS"))
            return FakeReply::list({});
        if (call.name == QStringLiteral("TAVUTL GETPARM"))
            return FakeReply::text(params.value(call.params.toString()));
        if (call.name == QStringLiteral("TAVUTL SETPARM"))
            return FakeReply::text(QStringLiteral("1"));
        return FakeReply::failure(QStringLiteral("no reply for ") + call.name);
    });
    replyText("TAVVPED PRIPRV", QStringLiteral("101"), QStringLiteral("15^JONES,BOB"));
    replyText("TAVVPED DEL", QStringLiteral("101"), QStringLiteral("1"));
    const auto chooseTopic = [](QDialog &d) {
        auto &selector = static_cast<frmLookupEd &>(d);
        const int row = selector.fgEd->findRow(QStringLiteral("11"), 4);
        ASSERT_GT(row, 0);
        selector.fgEd->expandTo(row);
        selector.fgEd->setRow(row);
        selector.cmdOK->click();
    };
    const auto save = [](QDialog &d) { static_cast<frmAddPatEd &>(d).cmdOK->click(); };
    const QString added = QStringLiteral("TAVVPED SET ^11^7^456^9^3^I^^^^^^^^^0^");
    const QStringList quick{"TAVVPED SET ^11^7^456^9^3^G^8", "TAVVPED SET ^12^7^456^9^3^G^8", "TAVVPED SET ^14^7^456^9^3^G^8"};
    struct Command
    {
        const char *name;
        const char *row; // the event made current ("" none)
        int index;       // 0 Add, 1 Edit, 2 Delete
        // A script receives the step that changes the context and hooks it onto one particular
        // dialog or onto the visit's preparation. The flag tells it whether that step really
        // changes the patient or visit.
        std::function<void(std::function<void()>, bool Changes)> script;
        QStringList stores;
    };
    const Command commands[] = {
        {"delete: the question", "101", 2,
         [&](std::function<void()> step, bool) {
             prompts.answer(ui::IDYES, QStringLiteral("education event?"), QStringLiteral("Remove Patient Education?")).during(step);
         },
         {"TAVVPED DEL 101"}},
        {"add: the selector open", "", 0,
         [&](std::function<void()> step, bool changes) {
             prompts.onForm(QStringLiteral("frmLookupEd"), chooseTopic).during(step);
             // After a change behind the selector the Add stops, so the event form never opens. A
             // script registered for it would remain unused and fail the check at the end of the
             // round.
             if (!changes)
                 prompts.onForm(QStringLiteral("frmAddPatEd"), save);
         },
         {added}},
        {"add: the form open", "", 0,
         [&](std::function<void()> step, bool) {
             prompts.onForm(QStringLiteral("frmLookupEd"), chooseTopic);
             prompts.onForm(QStringLiteral("frmAddPatEd"), save).during(step);
         },
         {added}},
        {"add: the visit prepared at the save", "", 0,
         [&](std::function<void()> step, bool) {
             prompts.onForm(QStringLiteral("frmLookupEd"), chooseTopic);
             prompts.onForm(QStringLiteral("frmAddPatEd"), save);
             // Runs the step while the host is preparing the visit for the save. Both forms are
             // closed or confirmed by then, so this is the last point at which the context can
             // change before the save is sent.
             host.encounter()->duringPrepare(step, 44);
         },
         {added}},
        {"quick save: the selector open", "", 0,
         [&](std::function<void()> step, bool) {
             pickThreeTopics();
             prompts.during(step);
         },
         quick},
        {"quick save: the visit prepared", "", 0,
         [&](std::function<void()> step, bool) {
             pickThreeTopics();
             host.encounter()->duringPrepare(step, 44);
         },
         quick},
        {"edit: the form open", "101", 1,
         [&](std::function<void()> step, bool) { prompts.onForm(QStringLiteral("frmAddPatEd"), save).during(step); },
         {"TAVVPED SET 101^11^7^456^9^3^I^15^^Plate method^GS^Eat vegetables^^^^0^"}},
    };
    for (const Command &command : commands) {
        for (const ContextChange &change : ContextChanges) {
            SCOPED_TRACE(std::string(command.name) + ", " + change.name);
            // Puts the host back on patient 7 and visit 456, since the round before may have left
            // it on another one.
            ContextChange::begin(host, 7, 456);
            tavPatEd &c = makeControl();
            if (*command.row)
                c.fgData->setRow(rowOf(command.row));
            // The calls made while the control was built are dropped, so that the comparison below
            // sees only what the command sent.
            session().clearCalls();
            command.script([&] { change.commit(host); }, change.changes());
            // The box telling the user about the change comes after the command's own dialogs, and
            // it is registered after them too.
            change.expectTold(prompts);
            c.mnuCmd_Click(command.index);
            // For a real change the expected list is empty; for a change that alters nothing it is
            // the command's full list of saves. The second case shows that the commands do not
            // stop without reason.
            EXPECT_EQ(CallsOf(session(), {"TAVVPED SET", "TAVVPED DEL"}), change.changes() ? QStringList() : command.stores);
            EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
            // A selector kept for another patient is not offered again.
            EXPECT_FALSE(c.keptSelector() && change.changes());
            control->Terminate();
            control.reset();
        }
    }
}

// The host lets the control go behind the first question of each command or form: what runs
// under the question stops when it closes, sends nothing and shows nothing more.
TEST_F(PatientEducationCommands, LetGoBehindACommandsFirstQuestionItStopsQuietly)
{
    RegisterControlLibrary(QStringLiteral(ZV_KEPTAVPATIENTED_FILE));
    // Both delete calls have good answers, so a Delete that carried on after the control was let
    // go would reach the server and be noticed, instead of stopping on a missing reply.
    replyText("TAVVPED PRIPRV", QStringLiteral("101"), QStringLiteral("15^JONES,BOB"));
    replyText("TAVVPED DEL", QStringLiteral("101"), QStringLiteral("1"));
    // Works through object names and general widget types. The control here comes from the
    // registered library, so the test does not cast the form to its own class.
    const auto chooseTopic = [](QDialog &d) {
        auto *tree = d.findChild<grid::Grid *>(QStringLiteral("fgEd"));
        const int row = tree->findRow(QStringLiteral("11"), 4);
        tree->expandTo(row);
        tree->setRow(row);
        click(d, "cmdOK");
    };
    struct Command
    {
        const char *name;
        const char *row;
        const char *button;
        // The door is the dialog or preparation during which the control is let go; the script
        // hangs the given step on it and still lets the dialog be answered afterwards.
        std::function<void(std::function<void()>)> door;
    } commands[] = {
        {"add: the selector", "", "cmd(0)",
         [&](std::function<void()> step) { prompts.onForm(QStringLiteral("frmLookupEd"), chooseTopic).during(step); }},
        {"add: the form", "", "cmd(0)",
         [&](std::function<void()> step) {
             prompts.onForm(QStringLiteral("frmLookupEd"), chooseTopic);
             prompts.onForm(QStringLiteral("frmAddPatEd"), [](QDialog &d) { click(d, "cmdOK"); }).during(step);
         }},
        {"quick save: the visit prepared", "", "cmd(0)",
         [&](std::function<void()> step) {
             // The library's own selector: seen through its controls only.
             prompts.onForm(QStringLiteral("frmLookupEd"), [](QDialog &d) {
                 d.findChild<QRadioButton *>(QStringLiteral("opt(3)"))->click();
                 d.findChild<QListWidget *>(QStringLiteral("lstItems"))->item(0)->setCheckState(Qt::Checked);
                 click(d, "cmdOK");
             });
             host.encounter()->duringPrepare(step, 44);
         }},
        {"edit: the form", "101", "cmd(1)",
         [&](std::function<void()> step) {
             prompts.onForm(QStringLiteral("frmAddPatEd"), [](QDialog &d) { click(d, "cmdOK"); }).during(step);
         }},
        {"delete: the question", "101", "cmd(2)",
         [&](std::function<void()> step) { prompts.answer(ui::IDYES, QStringLiteral("education event?")).during(step); }},
    };
    for (const Command &command : commands) {
        SCOPED_TRACE(command.name);
        // A fresh control is made for each command, as the one before was let go during its own
        // round.
        SiteControl c(KepTavPatientED::ids::tavPatEdProgId());
        auto *grid = c.widget->findChild<grid::Grid *>(QStringLiteral("fgData"));
        if (*command.row)
            grid->setRow(grid->findRow(QString::fromLatin1(command.row), tavPatEd::ColVpedIen));
        // The door is handed over as a function, so the helper can supply the step that lets the
        // control go, and the last argument is the click that starts the command.
        ExpectQuietWhenLetGoBehindADoor(c.site, session(), prompts, command.door,
                                        [&] { ClickEnabled(c.widget, command.button); });
    }
}

namespace {

// How one save of a command fails: the call does not go through, or the server refuses it.
struct SaveRefusal
{
    const char *name;
    bool failedCall;
};
constexpr SaveRefusal SaveRefusals[] = {{"a failed call", true}, {"an error reply", false}};

} // namespace

// A quick save stores one event per ticked topic. Refused at any topic, what it stored stays
// and is listed, the user is told which topics wait, and the next Add's OK stores just those,
// each with the share of the length it had: over both saves each topic is stored once.
TEST_F(PatientEducationCommands, AQuickSaveRefusedPartWayStoresEachTopicOnceOverTheRetry)
{
    // The lengths follow from 25 minutes over three topics, 8 each. Refused at 11, nothing is
    // stored and the box keeps 25; refused at 12, two topics are left with 16; refused at 14, one
    // is left with 8.
    const struct
    {
        const char *refused; // the topic whose save fails
        const char *told;    // "" when nothing was stored
        QStringList waiting; // ticked at the next Add
        const char *length;  // the length box then
    } rows[] = {
        {"11", "", {"11", "12", "14"}, "25"},
        {"12", "Stored: Dm-Diet\r\nNot stored: Dm-Exercise, Dm-Medications", {"12", "14"}, "16"},
        {"14", "Stored: Dm-Diet, Dm-Exercise\r\nNot stored: Dm-Medications", {"14"}, "8"},
    };
    // The server lists each event it stores; one topic is refused until told otherwise.
    QStringList events;
    QStringList stored;
    QString refused;
    bool failedCall = false;
    session().setFallback([&](const testkit::FakeCall &call) {
        if (call.name == QStringLiteral("TAVVPED SET")) {
            // Sections count from zero, and the argument starts with an empty piece, so section 1
            // of ^11^7^456 is the topic, 11.
            const QString topic = call.params.toString().section(u'^', 1, 1);
            if (topic == refused)
                return failedCall ? FakeReply::failure(QStringLiteral("link down")) : FakeReply::text(QStringLiteral("-1^Topic retired"));
            stored << call.params.toString();
            // stored has already grown by one here, so the first new event is 201 and the next
            // 202, clear of the numbers 101 to 103 already in the list.
            const QString vped = QString::number(200 + stored.size());
            events << testkit::education::record({{1, "DM-TOPIC"}, {14, vped}, {15, "456"}, {16, topic}});
            // The list's answers are renewed after each stored event, so the reload that follows
            // the stop shows what was stored.
            testkit::education::answerRoad(session(), events);
            return FakeReply::text(vped);
        }
        if (call.name == QStringLiteral("TAVUTL GETPARM"))
            return FakeReply::text(params.value(call.params.toString()));
        if (call.name == QStringLiteral("TAVUTL SETPARM"))
            return FakeReply::text(QStringLiteral("1"));
        return FakeReply::failure(QStringLiteral("no reply for ") + call.name);
    });
    // What the answers above hold goes before they do.
    const auto answersEnd = qScopeGuard([this] {
        session().setFallback([](const testkit::FakeCall &call) { return FakeReply::failure(QStringLiteral("no reply for ") + call.name); });
    });
    for (const auto &row : rows) {
        for (const SaveRefusal &refusal : SaveRefusals) {
            SCOPED_TRACE(std::string(row.refused) + ", " + refusal.name);
            events = testkit::education::threeEvents();
            stored.clear();
            refused = QString::fromLatin1(row.refused);
            failedCall = refusal.failedCall;
            testkit::education::answerRoad(session(), events);
            tavPatEd &c = makeControl();
            pickThreeTopics();
            if (refusal.failedCall)
                prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVVPED SET"), QStringLiteral("System Error"));
            else
                prompts.answer(ui::IDOK, QStringLiteral("Topic retired"));
            // Refused at the first topic there is nothing to sum up, so the error box is the only
            // one.
            if (*row.told)
                prompts.answer(ui::IDOK, QString::fromLatin1(row.told), QStringLiteral("Education Events Not All Stored"));
            c.mnuCmd_Click(0);
            ASSERT_TRUE(c.keptSelector());
            // The events stored are in the list.
            for (const QString &save : std::as_const(stored))
                EXPECT_GT(c.fgData->findRow(save.section(u'^', 1, 1), tavPatEd::ColEdtIen), 0) << save.toStdString();
            EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();

            // An empty value matches no topic, so from here on each save is accepted.
            refused.clear();
            prompts.onForm(QStringLiteral("frmLookupEd"), [&](QDialog &d) {
                auto &selector = static_cast<frmLookupEd &>(d);
                EXPECT_EQ(selector.tickedTopics(), row.waiting);
                EXPECT_EQ(selector.txtTime->text(), QString::fromLatin1(row.length));
                selector.cmdOK->click();
            });
            // The shares come out the same on the retry: 25 over three, 16 over two and 8 over one
            // each give 8 minutes.
            c.mnuCmd_Click(0);
            EXPECT_FALSE(c.keptSelector());
            // The saves are sorted before comparing, so the order over the two Adds does not
            // matter. A topic stored twice would still show, as sorting does not remove
            // duplicates.
            stored.sort();
            EXPECT_EQ(stored, (QStringList{"^11^7^456^9^3^G^8", "^12^7^456^9^3^G^8", "^14^7^456^9^3^G^8"}));
            control->Terminate();
            control.reset();
        }
    }
}

// A quick save whose topic's reply was lost reads the visit's events again: found, it goes on;
// not on file, it stops as at a refusal and the next Add's OK stores what waits; unclear, the
// topic is neither sent again nor left ticked, and the box names the topics held back, which
// wait ticked for the next Add. Over both saves each topic is stored once, and
// another patient committed behind a stop's box is said once, keeping no selector whose ticks
// the next Add could not show.
TEST_F(PatientEducationCommands, AQuickSaveWhoseReplyIsLostIsReadBackAndStoresEachTopicOnce)
{
    const QString lost = QStringLiteral("No Reply from the Server");
    // The names say whether the server stored the event before its reply was lost, and whether the
    // read that follows fails. In the two last cases another patient is committed while the first
    // box is shown.
    enum class Fault { RunLost, NotRunLost, RunLostUnread, RefusedThenAnotherPatient, RunLostThenAnotherPatient };
    const struct
    {
        const char *name;
        Fault fault;
        // Several boxes can belong to one stop. Each text is only a part of the box, and is split
        // from its title at the bar when the answers are registered.
        QStringList told; // "text|title", the stop's boxes
        QStringList waiting; // ticked at the next Add; none when no selector is kept
        const char *length;
        const char *faulty = "12"; // the topic whose save meets the fault
        // Needed for the case where the last topic is unclear: nothing is left to tick, yet the
        // selector is kept, which the empty waiting list alone would not tell.
        bool keptUnticked = false; // a selector is kept with no topic left to tick
    } rows[] = {
        {"run, its reply lost", Fault::RunLost,
         {"The server did not answer, but the education event Dm-Exercise is on file.|" + lost}, {}, ""},
        {"not run, its reply lost", Fault::NotRunLost,
         {"the education event Dm-Exercise is not on file: nothing was stored.|" + lost,
          "Stored: Dm-Diet\r\nNot stored: Dm-Exercise, Dm-Medications\r\n\r\nAdd shows|Education Events Not All Stored"},
         {"12", "14"}, "16"},
        {"run, its reply lost, the events unread", Fault::RunLostUnread,
         {"it cannot be told whether the education event Dm-Exercise was stored. The list is read again: check it before you "
          "add anything again. Not sent until that is known: the education event Dm-Medications.|" + lost,
          "Stored: Dm-Diet\r\nPerhaps stored (check the list): Dm-Exercise\r\nNot stored: Dm-Medications|Education Events Not All "
          "Stored"},
         {"14"}, "8"},
        {"run, its reply lost, another patient behind the box", Fault::RunLostThenAnotherPatient,
         {"The server did not answer, but the education event Dm-Exercise is on file.|" + lost,
          "The patient changed to SECOND,PATIENT while the message was shown; stored: Dm-Diet, Dm-Exercise; not stored: "
          "Dm-Medications.|Patient Changed"},
         {}, ""},
        {"the first topic's reply lost, the events unread: no line of topics stored", Fault::RunLostUnread,
         {"it cannot be told whether the education event Dm-Diet was stored.|" + lost,
          "Perhaps stored (check the list): Dm-Diet\r\nNot stored: Dm-Exercise, Dm-Medications|Education Events Not All Stored"},
         {"12", "14"}, "16", "11"},
        {"the last topic's reply lost, the events unread: no line of topics not stored", Fault::RunLostUnread,
         {"it cannot be told whether the education event Dm-Medications was stored.|" + lost,
          "Stored: Dm-Diet, Dm-Exercise\r\nPerhaps stored (check the list): Dm-Medications|Education Events Not All Stored"},
         {}, "", "14", true},
        {"refused, another patient behind its box", Fault::RefusedThenAnotherPatient,
         {"Topic retired|Error",
          "The patient changed to SECOND,PATIENT while the error was shown; stored: Dm-Diet; not stored: Dm-Exercise, "
          "Dm-Medications.|Patient Changed"},
         {}, ""},
    };
    QStringList events;
    QStringList stored;
    Fault fault = Fault::RunLost;
    QString faulty;
    bool faultDone = false;
    bool unread = false;
    session().setFallback([&](const testkit::FakeCall &call) {
        if (call.name == QStringLiteral("TAVVPED SET")) {
            const QString topic = call.params.toString().section(u'^', 1, 1);
            // exchange is reached only when the topic matches, so other topics do not use up the
            // fault. The first save of the faulty topic meets it, and a second one, at the next
            // Add, goes through.
            const bool failing = topic == faulty && !std::exchange(faultDone, true);
            if (failing && fault == Fault::RefusedThenAnotherPatient)
                return FakeReply::text(QStringLiteral("-1^Topic retired"));
            // Returns before anything is recorded: this is the case where the save never ran, so
            // the read-back does not find the event.
            if (failing && fault == Fault::NotRunLost)
                return FakeReply::lost();
            stored << call.params.toString();
            const QString vped = QString::number(200 + stored.size());
            // Built from the save's own argument, so the event read back has the contents that
            // were sent and can be recognised as the one in question.
            events << testkit::education::recordOfSave(call.params.toString(), vped, QStringLiteral("DM-TOPIC"));
            testkit::education::answerRoad(session(), events);
            // The event is on file by now, and only the answer is withheld.
            if (failing) {
                unread = fault == Fault::RunLostUnread;
                return FakeReply::lost();
            }
            return FakeReply::text(vped);
        }
        // The list of the other patient, number 8, whom the host commits in two of the cases.
        if (call.name == QStringLiteral("TAVVPED GET") && call.params.toString() == QLatin1String("8"))
            return FakeReply::list({});
        if (call.name == QStringLiteral("TAVVPED GET") && call.params.toString() == QLatin1String("7^456")) {
            // Only one read of the visit's events fails; the flag is cleared by that same read, so
            // later reads work again.
            if (std::exchange(unread, false))
                return FakeReply::failure(QStringLiteral("link down"));
            QStringList atVisit;
            for (const QString &event : std::as_const(events))
                if (event.section(u'^', 14, 14) == QLatin1String("456"))
                    atVisit << event;
            return FakeReply::list(atVisit);
        }
        if (call.name == QStringLiteral("TAVUTL GETPARM"))
            return FakeReply::text(params.value(call.params.toString()));
        if (call.name == QStringLiteral("TAVUTL SETPARM"))
            return FakeReply::text(QStringLiteral("1"));
        return FakeReply::failure(QStringLiteral("no reply for ") + call.name);
    });
    const auto answersEnd = qScopeGuard([this] {
        session().setFallback([](const testkit::FakeCall &call) { return FakeReply::failure(QStringLiteral("no reply for ") + call.name); });
    });
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        events = testkit::education::threeEvents();
        stored.clear();
        fault = row.fault;
        faulty = QString::fromLatin1(row.faulty);
        faultDone = false;
        testkit::education::answerRoad(session(), events);
        // Two of the cases leave the host on patient 8, so each round begins by going back to
        // patient 7 and visit 456.
        ContextChange::begin(host, 7, 456);
        tavPatEd &c = makeControl();
        pickThreeTopics();
        for (const QString &box : row.told) {
            auto &answer = prompts.answer(ui::IDOK, box.section(u'|', 0, 0), box.section(u'|', 1, 1));
            // The change of patient is tied to the first box of the stop. The box about the
            // changed patient has to follow it, once, in place of the usual summary.
            if ((row.fault == Fault::RefusedThenAnotherPatient && box.startsWith(QLatin1String("Topic retired")))
                || (row.fault == Fault::RunLostThenAnotherPatient && box.startsWith(QLatin1String("The server did not answer"))))
                answer.during([this] { host.changePatient(8, QStringLiteral("SECOND,PATIENT")); });
        }
        c.mnuCmd_Click(0);
        // A selector is kept when topics wait, or in the one case with nothing left to tick. After
        // a change of patient it is not kept, although topics were left unsaved.
        EXPECT_EQ(c.keptSelector() != nullptr, !row.waiting.isEmpty() || row.keptUnticked);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        // No line of what stands is left without its topics.
        for (const QString &message : prompts.messages())
            EXPECT_FALSE(message.contains(QStringLiteral(": \r\n")) || message.endsWith(QStringLiteral(": "))
                         || message.contains(QStringLiteral(": ;")))
                << message.toStdString();
        if (!row.waiting.isEmpty()) {
            prompts.onForm(QStringLiteral("frmLookupEd"), [&](QDialog &d) {
                auto &selector = static_cast<frmLookupEd &>(d);
                EXPECT_EQ(selector.tickedTopics(), row.waiting);
                EXPECT_EQ(selector.txtTime->text(), QString::fromLatin1(row.length));
                selector.cmdOK->click();
            });
            c.mnuCmd_Click(0);
            EXPECT_FALSE(c.keptSelector());
        }
        stored.sort();
        const QStringList all{"^11^7^456^9^3^G^8", "^12^7^456^9^3^G^8", "^14^7^456^9^3^G^8"};
        // mid(0, 1) is the save of topic 11 alone, stored before 12 was refused. mid(0, 2) adds
        // 12, whose save ran although its reply was lost; 14 must not follow once the patient has
        // changed.
        const QStringList expected = row.fault == Fault::RefusedThenAnotherPatient   ? all.mid(0, 1)
                                     : row.fault == Fault::RunLostThenAnotherPatient ? all.mid(0, 2)
                                                                                     : all;
        EXPECT_EQ(stored, expected) << "each topic stored once, none for another patient";
        control->Terminate();
        control.reset();
    }
}

// An event form's save or a delete whose reply was lost reads the patient's events again: the
// user hears what stands, the list shows it, and no second OK or Delete sends it again.
TEST_F(PatientEducationCommands, AnEventSaveOrDeleteWhoseReplyIsLostIsReadBack)
{
    const QString lost = QStringLiteral("No Reply from the Server");
    const QStringList three = testkit::education::threeEvents();
    // An edit closes its form when the change is on file or its state is unclear, and leaves it
    // open only when the change is known not to be stored. Then the user can press OK again with
    // the entries still there.
    const struct
    {
        const char *name;
        bool edit;     // else a delete
        bool ran;      // the server did it
        bool unread;   // the events cannot be read again
        const char *told;
        bool formOpen; // after the save
    } rows[] = {
        {"an edit went", true, true, false, "The server did not answer, but the change of the Dm-Diet And Exercise education event is on file.", false},
        {"an edit did not go", true, false, false, "the change of the Dm-Diet And Exercise education event is not on file: nothing was stored.", true},
        {"an edit unread", true, true, true, "it cannot be told whether the change of the Dm-Diet And Exercise education event was stored.", false},
        {"a delete went", false, true, false, "The server did not answer, but the Dm-Diet And Exercise education event was deleted.", false},
        {"a delete did not go", false, false, false, "the Dm-Diet And Exercise education event is still on file: it was not deleted.",
         false},
        {"a delete unread", false, true, true, "it cannot be told whether the Dm-Diet And Exercise education event was deleted.", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QStringList events = three;
        testkit::education::answerRoad(session(), events);
        tavPatEd &c = makeControl();
        session().clearCalls();
        const auto eventsNow = [&] {
            testkit::education::answerRoad(session(), events);
            // Has to come after answerRoad, which sets the patient's list again; the failure for
            // patient 7 then takes the place of that answer.
            if (row.unread)
                session().reply(QStringLiteral("TAVVPED GET"), com::Variant(QStringLiteral("7")), FakeReply::failure(QStringLiteral("down")));
        };
        const QString rpc = row.edit ? QStringLiteral("TAVVPED SET") : QStringLiteral("TAVVPED DEL");
        session().setFallback([&](const testkit::FakeCall &call) {
            if (call.name == QStringLiteral("TAVUTL GETPARM"))
                return FakeReply::text(params.value(call.params.toString()));
            if (call.name == QStringLiteral("TAVUTL SETPARM"))
                return FakeReply::text(QStringLiteral("1"));
            if (call.name != rpc)
                return FakeReply::failure(QStringLiteral("no reply for ") + call.name);
            if (row.ran && row.edit) {
                // Field 7, counted from zero, holds the comment. It receives the same text the
                // form sends, so the read-back can tell that the change is on file.
                QStringList fields = events[0].split(u'^');
                fields[7] = QStringLiteral("Now with a comment");
                events[0] = fields.join(u'^');
            } else if (row.ran) {
                // The first record is event 101, the one being deleted, so a read-back that no
                // longer finds it means that the delete ran.
                events.removeFirst();
            }
            // The list's answers are changed before the lost reply is returned, because the
            // read-back follows at once.
            eventsNow();
            return FakeReply::lost();
        });
        replyText("TAVVPED PRIPRV", QStringLiteral("101"), QStringLiteral("9^DEMO,USER"));
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told), lost);
        // The list read again fails as the read-back did.
        if (row.unread)
            prompts.answer(ui::IDOK, QStringLiteral("TAVVPED GET"), QStringLiteral("System Error"));
        bool formOpen = false;
        c.fgData->setRow(rowOf("101"));
        if (row.edit) {
            prompts.onForm(QStringLiteral("frmAddPatEd"), [&](QDialog &d) {
                auto &form = static_cast<frmAddPatEd &>(d);
                form.txtComment->setPlainText(QStringLiteral("Now with a comment"));
                form.cmdOK->click();
                // Read right after the click, while the script is still running. A form that stays
                // open is then cancelled; otherwise the command would go on waiting for it.
                formOpen = form.isVisible();
                if (formOpen)
                    form.cmdCancel->click();
            });
            c.mnuCmd_Click(1);
        } else {
            prompts.answer(ui::IDYES, QStringLiteral("Dm-Diet And Exercise education event?"));
            c.mnuCmd_Click(2);
        }
        EXPECT_EQ(formOpen, row.formOpen);
        // One call in each case, also when the server did not do it: the control only reports the
        // outcome and leaves the repeat to the user.
        EXPECT_EQ(session().callsOf(rpc).size(), 1) << "sent once";
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        // The fallback refers to this round's events and row, so it is replaced before the control
        // is ended and before those variables go out of scope.
        session().setFallback([](const testkit::FakeCall &call) { return FakeReply::failure(QStringLiteral("no reply for ") + call.name); });
        control->Terminate();
        control.reset();
    }
}

// An event form's save whose reply was lost with the connection, the user saying No to
// reconnecting: the box says it cannot be told now and offers the sign-on, and the form stays
// with its entries. Signed on from the box, the form reads the events at once; not, the next
// Save once connected reads them first. Found, the form is done; not on file, it is stored
// then, once.
TEST_F(PatientEducationCommands, ASaveLostWhileSignedOffKeepsTheFormAndIsLookedForOnceSignedOnAgain)
{
    const QString lost = QStringLiteral("No Reply from the Server");
    const QString set = QStringLiteral("TAVVPED SET");
    const QStringList three = testkit::education::threeEvents();
    // Stands in for the host's sign-on: it marks the session as connected and reports success. The
    // box's Retry answer leads to it, while the cases ending with OK connect by hand further down.
    zv::SetSignOnAgainHandler([this](QWidget *) {
        session().setConnectionState(1);
        return true;
    });
    // The handler is global and holds this fixture, so it has to be removed even when the test
    // leaves early.
    const auto noHandler = qScopeGuard([] { zv::SetSignOnAgainHandler(nullptr); });
    const struct
    {
        const char *name;
        bool ran;
        bool fromBox; // signed on from the box, or OK there and Save again once connected
        const char *found;
        // One save when the change had gone through, two when it had not: the first was lost
        // without running, the second stores it.
        int sets;
    } rows[] = {
        {"the change went, signed on from the box", true, true, "The change of the Dm-Diet And Exercise education event is on file.", 1},
        {"the change never ran, signed on from the box", false, true,
         "The change of the Dm-Diet And Exercise education event is not on file: this Save stores it now.", 2},
        {"the change went, Save again once connected", true, false,
         "The change of the Dm-Diet And Exercise education event is on file.", 1},
        {"the change never ran, Save again once connected", false, false,
         "The change of the Dm-Diet And Exercise education event is not on file: this Save stores it now.", 2},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QStringList events = three;
        testkit::education::answerRoad(session(), events);
        tavPatEd &c = makeControl();
        session().clearCalls();
        int sets = 0;
        session().setFallback([&](const testkit::FakeCall &call) {
            if (call.name == QStringLiteral("TAVUTL GETPARM"))
                return FakeReply::text(params.value(call.params.toString()));
            if (call.name == QStringLiteral("TAVUTL SETPARM"))
                return FakeReply::text(QStringLiteral("1"));
            if (call.name != set)
                return FakeReply::failure(QStringLiteral("no reply for ") + call.name);
            ++sets;
            // A second save is always carried out; the first only in the cases where the change
            // went. Either way the record ends up with the new comment.
            if (sets > 1 || row.ran) {
                QStringList fields = events[0].split(u'^');
                fields[7] = QStringLiteral("Now with a comment");
                events[0] = fields.join(u'^');
                testkit::education::answerRoad(session(), events);
            }
            // Only the first reply is lost. A repeated save is answered with 101, the number of
            // the event edited.
            return sets > 1 ? FakeReply::text(QStringLiteral("101")) : FakeReply::lost();
        });
        // Retry signs on from the box, and the form then looks for the event without another
        // click. OK only closes the box and leaves the form waiting with its entries.
        prompts.answer(row.fromBox ? ui::IDRETRY : ui::IDOK,
                       QStringLiteral("the connection to it is gone, so it cannot be told now whether the change of the "
                                      "Dm-Diet And Exercise education event was stored. Your entries are kept: once you are signed "
                                      "on again, Save looks for it first and sends only what is missing."),
                       lost);
        prompts.answer(ui::IDOK, QString::fromLatin1(row.found), lost);
        bool keptOpen = false;
        bool closed = false;
        c.fgData->setRow(rowOf("101"));
        prompts.onForm(QStringLiteral("frmAddPatEd"), [&](QDialog &d) {
            auto &form = static_cast<frmAddPatEd &>(d);
            form.txtComment->setPlainText(QStringLiteral("Now with a comment"));
            // Switched on for this one click, so that the lost reply takes the connection with it,
            // and off again right after, before a second Save.
            session().setConnectionGoesWithLostReply(true); // the user says No to reconnecting
            form.cmdOK->click();
            session().setConnectionGoesWithLostReply(false);
            if (!row.fromBox) {
                keptOpen = form.isVisible() && form.txtComment->toPlainText() == QLatin1String("Now with a comment");
                session().setConnectionState(1); // signed on by the host's own way
                // This second Save reads the events first. It sends the change only if it is not
                // found there, so the entries cannot be stored twice.
                form.cmdOK->click();
            }
            closed = !form.isVisible();
            // A form left open by a failed case is cancelled, so that the command can return and
            // the checks below can report it.
            if (form.isVisible())
                form.cmdCancel->click();
        });
        c.mnuCmd_Click(1);
        if (!row.fromBox)
            EXPECT_TRUE(keptOpen) << "the form waits with its entries";
        EXPECT_TRUE(closed);
        EXPECT_EQ(sets, row.sets) << "a change on file is never sent again";
        // The final record is the same in all four cases, whether the first or the second save
        // wrote it.
        EXPECT_EQ(events[0].section(u'^', 7, 7), QStringLiteral("Now with a comment"));
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        session().setFallback([](const testkit::FakeCall &call) { return FakeReply::failure(QStringLiteral("no reply for ") + call.name); });
        control->Terminate();
        control.reset();
    }
}

// Delete asks the server for the visit's primary provider, then deletes. A failed or refused
// step deletes nothing and keeps the list, the user hears what stands (never an ownership box
// naming no primary provider), and a delete made again sends the one removal.
TEST_F(PatientEducationCommands, ADeleteFailingAtEitherStepKeepsTheEventAndARetrySendsOneRemoval)
{
    for (const SaveRefusal &refusal : SaveRefusals) {
        SCOPED_TRACE(refusal.name);
        // The same failing answer serves for both steps, the read of the primary provider and the
        // removal.
        const FakeReply failing = refusal.failedCall ? FakeReply::failure(QStringLiteral("link down"))
                                                     : FakeReply::text(QStringLiteral("-1^Event locked"));
        const auto expectFailure = [&](const char *rpc) {
            if (refusal.failedCall)
                prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: ") + QLatin1String(rpc),
                               QStringLiteral("System Error"));
            else
                prompts.answer(ui::IDOK, QStringLiteral("Event locked"), QStringLiteral("Error"));
        };
        tavPatEd &c = makeControl();
        session().clearCalls();
        // Boxes of the round before are forgotten, so that the count of one message below is about
        // this round only.
        prompts.clearShown();

        // Unread, the primary provider is nobody: another educator's event is not deleted, and
        // the failure's box is all that is said.
        session().reply(QStringLiteral("TAVVPED PRIPRV"), com::Variant(QStringLiteral("102")), failing);
        expectFailure("TAVVPED PRIPRV");
        c.fgData->setRow(rowOf("102"));
        c.mnuCmd_Click(2);
        EXPECT_EQ(prompts.messages().size(), 1);
        // The user's own event needs no primary provider: a failed read asks all the same.
        session().reply(QStringLiteral("TAVVPED PRIPRV"), com::Variant(QStringLiteral("101")), failing);
        session().reply(QStringLiteral("TAVVPED DEL"), com::Variant(QStringLiteral("101")), failing);
        // For the user's own event, only a failed call shows a box at the provider step. An error
        // reply there is passed over without one, and the question follows in both cases.
        if (refusal.failedCall)
            expectFailure("TAVVPED PRIPRV");
        prompts.answer(ui::IDYES, QStringLiteral("Dm-Diet And Exercise education event?"));
        expectFailure("TAVVPED DEL");
        // A failed call gives no reason of its own, so a second box says that the event was not
        // deleted. After an error reply the server's text is enough.
        if (refusal.failedCall)
            prompts.answer(ui::IDOK, QStringLiteral("The Dm-Diet And Exercise education event was not deleted. Please try again."),
                           QStringLiteral("Education Not Deleted"));
        c.fgData->setRow(rowOf("101"));
        c.mnuCmd_Click(2);
        // The count starts from the clearing above, which dropped the first load, so 0 means that
        // no failed step read the list again.
        EXPECT_EQ(loads(), 0) << "the list is kept";
        EXPECT_EQ(keys(), (QStringList{"103", "101", "102"}));
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();

        replyText("TAVVPED PRIPRV", QStringLiteral("101"), QStringLiteral("15^JONES,BOB"));
        replyText("TAVVPED DEL", QStringLiteral("101"), QStringLiteral("1"));
        prompts.answer(ui::IDYES, QStringLiteral("Dm-Diet And Exercise education event?"));
        c.fgData->setRow(rowOf("101"));
        c.mnuCmd_Click(2);
        // The first 101 is the failed removal and the second the repeated one. 102 is absent,
        // because its delete stopped at the provider step.
        EXPECT_EQ(argumentsOf("TAVVPED DEL"), (QStringList{"101", "101"}));
        EXPECT_EQ(loads(), 1);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        control->Terminate();
        control.reset();
    }
}
