/*
 * Drives the visit services control through its buttons, menu actions, keys and methods, and
 * checks which calls reach the fake server, which prompts appear and which row ends up current. A
 * test first shapes server.services and the fake replies, then makes the control, acts, and
 * compares loads(), the call log and the captured values. Prompts have to be queued before the
 * action that raises them, because the command runs through its message boxes before it returns.
 * The entry form is stood in for: saved is what it reports back, while added and edited hold what
 * the control handed to it.
 */
#include "VCptFixture.h"

#include "platform/ui/MessageFlags.h"
#include "testkit/WaitFor.h"
#include "platform/ui/Prompts.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <utility>

using KepTavVCPT::tavVCPT;
namespace ui = zv::ui;
using zv::testkit::waitFor;

namespace {

// Expected prompt texts. The last two belong to the same command: selectFirst is shown when no row
// is current, confirmDelete once there is one.
const QString noActiveVisit = QStringLiteral("Cannot add the procedure because an active visit has not been selected.");
const QString selectFirst = QStringLiteral("You must first select the procedure that you wish to delete from the current visit.");
const QString confirmDelete = QStringLiteral("Are you sure you want to delete the procedure entry?");

// Three services that differ where the commands branch: 7001 has a CPT entry and a modifier, 7002
// is the principal one, and 7003 carries a transaction code in piece 16 and no file name in piece
// 19.
class VisitServiceCommands : public VCptFixture
{
protected:
    void SetUp() override
    {
        // The base has to be set up first, as the services are then put into its server. The
        // control is not made here, so a test can still change services, parameters or replies
        // before its first load.
        VCptFixture::SetUp();
        server.services = {service("7001", "99213", "OFFICE VISIT", "follow up visit", "", {{13, "4455"}, {9, "25~SIGNIFICANT SERVICE"}}),
                           service("7002", "90700", "DTAP VACCINE", "", "Y", {{13, "4460"}}),
                           service("7003", "A100", "ROOM CHARGE", "", "", {{16, "31"}, {19, ""}})};
    }
};

} // namespace

// Add hands the form one flag, worked out from the rows loaded. The comparison is case sensitive:
// "Y" gives true, while "y" gives false just as a blank does.
TEST_F(VisitServiceCommands, AddTellsTheFormWhetherTheVisitHasItsPrincipalServiceExactlyAsY)
{
    struct Row
    {
        const char *name;
        const char *prim; // the Prim of service 7002
        bool expected;
    };
    const Row rows[] = {{"one row is principal", "Y", true}, {"lower case only", "y", false}, {"none", "", false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Only service 7002 is replaced; 7001 and 7003 have a blank Prim, so the flag expected in
        // a pass depends on this one row.
        server.services[1] = service("7002", "90700", "DTAP VACCINE", "", row.prim, {});
        // The first pass makes the control, which loads the list. Later passes keep that control
        // and commit the visit again, so the changed service is read without a new control.
        if (!control)
            makeControl();
        else
            host.encounter()->fireCommitted();
        // Emptied in each pass, so the comparison below also proves that one click opened the form
        // exactly once.
        added.clear();
        control->cmd[tavVCPT::CmdAdd]->click();
        EXPECT_EQ(added, QList<bool>{row.expected});
    }
    // One Prepare with number 44 for each of the three Add clicks.
    EXPECT_EQ(host.encounter()->prepareCalls().count(44), 3);
    // The control does not reload after its own commands.
    EXPECT_EQ(loads(), 3);
}

TEST_F(VisitServiceCommands, AddIsRefusedWithoutPermissionOrAnActiveVisit)
{
    makeControl();
    // The security reply is changed after the control was made, and CheckSecurity is called again
    // to take it in. The second half of the test does the same to give the permission back.
    visit.securityReply = QStringLiteral("0|0|0|0^0~");
    modShared::CheckSecurity(QStringLiteral("TAV DISABLE E&M EDITING"), QStringLiteral("TAVZ VCPT EDIT"));
    prompts.answer(ui::IDOK, QStringLiteral("You do not have either the 'PROVIDER' or the 'TAVZ VCPT EDIT' security keys"),
                   QStringLiteral("Insufficient Permissions"));
    // Calling cmd_Click directly bypasses the button's enabled state, so it is the command's own
    // permission check that has to refuse. The check comes before the host's Prepare: number 44
    // must not show up in its calls.
    control->cmd_Click(tavVCPT::CmdAdd);
    EXPECT_TRUE(added.isEmpty());
    EXPECT_FALSE(host.encounter()->prepareCalls().contains(44));

    visit.securityReply = QStringLiteral("1|0|0|1^0~");
    modShared::CheckSecurity(QStringLiteral("TAV DISABLE E&M EDITING"), QStringLiteral("TAVZ VCPT EDIT"));
    // With permission back, the refusal now comes from the host: its Prepare for 44 reports
    // failure, and the form must not open. The command is started from the menu action this time.
    host.encounter()->setPrepareResult(44, false);
    prompts.answer(ui::IDOK, noActiveVisit, QStringLiteral("Active Visit Not Selected"));
    control->mnuCmd[tavVCPT::CmdAdd]->trigger();
    EXPECT_TRUE(added.isEmpty());
    // The mask 0xF0 keeps just the icon bits of the message flags, so the button and
    // default-button bits cannot disturb the comparison.
    EXPECT_EQ(prompts.shown().last().flags & 0xF0, unsigned(ui::MB_ICONEXCLAMATION));
}

TEST_F(VisitServiceCommands, EditPassesTheRowAndTheCodeSetsTheParametersEnable)
{
    // Set before the control is made, so that its first reading of the parameters finds it. The
    // parameter for transaction codes is left out, which is why that flag is expected to be false.
    server.frameworkParams.insert(QStringLiteral("TAV ENABLE ICD PROCEDURE ENTRY"), QStringLiteral("1"));
    makeControl();
    EXPECT_FALSE(control->codeSetFlags().TransactionCodesEnabled);
    EXPECT_TRUE(control->codeSetFlags().IcdProceduresEnabled);

    control->fgData->setRow(rowOf("7001"));
    control->cmd[tavVCPT::CmdEdit]->click();
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->columns.size(), KepTavVCPT::VCptRecord::ColumnCount);
    EXPECT_EQ(edited->key(), "7001");
    // The server sends "OFFICE VISIT"; the record carries the text in the mixed case the list
    // shows.
    EXPECT_EQ(edited->columns[tavVCPT::ColCptName], "Office Visit");
    EXPECT_EQ(edited->columns[tavVCPT::ColCptIen], "4455");
    // Piece 9 of the service is "25~SIGNIFICANT SERVICE"; the part before the tilde ends up in
    // this column.
    EXPECT_EQ(edited->columns[tavVCPT::ColMod1Ien], "25");
    EXPECT_FALSE(edited->isTransactionCode());
    EXPECT_TRUE(editFlags.IcdProceduresEnabled);
    EXPECT_FALSE(editFlags.cptOnly());

    // Cleared so that the next assertion can be met only by the edit that Enter starts, not by
    // what is left of the first one.
    edited.reset();
    control->fgData->setRow(rowOf("7003"));
    QTest::keyClick(control->fgData, Qt::Key_Return);
    ASSERT_TRUE(edited);
    // Service 7003 counts as a transaction code although entry by transaction code is not enabled
    // here: an existing row is classed by its own data, with "31" from piece 16 as its code entry.
    EXPECT_TRUE(edited->isTransactionCode());
    EXPECT_EQ(edited->columns[tavVCPT::ColTransCodeIen], "31");
}

// A reload between the edit and the server's event for its save (the host setting the same
// visit again) leaves no row current; the event's reload makes the edited service current.
TEST_F(VisitServiceCommands, TheEditedServiceIsCurrentAgainAfterTheReloadsItsSaveBrings)
{
    makeControl();
    control->fgData->setRow(rowOf("7003"));
    control->cmd[tavVCPT::CmdEdit]->click();
    ASSERT_TRUE(edited);
    // This reload comes before the server's event and leaves row() at -1. The control therefore
    // has to remember the edited entry by its number beyond this load, as no current row is left
    // to take it from.
    host.encounter()->fireCommitted();
    EXPECT_EQ(control->fgData->row(), -1);
    const int before = loads();
    session().fireServerEvent(QStringLiteral("TKC.7.CPT"));
    // The event's reload need not happen inside fireServerEvent, so the test waits for the load
    // count to rise by one before it looks at the row.
    ASSERT_TRUE(waitFor([&] { return loads() == before + 1; }));
    EXPECT_EQ(control->fgData->row(), rowOf("7003"));
}

TEST_F(VisitServiceCommands, EnterDoubleClickAndDeleteOnALockedRowDoNothing)
{
    // Piece 18 set to "1" is what makes this row locked; it is added before the control loads.
    server.services << service("7006", "99215", "OFFICE VISIT", "", "", {{18, "1"}});
    makeControl();
    // The double clicks below aim at a cell's rectangle, so the grid needs a real size and has to
    // be laid out on a shown widget.
    control->resize(900, 400);
    control->show();
    zv::grid::Grid &grid = *control->fgData;
    grid.setRow(rowOf("7006"));
    QTest::keyClick(&grid, Qt::Key_Return);
    QTest::keyClick(&grid, Qt::Key_Delete); // no confirmation expected
    // Grid rows count the heading as row 0, while the model's rows start with the data. Grid row 1
    // is therefore model row 0, hence the minus one.
    const QRect cell = grid.visualRect(grid.model()->index(rowOf("7006") - 1, tavVCPT::ColNarrative));
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_FALSE(edited);
    EXPECT_TRUE(visit.deletedEntries.isEmpty());

    // The same double click on an unlocked row does open the edit. Without this the checks above
    // would also pass if the click had missed the cells.
    grid.setRow(rowOf("7001"));
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {},
                       grid.visualRect(grid.model()->index(rowOf("7001") - 1, tavVCPT::ColNarrative)).center());
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->key(), "7001");
}

TEST_F(VisitServiceCommands, DeleteAsksFirstAndSendsTheEntryAndItsFileType)
{
    makeControl();
    prompts.answer(ui::IDOK, selectFirst, QStringLiteral("Select Procedure"));
    // No row is current yet, so the command stops at the selection message and does not get as far
    // as the question.
    control->DeleteProcedure();

    control->fgData->setRow(rowOf("7001"));
    prompts.answer(ui::IDNO, confirmDelete, QStringLiteral("Delete Entry?"));
    control->cmd[tavVCPT::CmdDelete]->click();
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT DEL")), 0);
    // The mask 0xF00 keeps the default-button bits. The second button, No, has to be the default,
    // so that a stray Enter does not delete.
    EXPECT_EQ(prompts.shown().last().flags & 0xF00, unsigned(ui::MB_DEFBUTTON2));

    prompts.answer(ui::IDYES, confirmDelete, QStringLiteral("Delete Entry?"));
    // Shift+Delete has to work like Delete. The row is still current after the refused question,
    // so it is not set again.
    QTest::keyClick(control->fgData, Qt::Key_Delete, Qt::ShiftModifier);
    control->fgData->setRow(rowOf("7003"));
    prompts.answer(ui::IDYES, confirmDelete, QStringLiteral("Delete Entry?"));
    control->mnuCmd[tavVCPT::CmdDelete]->trigger();
    // The third part is the service's file name from piece 19: "V CPT" for 7001, nothing for 7003.
    EXPECT_EQ(visit.deletedEntries, (QStringList{"TAVVCPT^7001^V CPT", "TAVVCPT^7003^"}));
    // The list is read again after each delete, without waiting for the server's event.
    EXPECT_EQ(loads(), 3);
    // Still the heading and three services: the fake server records a delete but keeps its list,
    // so the reloads bring the same rows back.
    EXPECT_EQ(control->fgData->rows(), 4);
}

// A delete whose reply is lost reads the visit's services back: the user hears whether the
// entry went, the list shows what the visit holds, and nothing is sent again.
TEST_F(VisitServiceCommands, ADeleteWhoseReplyIsLostSaysWhetherTheEntryWent)
{
    // Each row says whether the server carried out the delete before its reply was lost, and
    // whether the first read after it fails too. The keys are in list order, with the principal
    // service 7002 ahead of 7001.
    const struct
    {
        const char *name;
        bool ran;
        bool readFails;
        const char *told;
        QStringList keysAfter;
    } rows[] = {
        {"deleted", true, false, "The server did not answer, but 99213 was deleted.", {"7002", "7003"}},
        {"not deleted", false, false, "The server did not answer, and 99213 is still on file: it was not deleted.",
         {"7002", "7001", "7003"}},
        {"unreadable", true, true, "it cannot be told whether 99213 was deleted. The list is read again", {"7002", "7003"}},
    };
    const QStringList all = server.services;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server.services = all;
        makeControl();
        visit.clearLog();
        int failReads = 0;
        // The working handler is kept so that the wrapper can pass calls on to it, and so that it
        // can be put back at the end of the pass.
        const auto read = visit.handler(QStringLiteral("TAVVCPT GET"));
        visit.on(QStringLiteral("TAVVCPT GET"), [&, read](const zv::testkit::FakeCall &call) {
            if (failReads > 0 && failReads--)
                return zv::testkit::FakeReply::failure(QStringLiteral("link down"));
            return read(call);
        });
        visit.on(QStringLiteral("TAVVCPT DEL"), [&](const zv::testkit::FakeCall &call) {
            if (row.ran) {
                const QString entry = zv::testkit::VisitFixture::argumentText(call.params).section(u'^', 0, 0);
                // section() counts from 0, so index 10 is the eleventh piece, the service's entry
                // number. It is compared with the first piece of the delete's argument.
                server.services.removeIf([&](const QString &line) { return line.section(u'^', 10, 10) == entry; });
            }
            // Armed inside the delete, so the control's first load is not affected. With a count
            // of 1 the read-back right after the delete fails, and the reading of the list that
            // follows succeeds.
            failReads = row.readFails ? 1 : 0;
            return zv::testkit::FakeReply::lost();
        });
        control->fgData->setRow(rowOf("7001"));
        prompts.answer(ui::IDYES, confirmDelete);
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told), QStringLiteral("No Reply from the Server"));
        control->DeleteProcedure();
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT DEL")), 1);
        EXPECT_EQ(keys(), row.keysAfter) << "the list shows what the visit holds";
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        // The wrapper refers to this pass's failReads, which goes out of scope here; the plain
        // handler has to be back before the next pass makes its control and loads.
        visit.on(QStringLiteral("TAVVCPT GET"), read);
        control->Terminate();
        control.reset();
    }
}

// The host moves on behind a lost delete: the visit it was for is read back, and the words
// name it; the list, of the other patient or visit now, is not read again for it.
TEST_F(VisitServiceCommands, ALostDeleteBehindWhichTheHostMovedOnNamesTheVisitItWasFor)
{
    const struct
    {
        const char *name;
        bool patient; // else the visit changes
        const char *told;
    } rows[] = {
        {"another patient", true, "The server did not answer, but 99213 on the visit of FIRST,PATIENT was deleted."},
        {"another visit", false, "The server did not answer, but 99213 on the visit this began with was deleted."},
    };
    const QStringList all = server.services;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server.services = all;
        // The previous pass left the host with another patient or visit, so both are set back
        // before a control is made. The name given here is the one the message has to quote.
        host.changePatient(7, QStringLiteral("FIRST,PATIENT"));
        host.changeVisit(123);
        makeControl();
        visit.clearLog();
        visit.on(QStringLiteral("TAVVCPT DEL"), [&](const zv::testkit::FakeCall &call) {
            const QString entry = zv::testkit::VisitFixture::argumentText(call.params).section(u'^', 0, 0);
            server.services.removeIf([&](const QString &line) { return line.section(u'^', 10, 10) == entry; });
            // The host moves on while the delete is still under way. When the lost reply arrives,
            // the control can no longer take the patient and visit of the delete from the host and
            // has to use those it kept from the start.
            if (row.patient)
                host.changePatient(8, QStringLiteral("OTHER,PATIENT"));
            else
                host.changeVisit(124);
            return zv::testkit::FakeReply::lost();
        });
        control->fgData->setRow(rowOf("7001"));
        prompts.answer(ui::IDYES, confirmDelete);
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told), QStringLiteral("No Reply from the Server"));
        const int before = loads();
        control->DeleteProcedure();
        const QStringList reads = visit.argumentsOf(QStringLiteral("TAVVCPT GET"));
        // The read-back, besides the control's own load of what the host holds now.
        EXPECT_EQ(reads.mid(before).count(QStringLiteral("7^100^123")), 1);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        control->Terminate();
        control.reset();
    }
}

// What the entry form saved shows in the list as soon as it closes, current; a form closed
// without a save reads nothing.
TEST_F(VisitServiceCommands, ASavedServiceShowsAtOnceWithoutWaitingForTheServersEvent)
{
    makeControl();
    const int before = loads();
    control->cmd[tavVCPT::CmdAdd]->click();
    EXPECT_EQ(loads(), before) << "cancelled: nothing to read";

    // The service is put on the server before the click, because the list is read as soon as the
    // form reports its save, within the same click.
    server.services << service("7004", "93000", "ECG", "", "");
    saved = {true, QStringLiteral("7004")};
    control->cmd[tavVCPT::CmdAdd]->click();
    EXPECT_EQ(loads(), before + 1);
    EXPECT_EQ(control->fgData->row(), rowOf("7004"));

    control->fgData->setRow(rowOf("7001"));
    // An edit reports a save without an entry number, so the control has to keep the row it was
    // editing: 7001.
    saved = {true, QString()};
    control->cmd[tavVCPT::CmdEdit]->click();
    EXPECT_EQ(loads(), before + 2);
    EXPECT_EQ(control->fgData->row(), rowOf("7001")) << "the changed entry stays current";
}

// An Add says what it added on the status line, as the list shows it, and the reloads its save
// brings keep the words; an edit, a cancelled Add and an entry the list does not hold say nothing.
TEST_F(VisitServiceCommands, AnAddedServiceIsNamedOnTheStatusLine)
{
    makeControl();
    control->fgData->setRow(rowOf("7001"));
    saved = {true, QString()};
    control->cmd[tavVCPT::CmdEdit]->click();
    EXPECT_EQ(session().statusText(), QString()) << "an edit";

    server.services << service("7004", "93000", "ELECTROCARDIOGRAM", "", "");
    saved = {false, QString()};
    control->cmd[tavVCPT::CmdAdd]->click();
    EXPECT_EQ(session().statusText(), QString()) << "cancelled";
    // The form reports a save of 7099, which the server's list does not contain. The words are
    // built from the row in the list, so without a row nothing is said.
    saved = {true, QStringLiteral("7099")};
    control->cmd[tavVCPT::CmdAdd]->click();
    EXPECT_EQ(session().statusText(), QString()) << "not in the list";

    saved = {true, QStringLiteral("7004")};
    const int before = loads();
    control->cmd[tavVCPT::CmdAdd]->click();
    EXPECT_EQ(loads(), before + 1);
    // Code and name come from the row: "ELECTROCARDIOGRAM" on the server reads "Electrocardiogram"
    // here.
    const QString said = QStringLiteral("Added to the current visit: 93000 - Electrocardiogram.");
    EXPECT_EQ(session().statusText(), said);
    control->RefreshGrid();
    EXPECT_EQ(loads(), before + 2);
    EXPECT_EQ(session().statusText(), said) << "a reload keeps it";
}

TEST_F(VisitServiceCommands, ARefusedOrFailedDeleteIsShownAndTheRowStays)
{
    makeControl();
    control->fgData->setRow(rowOf("7001"));
    // The delete call itself succeeds, but its reply starts with a negative number; the text after
    // the caret is shown to the user as the reason.
    server.deleteReply = QStringLiteral("-2^The entry is used by a claim");
    prompts.answer(ui::IDYES, confirmDelete);
    prompts.answer(ui::IDOK, QStringLiteral("The entry is used by a claim"), QStringLiteral("Error"));
    control->DeleteProcedure();

    // Here the call fails altogether, which gives two messages after the question: the remote
    // call's own error, then the statement that nothing was deleted. The row must still be
    // current, or the second DeleteProcedure would not ask at all.
    visit.onFailure(QStringLiteral("TAVVCPT DEL"), QStringLiteral("Connection lost"));
    prompts.answer(ui::IDYES, confirmDelete);
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVVCPT DEL"), QStringLiteral("System Error"));
    prompts.answer(ui::IDOK, QStringLiteral("The procedure entry was not deleted."), QStringLiteral("Procedure Not Deleted"));
    control->DeleteProcedure();
    EXPECT_EQ(control->fgData->rows(), 4);
    EXPECT_EQ(control->fgData->row(), rowOf("7001"));
}

TEST_F(VisitServiceCommands, AConfirmationThatOutlivesTheRowDeletesNothing)
{
    makeControl();
    control->fgData->setRow(rowOf("7001"));
    // The grid reloads under the open question and the row is gone.
    prompts.answer(ui::IDYES, confirmDelete);
    // The row is looked up again after the answer. Finding none, the command ends with the same
    // message as when nothing was selected.
    prompts.answer(ui::IDOK, selectFirst, QStringLiteral("Select Procedure"));
    // Sits in front of the usual prompt handler and runs one action before the first message is
    // passed on.
    struct Reloader : zv::ui::PromptHandler
    {
        zv::ui::PromptHandler *next = nullptr;
        std::function<void()> before;
        int message(const zv::ui::MessageRequest &r) override
        {
            // std::exchange empties the action before running it, so it runs once: the question
            // triggers it, and the selection message that follows goes straight through.
            if (before)
                std::exchange(before, {})();
            return next->message(r);
        }
        int runModal(QDialog &d) override { return next->runModal(d); }
        QStringList chooseFiles(const zv::ui::FileRequest &r) override { return next->chooseFiles(r); }
        void showModeless(QWidget &w) override { next->showModeless(w); }
    } reloader;
    reloader.next = &prompts;
    // Clearing the current row stands in for the reload, which leaves row() at -1 as well.
    reloader.before = [this] { control->fgData->setRow(-1); };
    zv::ui::setPromptHandler(&reloader);
    control->DeleteProcedure();
    // Put back before reloader goes out of scope, as the handler in use is held by pointer.
    zv::ui::setPromptHandler(&prompts);
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT DEL")), 0);
}

TEST_F(VisitServiceCommands, VisitDetailShowsTheReportOfTheRowsVisit)
{
    visit.onText(QStringLiteral("TAVUTL GETRPT"), QStringLiteral("VISIT 123 DETAIL"));
    makeControl();
    control->fgData->setRow(rowOf("7002"));
    control->mnuVisitDetail->trigger();
    // The report is asked for by the visit of the row, 123, and not by the service's entry number,
    // 7002.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVUTL GETRPT")), QStringList{"123"});
    ASSERT_EQ(host.print()->reports().size(), 1);
    EXPECT_EQ(host.print()->reports().first().title, "Visit Detail");
}

TEST_F(VisitServiceCommands, WebReferencesSearchWithoutARowAndOpenTheRowsProcedureWithOne)
{
    makeControl();
    // The expected text joins the row's narrative, its CPT entry from piece 13, and code and name
    // as "99213 - Office Visit".
    checkWebReferences("7001", control->mnuVisitProcedure7, QStringLiteral("Follow Up Visit|4455|0|99213 - Office Visit"));
}

TEST_F(VisitServiceCommands, TerminateClosesTheFormsThisControlOpenedAndNoOther)
{
    makeControl();
    QDialog other;
    other.setObjectName(QStringLiteral("otherForm"));
    bool closed = false;
    // The Add opener is replaced by one that shows a real dialog owned by the control, run through
    // zv::ui::runModal so that the prompt handler finds it by its object name.
    control->setProcedureFormOpeners(
        [](QWidget *owner, bool) {
            QDialog form(owner);
            form.setObjectName(QStringLiteral("frmAddProcedure"));
            zv::ui::runModal(form);
            return KepTavVCPT::ProcedureSaved{};
        },
        {});
    prompts.onForm(QStringLiteral("frmAddProcedure"), [&](QDialog &dialog) {
        other.show();
        control->Terminate();
        // Read while the dialog still exists; it is a local of the opener and is gone by the time
        // cmd_Click returns.
        closed = !dialog.isVisible();
    });
    control->cmd_Click(tavVCPT::CmdAdd);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(other.isVisible());
    EXPECT_TRUE(session().registeredEvents(control->sessionSink()).isEmpty());
}
