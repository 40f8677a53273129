/*
 * Runs the problem list's commands, Add, Edit, Delete and Set as Today's POV, from the control
 * down to the fake server. A test scripts the forms and boxes first and clicks afterwards, because
 * a command shows its forms inside the click and returns when they have closed. A handler given to
 * onForm plays the user in the open form, and during() makes something happen behind an open form
 * or question. Results are read from the recorded calls, the grid and the status line. Loops that
 * create the control for each row also terminate it for each row.
 */
#include "ProblemFixture.h"

#include "../ContextChanges.h"

#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/tavProblem/frmAddNote.h"
#include "Objects/tavProblem/frmAddProblem.h"
#include "common/session/SignOnOffer.h"

#include <QDialog>
#include <QByteArray>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

using namespace KepTavProblem;
using zv::testkit::FakeReply;

namespace {

// An unchecked cast: it holds only for a dialog handed over by onForm under the name
// frmAddProblem.
frmAddProblem &entryForm(QDialog &d)
{
    return static_cast<frmAddProblem &>(d);
}

} // namespace

using ProblemCommands = ProblemFixture;

TEST_F(ProblemCommands, AddStoresTheProblemThenItsNoteAndWidensTheFilter)
{
    create();
    // Set by code, which does not count as the user's choice, so it loads nothing: the GET count
    // at the end is still the 1 from create().
    ctl->cboProblems->setCurrentIndex(InactiveOnly);
    prompts.onForm(QStringLiteral("frmAddProblem"), [&](QDialog &d) {
        frmAddProblem &f = entryForm(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Problem Maintenance"));
        EXPECT_EQ(f.lblFacility->text(), QStringLiteral("B-"));
        EXPECT_EQ(f.txtProbNum->text(), QStringLiteral("12"));
        EXPECT_EQ(f.m_sFacilityIEN, QStringLiteral("500"));
        EXPECT_TRUE(f.m_bUseLexicon);
        EXPECT_FALSE(f.txtNotes->isHidden());
        EXPECT_TRUE(f.fgNotes->isHidden());
        EXPECT_TRUE(f.cmdNote[0]->isHidden());
        EXPECT_EQ(f.lblNotes->text(), QStringLiteral("Note (3-60 characters)"));
        f.txtNarrative->setPlainText(QStringLiteral("GOUT"));
        f.txtNotes->setPlainText(QStringLiteral("LOW PURINE DIET"));
        f.cmdOK->click();
    });
    ctl->cmd[0]->click();

    // The prefix takes in both the problem calls and the note calls. The first GET is the load by
    // create(); the rest is the order an add has to keep, as the note needs the entry number that
    // the problem's save returns.
    QStringList order;
    for (const auto &call : session().calls()) {
        if (call.name.startsWith(QLatin1String("TAVPR")))
            order << call.name;
    }
    EXPECT_EQ(order, QStringList({"TAVPROB GET", "TAVPROB NEXTID", "TAVPROB CKID", "TAVPROB SET", "TAVPRBN SET"}));
    // Patient 7, number 12 and facility 500 are checked before anything is stored. The same 12
    // then goes as the ninth piece of the save.
    EXPECT_EQ(server.argumentsOf(QStringLiteral("TAVPROB CKID")), QStringList{QStringLiteral("7^12^500^")});
    EXPECT_EQ(server.argumentsOf(QStringLiteral("TAVPROB SET")), QStringList{QStringLiteral(".9999^GOUT^500^@^^A^7^^12^")});
    EXPECT_EQ(server.argumentsOf(QStringLiteral("TAVPRBN SET")), QStringList{QStringLiteral("901^^500^^LOW PURINE DIET")});
    EXPECT_EQ(ctl->cboProblems->currentIndex(), int(AllProblems)); // an active problem under "Inactive Only"
    EXPECT_EQ(callCount(QStringLiteral("TAVPROB GET")), 1);         // an add refreshes nothing itself
}

// The form's own Add asks before it files a problem the list holds active for the same
// diagnosis (by its code, or by the narrative when it has none), No the default; No keeps the
// form open and stores nothing.
TEST_F(ProblemCommands, AddAsksBeforeADiagnosisTheListHoldsActive)
{
    const QString title = QStringLiteral("Problem Already on the List");
    const struct
    {
        const char *name;
        // Set as the form's tag. The box shows 401.9 in each row with a code, and the row with tag
        // 77 is still not asked about, so it is the entry number that decides and not the code on
        // show.
        const char *icdIen; // "" for a problem without a code
        const char *narrative;
        const char *asked;  // "" when nothing is asked
        int answer;
        int stored; // "TAVPROB SET" calls
    } rows[] = {
        {"a diagnosis the list does not hold", "77", "GOUT", "", 0, 1},
        {"the list holds it active, No", "88101", "HYPERTENSION", "B-10 - HYPERTENSION is already on the problem list. Add it again?",
         zv::ui::IDNO, 0},
        {"the list holds it active, Yes", "88101", "HYPERTENSION", "B-10 - HYPERTENSION is already on the problem list. Add it again?",
         zv::ui::IDYES, 1},
        {"the list holds it inactive", "88102", "DIABETES", "", 0, 1},
        {"no code, the narrative of an active one", "", "Asthma", "B-4 - ASTHMA is already on the problem list. Add it again?",
         zv::ui::IDNO, 0},
    };
    create();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Both records are emptied for each row, because the counts and the flags below are meant
        // for this row's Add alone.
        session().clearCalls();
        prompts.clearShown();
        // An answer is queued only for the rows that should ask. One left over would show up in
        // unused() and fail the row.
        if (*row.asked)
            prompts.answer(row.answer, QString::fromLatin1(row.asked), title);
        bool openAfterNo = false;
        prompts.onForm(QStringLiteral("frmAddProblem"), [&](QDialog &d) {
            frmAddProblem &f = entryForm(d);
            // Box and tag are set by hand, as a finished lookup would leave them. In the last row
            // both are empty, so the narrative is compared instead, and Asthma matches ASTHMA
            // whatever the case.
            f.txtIcd->setText(*row.icdIen ? QStringLiteral("401.9") : QString());
            f.setIcdTag(QString::fromLatin1(row.icdIen));
            f.txtNarrative->setPlainText(QString::fromLatin1(row.narrative));
            f.txtNotes->clear();
            f.cmdOK->click();
            // After No the form is still open, and the click on Add returns only when it closes,
            // so the handler has to cancel it.
            if (d.isVisible()) {
                openAfterNo = true;
                f.cmdCancel->click();
            }
        });
        ctl->cmd[0]->click();
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        EXPECT_EQ(server.argumentsOf(QStringLiteral("TAVPROB SET")).size(), row.stored);
        EXPECT_EQ(openAfterNo, row.stored == 0);
        if (row.stored == 0)
            EXPECT_EQ(server.argumentsOf(QStringLiteral("TAVPROB CKID")).size(), 0) << "nothing is asked of the server after No";
        // Starts as true for the rows that ask nothing, so the check at the end passes there. For
        // the others it is false until the question is found with its second button as the
        // default.
        bool askedWithNoDefault = !*row.asked;
        for (const auto &shown : prompts.shown()) {
            if (shown.caption == title)
                askedWithNoDefault = (shown.flags & zv::ui::MB_DEFBUTTON2) != 0;
        }
        EXPECT_TRUE(askedWithNoDefault);
    }
}

TEST_F(ProblemCommands, AnInactiveProblemKeepsInactiveOnlyAndCancelChangesNothing)
{
    create();
    ctl->cboProblems->setCurrentIndex(InactiveOnly);
    prompts.onForm(QStringLiteral("frmAddProblem"), [&](QDialog &d) {
        frmAddProblem &f = entryForm(d);
        f.txtNarrative->setPlainText(QStringLiteral("OLD FRACTURE"));
        // Makes the new problem inactive. It then fits the filter in force, so the filter has no
        // need to widen as it does for an active one.
        f.optStatus[2]->click();
        f.cmdOK->click();
    });
    ctl->cmd[0]->click();
    EXPECT_EQ(ctl->cboProblems->currentIndex(), int(InactiveOnly));

    prompts.onForm(QStringLiteral("frmAddProblem"), [&](QDialog &d) { d.close(); }); // the title bar: Cancel
    ctl->cmd[0]->click();
    // Counts both Adds: one save from the first, none from the form closed by its title bar.
    EXPECT_EQ(callCount(QStringLiteral("TAVPROB SET")), 1);
    EXPECT_EQ(ctl->cboProblems->currentIndex(), int(InactiveOnly));
}

TEST_F(ProblemCommands, AnErrorReplyForTheNextIdIsShownAndNoIdIsMadeOfIt)
{
    create();
    // Set after create() and before Add asks for the next ID. The text after -1^ belongs in a box;
    // put into the facility label or the ID box, it could be sent on as part of an ID.
    server.override(QStringLiteral("TAVPROB NEXTID"), FakeReply::text(QStringLiteral("-1^No problem ID prefix for this site")));
    prompts.answer(zv::ui::IDOK, QStringLiteral("No problem ID prefix for this site"), QStringLiteral("Error"));
    prompts.onForm(QStringLiteral("frmAddProblem"), [&](QDialog &d) {
        frmAddProblem &f = entryForm(d);
        EXPECT_TRUE(f.lblFacility->text().isEmpty());
        EXPECT_TRUE(f.txtProbNum->text().isEmpty());
        // Cancelled without a number, the form must not have asked the server to check one.
        f.cmdCancel->click();
    });
    ctl->cmd[0]->click();
    EXPECT_EQ(callCount(QStringLiteral("TAVPROB CKID")), 0);
}

TEST_F(ProblemCommands, EditWithNotesAddedAndDeletedThenOneRefresh)
{
    server.notes(QStringLiteral("101")) = {{QStringLiteral("500"), QStringLiteral("61"), QStringLiteral("1"), QStringLiteral("FIRST NOTE")},
                                           {QStringLiteral("500"), QStringLiteral("62"), QStringLiteral("2"), QStringLiteral("SECOND NOTE")}};
    create();
    // Selected as 101 then 103, but the forms open in the grid's order, which puts B-4 before
    // B-10. The two handlers below are queued in that order.
    select({QStringLiteral("101"), QStringLiteral("103")});
    ASSERT_TRUE(ctl->cmd[1]->isEnabled());
    prompts.onForm(QStringLiteral("frmAddProblem"), [&](QDialog &d) {
        frmAddProblem &f = entryForm(d);
        EXPECT_EQ(f.m_sProbIEN, QStringLiteral("103")); // rows in their order: B-4 first
        f.cmdCancel->click();
    });
    prompts.onForm(QStringLiteral("frmAddProblem"), [&](QDialog &d) {
        frmAddProblem &f = entryForm(d);
        EXPECT_EQ(f.m_sProbIEN, QStringLiteral("101"));
        EXPECT_EQ(f.txtNarrative->toPlainText(), QStringLiteral("HYPERTENSION"));
        // The ID B-10 is split for the form: the prefix goes to the label and 10 to the box.
        // m_sOrigID holds the number as it was loaded.
        EXPECT_EQ(f.lblFacility->text(), QStringLiteral("B-"));
        EXPECT_EQ(f.txtProbNum->text(), QStringLiteral("10"));
        EXPECT_EQ(f.m_sOrigID, QStringLiteral("10"));
        EXPECT_EQ(f.txtIcd->text(), QStringLiteral("401.9 - HYPERTENSION NOS"));
        EXPECT_EQ(f.icdTag(), QStringLiteral("88101"));
        EXPECT_EQ(f.statusOption(), 1);
        EXPECT_EQ(f.zvDat->value(), QStringLiteral("03/04/2024"));
        EXPECT_EQ(f.lblEntered->text(), QStringLiteral("01/02/2025"));
        EXPECT_TRUE(f.txtNotes->isHidden());
        EXPECT_FALSE(f.cmdNote[0]->isHidden());
        // Three rows for two notes, since row 0 holds the headings.
        ASSERT_EQ(f.fgNotes->rows(), 3);
        EXPECT_EQ(f.fgNotes->textMatrix(1, 3), QStringLiteral("FIRST NOTE"));
        EXPECT_EQ(f.fgNotes->textMatrix(1, 4), QStringLiteral("12/01/2026"));

        // Sorted by "Note #" descending by its heading: the hidden numbers go with their rows.
        QHeaderView *header = f.fgNotes->horizontalHeader();
        // A point just inside the heading of column 2, so that a real mouse click lands on it.
        const QPoint at(header->sectionViewportPosition(2) + 4, 4);
        // The first click sorts upwards and the second downwards, which puts note 2 into row 1.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(f.fgNotes->textMatrix(1, 3), QStringLiteral("SECOND NOTE"));
        // Row 1 held note 61 before the sort and holds 62 now. The delete has to send 62, the
        // number that belongs to the text the user sees in the question.
        f.fgNotes->setRow(1);
        prompts.answer(zv::ui::IDYES, QStringLiteral("note titled:\r\n\r\n2 - SECOND NOTE"), QStringLiteral("Delete Note?"));
        f.cmdNote[2]->click();
        EXPECT_EQ(server.argumentsOf(QStringLiteral("TAVPRBN DEL")), QStringList{QStringLiteral("101^500^62")});
        EXPECT_EQ(f.fgNotes->rows(), 2);

        // Queued from inside the first form's handler, because the note form opens on top of it
        // when Add Note is clicked below.
        prompts.onForm(QStringLiteral("frmAddNote"), [](QDialog &n) {
            auto &note = static_cast<frmAddNote &>(n);
            QTest::keyClicks(note.txtNote, QStringLiteral("RECHECK^ IN MAY"));
            note.cmdOK->click();
        });
        // While the form is open, server events refresh nothing.
        ctl->EventCallback(QStringLiteral("REFRESH"), QString());
        // While a command is running the control counts as busy, and the event is not acted on.
        // The GET count after the command confirms it: an extra refresh would make it 3.
        EXPECT_TRUE(ctl->isBusy());
        f.cmdNote[0]->click();
        EXPECT_EQ(server.argumentsOf(QStringLiteral("TAVPRBN SET")), QStringList{QStringLiteral("101^^500^^RECHECK IN MAY")});
        ASSERT_EQ(f.fgNotes->rows(), 3);
        // The new note is put into the grid without the form being opened again; its caret was
        // dropped in typing.
        EXPECT_EQ(f.fgNotes->textMatrix(2, 3), QStringLiteral("RECHECK IN MAY"));
        EXPECT_EQ(f.fgNotes->textMatrix(2, 4), QStringLiteral("12/15/2026")); // the server's today
        // Column 0 holds the note's entry number, here the one the server gave when it stored the
        // note. It is what a delete from this grid has to send.
        EXPECT_EQ(f.fgNotes->textMatrix(2, 0), QStringLiteral("51"));
        f.cmdCancel->click();
    });
    ctl->cmd[1]->click();
    EXPECT_FALSE(ctl->isBusy());
    // The load by create() and one refresh after the last form, not one for each form. The refresh
    // is needed even after two cancels, as notes were changed on the server meanwhile.
    EXPECT_EQ(callCount(QStringLiteral("TAVPROB GET")), 2); // one refresh, cancelled forms included
    EXPECT_EQ(callCount(QStringLiteral("TAVPROB SET")), 0);
}

TEST_F(ProblemCommands, DeleteThreeRowsNoOnTheSecond)
{
    create();
    select({QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")});
    // The questions come in the grid's order, B-4, B-9, B-10, whatever the order of the selection.
    prompts.answer(zv::ui::IDYES, QStringLiteral("titled:\r\n\r\nB-4 - ASTHMA"), QStringLiteral("Delete Problem?"));
    prompts.answer(zv::ui::IDNO, QStringLiteral("B-9 - DIABETES"), QStringLiteral("Delete Problem?"));
    prompts.answer(zv::ui::IDYES, QStringLiteral("B-10 - HYPERTENSION"), QStringLiteral("Delete Problem?"));
    ctl->cmd[2]->click();
    // No on the second skips that problem only; the third is still asked about and deleted. The
    // one refresh comes after the last.
    EXPECT_EQ(server.argumentsOf(QStringLiteral("TAVPROB DEL")), QStringList({"103", "101"}));
    EXPECT_EQ(callCount(QStringLiteral("TAVPROB GET")), 2);
    EXPECT_EQ(column(colID), QStringList{QStringLiteral("B-9")});
}

// The list reloads behind a delete's question (the host tells of the patient again, or of
// another one): each selected problem is found again by its number, and only the problem the
// user confirmed is deleted.
TEST_F(ProblemCommands, ADeleteConfirmedBehindAReloadDeletesOnlyTheProblemConfirmed)
{
    struct Row
    {
        const char *name;
        // With 7 the list is only reloaded; with 8 the selected problems belong to a patient no
        // longer on show.
        int patient;            // the patient the host tells of behind the first question
        bool asked;             // the second problem is still there to ask about
        QStringList deleted;
    } rows[] = {
        {"the same patient, another problem gone", 7, true, {"102"}},
        {"another patient", 8, false, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Filled anew for each row, since the scripted step removes a problem from patient 7's
        // list.
        server.problems(7) = {problem(QStringLiteral("101"), QStringLiteral("B-10"), QStringLiteral("HYPERTENSION")),
                              problem(QStringLiteral("102"), QStringLiteral("B-9"), QStringLiteral("DIABETES")),
                              problem(QStringLiteral("103"), QStringLiteral("B-4"), QStringLiteral("ASTHMA"))};
        server.problems(8) = {problem(QStringLiteral("201"), QStringLiteral("B-1"), QStringLiteral("GOUT")),
                              problem(QStringLiteral("202"), QStringLiteral("B-2"), QStringLiteral("ANEMIA"))};
        host.patient()->setDFN(7);
        create();
        select({QStringLiteral("102"), QStringLiteral("101")});
        // Behind the question B-9 moves from row 2 to row 1. Row 2 then holds B-10 of the same
        // patient, or B-2 of patient 8, and those are what a delete by row number would hit after
        // the Yes.
        prompts.answer(zv::ui::IDYES, QStringLiteral("B-9 - DIABETES"), QStringLiteral("Delete Problem?")).during([&] {
            server.problems(7).removeLast(); // ASTHMA, deleted elsewhere: the rows move up
            host.patient()->setDFN(row.patient);
            host.patient()->fireCommitted();
        });
        if (row.asked)
            prompts.answer(zv::ui::IDNO, QStringLiteral("B-10 - HYPERTENSION"), QStringLiteral("Delete Problem?"));
        else // the user is told why nothing was deleted
            prompts.answer(zv::ui::IDOK, QStringLiteral("The patient changed while the question was open; nothing was deleted."));
        ctl->cmd[2]->click();
        EXPECT_EQ(server.argumentsOf(QStringLiteral("TAVPROB DEL")), row.deleted);
        EXPECT_TRUE(prompts.unused().isEmpty());
        // Two boxes in both rows: the first question, followed either by the question about B-10
        // or by the notice that nothing was deleted.
        EXPECT_EQ(prompts.messages().size(), 2);
        prompts.clearShown();
        site.terminate();
        session().clearCalls();
    }
}

TEST_F(ProblemCommands, SetAsTodaysPovWithoutAVisitAsksOncePerRow)
{
    create();
    // With this result the host gives no visit to store to, so each selected row ends in the same
    // box and no diagnosis is sent.
    host.encounter()->setPrepareResult(44, false);
    select({QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")});
    for (int i = 0; i < 3; ++i)
        prompts.answer(zv::ui::IDOK, QStringLiteral("An active visit has not been selected."), QStringLiteral("Active Visit Not Selected"));
    ASSERT_TRUE(ctl->cmdPOV->isEnabled());
    ctl->cmdPOV->click();
    EXPECT_EQ(callCount(QStringLiteral("TAVVPOV SET")), 0);
    // The list is read again at the end even though nothing was stored.
    EXPECT_EQ(callCount(QStringLiteral("TAVPROB GET")), 2);
}

TEST_F(ProblemCommands, SetAsTodaysPovStoresTheDiagnosisWithTheOnset)
{
    host.encounter()->setVisitIEN(4455);
    create();
    select({QStringLiteral("103")});
    // Uses the menu item where the other tests use the button; both start the same command.
    ctl->mnuPOV->trigger();
    // Visit 4455 is the second piece, the diagnosis with a leading backquote the third, patient 7
    // the fourth and the narrative the fifth. The problem's onset follows as the fourteenth.
    EXPECT_EQ(server.argumentsOf(QStringLiteral("TAVVPOV SET")),
              QStringList{QStringLiteral("^4455^`88103^7^ASTHMA^^^^^^^^^03/04/2024^0")});
    EXPECT_EQ(callCount(QStringLiteral("TAVVPRV SETVPRV")), 1);
}

namespace {

// A diagnosis of visit 123 as "TAVVPOV GET" lists it: entry, code, narrative, diagnosis.
QString visitDiagnosis(const char *entry, const char *code, const char *narrative, const char *icdIen)
{
    // Indexes count from 0, so record[16] is the seventeenth piece. The pieces left empty still
    // get their carets, which keeps the others in the places where the reader looks for them.
    QStringList record(19);
    record[0] = QString::fromLatin1(entry);
    record[4] = QString::fromLatin1(code);
    record[6] = QString::fromLatin1(narrative);
    record[16] = QString::fromLatin1(icdIen);
    record[18] = QStringLiteral("123");
    return record.join(u'^');
}

} // namespace

// A code the visit holds already goes again only when the user says so, No the default; the
// command ends by saying on the status line what it added and what not.
TEST_F(ProblemCommands, SetAsTodaysPovOfACodeTheVisitHoldsAsksFirstAndSaysWhatItAdded)
{
    host.encounter()->setVisitIEN(123);
    // The narrative differs from the problem's HYPERTENSION on purpose: the match is made on the
    // diagnosis 88101, and the question shows the text the visit holds.
    server.visitDiagnoses(QStringLiteral("123")) = {visitDiagnosis("7001", "401.9", "HYPERTENSION, WELL CONTROLLED", "88101")};
    create();
    const QString question =
        QStringLiteral("401.9 - HYPERTENSION, WELL CONTROLLED is already a diagnosis of this visit. Add it again?");
    const QString title = QStringLiteral("Diagnosis Already on the Visit");
    // Both problems show the code 401.9, but only 101 has the diagnosis 88101 that the visit
    // holds. ASTHMA has 88103 and goes without a question.
    select({QStringLiteral("101"), QStringLiteral("103")});
    prompts.answer(zv::ui::IDNO, question, title);
    ctl->cmdPOV->click();
    ASSERT_EQ(prompts.shown().size(), 1);
    // The flag makes the second button the default, so pressing Enter without reading does not add
    // the diagnosis twice.
    EXPECT_TRUE(prompts.shown()[0].flags & zv::ui::MB_DEFBUTTON2) << "No is the default";
    const QStringList stored = server.argumentsOf(QStringLiteral("TAVVPOV SET"));
    // Stops the test before stored[0] is read from a list that could be empty.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].section(u'^', 4, 4), QStringLiteral("ASTHMA"));
    EXPECT_EQ(session().statusText(), QStringLiteral("Added to today's visit: 401.9 ASTHMA. Not added: 401.9 HYPERTENSION."));

    // Yes adds it again; a row of a code the visit does not hold goes without a question.
    select({QStringLiteral("101")});
    // The visit now holds both diagnoses. Selecting only 101 leaves one question, and the Yes
    // sends the save in spite of the match.
    prompts.answer(zv::ui::IDYES, question, title);
    ctl->cmdPOV->click();
    // One save from the first command and one from this. The status line, in contrast, speaks of
    // the last command alone.
    EXPECT_EQ(server.argumentsOf(QStringLiteral("TAVVPOV SET")).size(), 2);
    EXPECT_EQ(session().statusText(), QStringLiteral("Added to today's visit: 401.9 HYPERTENSION."));
}

// Set as Today's POV over several rows, each server step failing in turn: the other rows are
// stored, nothing stored is undone, the end says what stands, and a second try sends only what
// is not on the visit yet (the stored rows are asked about, No the default).
TEST_F(ProblemCommands, SetAsTodaysPovOverSeveralRowsEachStepFailingInTurn)
{
    // The rows go in the grid's order: B-4 ASTHMA, then B-10 HYPERTENSION.
    const QString partial = QStringLiteral("Added to today's visit: 401.9 ASTHMA. Not added: 401.9 HYPERTENSION.");
    const QString both = QStringLiteral("Added to today's visit: 401.9 ASTHMA; 401.9 HYPERTENSION.");
    const struct
    {
        const char *name;
        const char *call;   // the second row's step that fails
        // Needed where the argument does not tell the rows apart: the first reply is used up by
        // ASTHMA, so that the failure queued behind it falls on HYPERTENSION.
        const char *first;  // the first row's reply to that call, "" for the server's own
        FakeReply reply;
        QStringList boxes;  // "text|title"
        QString status;
        // True only for the provider step, which comes after the diagnosis has been stored. Its
        // failure therefore leaves both rows on the visit.
        bool bothStored;
    } rows[] = {
        {"the save fails", "TAVVPOV SET", "", FakeReply::failure(QStringLiteral("link down")),
         {QStringLiteral("TAVVPOV SET|System Error")}, partial, false},
        {"the save is refused", "TAVVPOV SET", "", FakeReply::text(QStringLiteral("-3^Code 401.9 is inactive")),
         {QStringLiteral("Code 401.9 is inactive|Error")}, partial, false},
        {"the visit's diagnoses cannot be read", "TAVVPOV GET", "\r\n", FakeReply::failure(QStringLiteral("link down")),
         {QStringLiteral("TAVVPOV GET|System Error")}, partial, false},
        {"the provider step fails", "TAVVPRV SETVPRV", "1", FakeReply::failure(QStringLiteral("link down")),
         {QStringLiteral("TAVVPRV SETVPRV|System Error"),
          QStringLiteral("The diagnosis is stored, but the visit's primary provider was not changed.|Primary Provider Not Set")},
         both, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ContextChange::begin(host, 7, 123);
        // The visit starts empty for each row; diagnoses stored by the row before would bring
        // questions that are not scripted.
        server.visitDiagnoses(QStringLiteral("123")).clear();
        create();
        session().clearCalls();
        const QString call = QString::fromLatin1(row.call);
        // Replies queued for the same call are served in turn, so this one has to go in before the
        // failure.
        if (*row.first)
            server.answerOnce(call, QStringLiteral("123"), FakeReply::text(QString::fromLatin1(row.first)));
        // The save is told apart by its diagnosis; the other calls come in row order.
        server.answerOnce(call, call == QLatin1String("TAVVPOV SET") ? QStringLiteral("`88101^") : QStringLiteral("123"),
                          row.reply);
        // The provider row has two boxes: the failed call, then what that leaves standing.
        for (const QString &box : row.boxes)
            prompts.answer(zv::ui::IDOK, box.section(u'|', 0, 0), box.section(u'|', 1, 1));
        select({QStringLiteral("101"), QStringLiteral("103")});
        ctl->cmdPOV->click();
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        // A diagnosis whose visit could not be read counts as not added, since the control could
        // not tell whether the visit already held it.
        EXPECT_EQ(session().statusText(), row.status);

        // The second try: what the visit holds is asked about, No kept, the rest sent.
        const qsizetype stores = server.argumentsOf(QStringLiteral("TAVVPOV SET")).size();
        // ASTHMA was stored in each of the rows, so the second try asks about it each time. The
        // one-time failures are used up by now, and the server answers normally.
        prompts.answer(zv::ui::IDNO, QStringLiteral("401.9 - ASTHMA is already a diagnosis of this visit."));
        if (row.bothStored)
            prompts.answer(zv::ui::IDNO, QStringLiteral("401.9 - HYPERTENSION is already a diagnosis of this visit."));
        select({QStringLiteral("101"), QStringLiteral("103")});
        ctl->cmdPOV->click();
        // The record counts calls sent, so stores can include the failed attempt at HYPERTENSION.
        // The difference is what the second try sent: one save, or none when both were already on
        // the visit.
        EXPECT_EQ(server.argumentsOf(QStringLiteral("TAVVPOV SET")).size(), stores + (row.bothStored ? 0 : 1));
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        site.terminate();
    }
}

// The doors of Set as Today's POV: the host's Prepare, the question about a code the visit
// holds, the provider question. Another patient or visit committed behind one stores nothing
// more for either, and the user hears of it once.
TEST_F(ProblemCommands, SetAsTodaysPovTellsAChangeBehindAnyOfItsDoorsOnce)
{
    const QString primary = QStringLiteral("TAVVPRV SETVPRV");
    const struct
    {
        const char *name;
        // Takes the patient or visit change as a step and arranges for it to run while this door
        // is open. The step is passed by value, because it runs later, inside the command.
        std::function<void(std::function<void()>)> door;
        const char *told; // after "while "
        // Saves sent when the change does take place. It is 1 for the provider question, as that
        // comes only after the first diagnosis has been stored.
        int storedAfterChange;
    } rows[] = {
        {"the first row's Prepare", [&](std::function<void()> step) { host.encounter()->duringPrepare(step, 44); },
         "the diagnosis was being added; nothing was stored.", 0},
        {"the question about a code the visit holds",
         [&](std::function<void()> step) {
             // Put on the visit after the list was loaded and still noticed, because the command
             // reads the visit's diagnoses when it runs. ASTHMA is the first row in the grid, so
             // nothing has been stored when its question opens.
             server.visitDiagnoses(QStringLiteral("123")) = {visitDiagnosis("7001", "401.9", "ASTHMA", "88103")};
             prompts.answer(zv::ui::IDYES, QStringLiteral("is already a diagnosis of this visit")).during(step);
         },
         "the question was open; nothing was stored.", 0},
        {"the provider question",
         [&](std::function<void()> step) {
             // This reply makes the control ask whether the user is the primary provider. Yes
             // would be followed by the call ending in 1; after a change that call must not go
             // out.
             server.answerOnce(primary, QStringLiteral("123^7^33^P^"), FakeReply::text(QStringLiteral("-1098^Dr X is primary")));
             prompts.answer(zv::ui::IDYES, QStringLiteral("Are you the primary provider for this visit?")).during(step);
         },
         "the question was open; the diagnosis is stored, but the visit's primary provider was not changed.", 1},
    };
    for (const auto &row : rows) {
        for (const ContextChange &change : ContextChanges) {
            SCOPED_TRACE(std::string(row.name) + ", " + change.name);
            ContextChange::begin(host, 7, 123);
            server.visitDiagnoses(QStringLiteral("123")).clear();
            create();
            select({QStringLiteral("101"), QStringLiteral("103")});
            // The loads are dropped from the record, leaving only what the command sends.
            session().clearCalls();
            row.door([&] { change.commit(host); });
            change.expectTold(prompts, QString::fromLatin1(row.told));
            ctl->cmdPOV->click();
            // The entry of ContextChanges that changes nothing is the counter-check: with the same
            // door and the same answers, both selected problems are stored.
            EXPECT_EQ(server.argumentsOf(QStringLiteral("TAVVPOV SET")).size(), change.changes() ? row.storedAfterChange : 2);
            if (change.changes())
                EXPECT_FALSE(server.argumentsOf(primary).contains(QStringLiteral("123^7^33^P^1"))) << "no forced provider call";
            EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
            // Both selected rows meet the change, but the command stops at the first, so the
            // notice must not come once for each row.
            EXPECT_EQ(prompts.messages().filter(QStringLiteral("changed")).size(), change.changes() ? 1 : 0) << "told once";
            // The status line speaks of the patient on show: after a change it says nothing.
            EXPECT_EQ(session().statusText(),
                      change.changes() ? QString() : QStringLiteral("Added to today's visit: 401.9 ASTHMA; 401.9 HYPERTENSION."));
            prompts.clearShown();
            site.terminate();
        }
    }
}

// A personal or family history goes to today's visit as a diagnosis only when the user says
// so; the question is a door like any other: behind it the host may commit another patient or
// visit, and then nothing more is stored.
TEST_F(ProblemCommands, SetAsTodaysPovAsksFirstForAHistoryProblem)
{
    // Builds the list afresh for each pass. The last argument marks the history: F for family and
    // P for personal, while B-10 has none and is the patient's own problem.
    const auto problems = [] {
        return QList<Problem>{problem(QStringLiteral("101"), QStringLiteral("B-10"), QStringLiteral("HYPERTENSION")),
                              problem(QStringLiteral("104"), QStringLiteral("B-3"), QStringLiteral("FATHER: GOUT"),
                                      QStringLiteral("A"), {}, QStringLiteral("F")),
                              problem(QStringLiteral("105"), QStringLiteral("B-2"), QStringLiteral("TONSILLECTOMY"),
                                      QStringLiteral("I"), {}, QStringLiteral("P"))};
    };
    const QString family = QStringLiteral("B-3 - FATHER: GOUT is family history");
    const QString personal = QStringLiteral("B-2 - TONSILLECTOMY is personal history");
    const QString title = QStringLiteral("Set as Today's POV");
    for (const ContextChange &change : ContextChanges) {
        SCOPED_TRACE(change.name);
        ContextChange::begin(host, 7, 123);
        server.problems(7) = problems();
        server.visitDiagnoses(QStringLiteral("123")).clear();
        create();
        // B-3 comes before B-10 in the grid, so the history question opens before anything is
        // stored. That is why a change behind it leaves no save at all.
        select({QStringLiteral("104"), QStringLiteral("101")});
        session().clearCalls();
        // The answer is Yes in each pass, so when nothing is stored it is due to the change and
        // not to the user.
        prompts.answer(zv::ui::IDYES, family, title).during([&] { change.commit(host); });
        change.expectTold(prompts, QStringLiteral("the question was open; nothing more was added to the visit."));
        ctl->cmdPOV->click();
        EXPECT_EQ(CallsOf(session(), {"TAVVPOV SET"}).size(), change.changes() ? 0 : 2);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        site.terminate();
    }

    // No leaves the history out; the patient's own problem goes.
    ContextChange::begin(host, 7, 123);
    server.problems(7) = problems();
    server.visitDiagnoses(QStringLiteral("123")).clear();
    create();
    select({QStringLiteral("104"), QStringLiteral("105"), QStringLiteral("101")});
    // Cleared after the load, so the one GET counted at the end is the command's own refresh.
    session().clearCalls();
    prompts.answer(zv::ui::IDNO, family, title);
    prompts.answer(zv::ui::IDNO, personal, title);
    ctl->cmdPOV->click();
    const QStringList stored = server.argumentsOf(QStringLiteral("TAVVPOV SET"));
    // Only one of the three selected rows goes to the visit: both histories were answered with No,
    // and that does not stop the row which needs no question.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].section(u'^', 4, 4), QStringLiteral("HYPERTENSION"));
    EXPECT_EQ(callCount(QStringLiteral("TAVPROB GET")), 1) << "one refresh at the end";
}

TEST_F(ProblemCommands, CommandsLeaveOutTheRowsTheFilterHid)
{
    struct Row
    {
        const char *name;
        std::function<void()> command;
        // Both commands report diagnoses in the same form, such as `88101, so that one expected
        // list serves for the two.
        std::function<QStringList()> done; // the problems the command acted on
    };
    QStringList edited;
    const Row rows[] = {
        {"Set as Today's POV", [this] { ctl->cmdPOV->click(); },
         [this] {
             QStringList out;
             // The third piece of the save is the diagnosis with its backquote.
             for (const QString &argument : server.argumentsOf(QStringLiteral("TAVVPOV SET")))
                 out << argument.section(QLatin1Char('^'), 2, 2);
             return out;
         }},
        {"Edit", [this] { ctl->cmd[1]->click(); }, [&] { return edited; }},
    };
    // The user's choice of a filter.
    const auto choose = [this](ProblemFilter filter) {
        // Qt does not emit activated for a change made by code, only for a choice by the user, so
        // the signal is sent by hand to make the control apply the filter.
        ctl->cboProblems->setCurrentIndex(filter);
        Q_EMIT ctl->cboProblems->activated(filter);
    };
    create();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        session().clearCalls();
        edited.clear();
        choose(AllProblems);
        // All three are selected while they are visible. The filter then hides 102 with its
        // selection still in place, and the command must pass it over.
        select({QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")});
        choose(ActiveOnly); // hides the inactive 102
        ASSERT_EQ(visibleIds().size(), 2);
        ASSERT_FALSE(visibleIds().contains(QStringLiteral("B-9")));
        // QByteArray compares the characters; a plain == on the two char pointers would compare
        // addresses. Two forms are scripted because two rows stay visible.
        for (int i = 0; i < 2 && QByteArray(row.name) == "Edit"; ++i) {
            prompts.onForm(QStringLiteral("frmAddProblem"), [&](QDialog &d) {
                // The backquote is added to match the form in which the other command's argument
                // names a diagnosis.
                edited << QStringLiteral("`") + entryForm(d).icdTag();
                entryForm(d).cmdCancel->click();
            });
        }
        row.command();
        QStringList done = row.done();
        // Only the set of problems matters here, so both results are sorted before they are
        // compared.
        done.sort();
        EXPECT_EQ(done, (QStringList{QStringLiteral("`88101"), QStringLiteral("`88103")}));
    }
}

TEST_F(ProblemCommands, PermissionsDecideEditingAndPov)
{
    struct Row
    {
        const char *name;
        const char *reply;
        bool mayEdit;
        bool mayPov;
    } rows[] = {
        {"provider with the key", "1|0|0|1^0~", true, true},
        {"no provider key nor edit key", "0|0|0|0^0~", false, true},
        {"editing disabled by parameter", "1|0|0|1^1~", false, true},
        {"view only", "1|0|1|1^0~", false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The permissions belong to the shared objects, so the control is ended and the shared
        // state reset. Otherwise the next control could go on with the reply of the row before.
        site.terminate();
        resetShared();
        session().clearCalls();
        server.visitDiagnoses(QStringLiteral("0")).clear(); // each row's diagnosis new to the visit
        // Has to be in place before create(), because the control decides on its buttons from this
        // reply.
        server.setSecurityReply(QString::fromLatin1(row.reply));
        create();
        select({QStringLiteral("103")});
        EXPECT_EQ(ctl->cmd[0]->isEnabled(), row.mayEdit);
        EXPECT_EQ(ctl->cmd[1]->isEnabled(), row.mayEdit);
        EXPECT_EQ(ctl->mnuCmd[2]->isEnabled(), row.mayEdit);
        // The button does not reflect the permission. A view-only user can press it and is refused
        // with a box, while Add, Edit and Delete are already disabled.
        EXPECT_TRUE(ctl->cmdPOV->isEnabled()); // the encounter allows it
        if (!row.mayPov)
            prompts.answer(zv::ui::IDOK, QStringLiteral("You have the 'TAVZ VIEW ONLY' security key"),
                           QStringLiteral("Insufficient Permissions"));
        ctl->cmdPOV->click();
        // Editing and Set as Today's POV are decided separately: in the second and third rows the
        // user may not edit the list but may still add the diagnosis to the visit.
        EXPECT_EQ(callCount(QStringLiteral("TAVVPOV SET")), row.mayPov ? 1 : 0);
    }
}

TEST_F(ProblemCommands, APermissionCheckWithoutAnswerRefusesPovToo)
{
    // Fails the check for the whole test, so the box for it comes while the control is created,
    // and not at the click.
    server.override(QStringLiteral("TAVUTL CHKSEC"), FakeReply::failure(QStringLiteral("link down")));
    prompts.answer(zv::ui::IDOK, QStringLiteral("TAVUTL CHKSEC"), QStringLiteral("System Error"));
    create();
    select({QStringLiteral("103")});
    // Without an answer the command is refused, and the box gives the reason for the failure, not
    // a missing key.
    prompts.answer(zv::ui::IDOK, QStringLiteral("link down"), QStringLiteral("Insufficient Permissions"));
    ctl->cmdPOV->click();
    EXPECT_EQ(callCount(QStringLiteral("TAVVPOV SET")), 0);
}

TEST_F(ProblemCommands, HideButtonsHidesFourAndTheNextEnablingShowsPovAgain)
{
    create();
    // Hides the POV button along with those in cmd, which are then checked one by one. isHidden()
    // asks for the button's own flag, so the result does not depend on the window being on screen.
    control->SetHideButtons(true);
    EXPECT_TRUE(ctl->cmdPOV->isHidden());
    for (QPushButton *b : ctl->cmd)
        EXPECT_TRUE(b->isHidden());
    // A selection makes the control work out its buttons again. That brings the POV button back,
    // while Edit stays hidden.
    select({QStringLiteral("101")});
    EXPECT_FALSE(ctl->cmdPOV->isHidden());
    EXPECT_TRUE(ctl->cmd[1]->isHidden());
    control->SetAllowAddPOV(false);
    // The new setting is tested after another selection, as that is when the control applies it to
    // the button and the menu item.
    select({QStringLiteral("102")});
    EXPECT_TRUE(ctl->cmdPOV->isHidden());
    EXPECT_FALSE(ctl->mnuPOV->isVisible());
}

TEST_F(ProblemCommands, RightClickMakesTheRowCurrentAndOpensTheMenu)
{
    create();
    // The model counts its rows from 0 and the grid from 1, its headings being row 0. Model row 1
    // is therefore the grid's row 2, which is what selectedRows() gives.
    const QRect cell = grid().visualRect(grid().model()->index(1, 0));
    QTest::mouseClick(grid().viewport(), Qt::RightButton, {}, cell.center());
    EXPECT_EQ(grid().selectedRows(), QList<int>{2});
    EXPECT_TRUE(ctl->mnuCmd[1]->isEnabled());
    EXPECT_TRUE(ctl->mnuContextPopup->isVisible());
    // The menu is closed again, so that it does not stay open into whatever follows.
    ctl->mnuContextPopup->hide();
}

TEST_F(ProblemCommands, TheKeyboardDeletesTheSelectedProblemsAndOpensTheMenuForThem)
{
    create();
    select({QStringLiteral("101"), QStringLiteral("103")});
    // Shift+F10 and the Menu key: the menu for the rows selected as they are.
    for (const auto &[key, modifiers] : {std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)},
                                         std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()}}) {
        // Unlike a right click on another row, the keys leave the selection alone: both problems
        // stay selected, and Delete in the menu applies to the two of them.
        QTest::keyClick(&grid(), key, modifiers);
        EXPECT_TRUE(ctl->mnuContextPopup->isVisible());
        EXPECT_EQ(grid().selectedRows().size(), 2);
        EXPECT_TRUE(ctl->mnuCmd[2]->isEnabled());
        ctl->mnuContextPopup->hide();
    }
    // Delete: each selected problem, asked first.
    prompts.answer(zv::ui::IDYES, QStringLiteral("B-4 - ASTHMA"), QStringLiteral("Delete Problem?"));
    // Queued in the grid's order, B-4 and then B-10; the key runs the same command as the button,
    // with the same questions.
    prompts.answer(zv::ui::IDYES, QStringLiteral("B-10 - HYPERTENSION"), QStringLiteral("Delete Problem?"));
    QTest::keyClick(&grid(), Qt::Key_Delete);
    EXPECT_EQ(server.argumentsOf(QStringLiteral("TAVPROB DEL")), QStringList({"103", "101"}));
    // With nothing selected Delete is off, and the key does nothing.
    select({});
    // The count stays at the 2 of the first press. No answer is queued either, so a question here
    // would be unexpected.
    QTest::keyClick(&grid(), Qt::Key_Delete);
    EXPECT_EQ(server.argumentsOf(QStringLiteral("TAVPROB DEL")).size(), 2);
}

TEST_F(ProblemCommands, ShiftRightClickAddsTheRowAndDoubleClickEdits)
{
    create();
    // B-4 is the grid's row 1, and model row 2 below is the grid's row 3, B-10.
    select({QStringLiteral("103")});
    const QRect third = grid().visualRect(grid().model()->index(2, 0));
    QTest::mouseClick(grid().viewport(), Qt::RightButton, Qt::ShiftModifier, third.center());
    // With Shift held the clicked row joins the selection; the plain right click in the earlier
    // test selected just its own row.
    EXPECT_EQ(grid().selectedRows(), QList<int>({1, 3}));
    EXPECT_TRUE(ctl->mnuCmd[2]->isEnabled());
    ctl->mnuContextPopup->hide();

    for (int i = 0; i < 2; ++i) // both selected rows
        prompts.onForm(QStringLiteral("frmAddProblem"), [](QDialog &d) { d.reject(); });
    // The double click opens Edit for the whole selection and not only for the row under the
    // mouse, so two forms have to be scripted.
    QTest::mouseDClick(grid().viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(callCount(QStringLiteral("TAVPROB GET")), 2); // the edit's refresh
}

TEST_F(ProblemCommands, TerminateClosesOnlyTheFormsItOpened)
{
    create();
    // A dialog the control knows nothing of. Closing every dialog of the application would take it
    // down too.
    QDialog other;
    other.show();
    // Two rows are selected but one form is scripted: ending the control inside the first must
    // also keep the second from opening.
    select({QStringLiteral("101"), QStringLiteral("103")});
    prompts.onForm(QStringLiteral("frmAddProblem"), [&](QDialog &d) {
        // Ends the control from within its own command, as a host may do while a form is open. The
        // command still has to unwind after this without touching the list again.
        ctl->Terminate();
        EXPECT_FALSE(d.isVisible());
    });
    ctl->cmd[1]->click();
    EXPECT_TRUE(other.isVisible());
    EXPECT_EQ(callCount(QStringLiteral("TAVPROB GET")), 1); // no second form, no refresh
    // The control has to give back its event registrations, or the host would go on calling one
    // that has ended.
    EXPECT_TRUE(session().registeredEvents().isEmpty());
}

// Each command and form keeps the patient and visit it began with: the host commits another
// one behind its question or while its form is open, then the user answers Yes or saves;
// nothing is stored for either patient and the user is told. With no change the steps store.
TEST_F(ProblemCommands, NothingIsStoredWhenThePatientOrVisitChangedBehindADoor)
{
    // Fills the narrative only when it is empty, so one handler serves both commands: an add gets
    // GOUT, and an edit keeps HYPERTENSION, as the expected save shows.
    const auto save = [](QDialog &d) {
        frmAddProblem &f = entryForm(d);
        if (f.txtNarrative->toPlainText().isEmpty())
            f.txtNarrative->setPlainText(QStringLiteral("GOUT"));
        f.cmdOK->click();
    };
    struct Command
    {
        const char *name;
        QStringList rows; // the problems selected
        int index;        // 0 Add, 1 Edit, 2 Delete
        // Scripts the user's part and hands the step to during(), so the patient or visit changes
        // while exactly that form or question is open.
        std::function<void(std::function<void()>)> script;
        // The calls expected when nothing changes, each with its name and argument, in the order
        // they go.
        QStringList stores;
    };
    const Command commands[] = {
        {"add: the form open", {}, 0,
         [&](std::function<void()> step) { prompts.onForm(QStringLiteral("frmAddProblem"), save).during(step); },
         {"TAVPROB SET .9999^GOUT^500^@^^A^7^^12^"}},
        {"edit: the form open", {"101"}, 1,
         [&](std::function<void()> step) { prompts.onForm(QStringLiteral("frmAddProblem"), save).during(step); },
         {"TAVPROB SET 88101^HYPERTENSION^500^03/04/2024^^A^7^101^10^"}},
        {"edit: a note added", {"101"}, 1,
         [&](std::function<void()> step) {
             prompts.onForm(QStringLiteral("frmAddProblem"), [](QDialog &d) {
                 frmAddProblem &f = entryForm(d);
                 // Opens the note form on top of this one. The change happens behind that inner
                 // form, so both must keep to the patient and visit they began with.
                 f.cmdNote[0]->click();
                 // After a change the form may already be closed; otherwise it has to be cancelled
                 // for the command to end.
                 if (f.isVisible())
                     f.cmdCancel->click();
             });
             prompts.onForm(QStringLiteral("frmAddNote"), [](QDialog &n) {
                 auto &note = static_cast<frmAddNote &>(n);
                 QTest::keyClicks(note.txtNote, QStringLiteral("RECHECK IN MAY"));
                 note.cmdOK->click();
             }).during(step);
         },
         {"TAVPRBN SET 101^^500^^RECHECK IN MAY"}},
        {"edit: a note deleted", {"101"}, 1,
         [&](std::function<void()> step) {
             prompts.onForm(QStringLiteral("frmAddProblem"), [](QDialog &d) {
                 frmAddProblem &f = entryForm(d);
                 // Row 1 is the only note, since row 0 holds the headings. Delete works on the
                 // current row, so it has to be set first.
                 f.fgNotes->setRow(1);
                 f.cmdNote[2]->click();
                 if (f.isVisible())
                     f.cmdCancel->click();
             });
             prompts.answer(zv::ui::IDYES, QStringLiteral("1 - FIRST NOTE"), QStringLiteral("Delete Note?")).during(step);
         },
         {"TAVPRBN DEL 101^500^61"}},
        {"delete: the question", {"101"}, 2,
         [&](std::function<void()> step) {
             prompts.answer(zv::ui::IDYES, QStringLiteral("B-10 - HYPERTENSION"), QStringLiteral("Delete Problem?")).during(step);
         },
         {"TAVPROB DEL 101"}},
        {"delete two: the first question", {"101", "103"}, 2,
         [&](std::function<void()> step) {
             prompts.answer(zv::ui::IDYES, QStringLiteral("B-4 - ASTHMA"), QStringLiteral("Delete Problem?")).during(step);
         },
         {"TAVPROB DEL 103", "TAVPROB DEL 101"}},
    };
    for (const Command &command : commands) {
        for (const ContextChange &change : ContextChanges) {
            SCOPED_TRACE(std::string(command.name) + ", " + change.name);
            ContextChange::begin(host, 7, 123);
            // Problems and notes are put back for every pass, because the passes without a change
            // really do edit and delete them.
            server.problems(7) = {problem(QStringLiteral("101"), QStringLiteral("B-10"), QStringLiteral("HYPERTENSION")),
                                  problem(QStringLiteral("102"), QStringLiteral("B-9"), QStringLiteral("DIABETES"), QStringLiteral("I")),
                                  problem(QStringLiteral("103"), QStringLiteral("B-4"), QStringLiteral("ASTHMA"))};
            server.notes(QStringLiteral("101")) = {
                {QStringLiteral("500"), QStringLiteral("61"), QStringLiteral("1"), QStringLiteral("FIRST NOTE")}};
            create();
            select(command.rows);
            session().clearCalls();
            command.script([&] { change.commit(host); });
            // Without a change the second problem is asked about too.
            if (!change.changes() && command.rows.size() == 2)
                prompts.answer(zv::ui::IDYES, QStringLiteral("B-10 - HYPERTENSION"), QStringLiteral("Delete Problem?"));
            change.expectTold(prompts);
            ctl->cmd[command.index]->click();
            // All four storing calls are compared at once. After a change the list must be empty,
            // so a wrong call of any of these kinds fails the pass, not only the one the command
            // was to make.
            EXPECT_EQ(CallsOf(session(), {"TAVPROB SET", "TAVPRBN SET", "TAVPROB DEL", "TAVPRBN DEL"}),
                      change.changes() ? QStringList() : command.stores);
            EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
            site.terminate();
        }
    }
}

// A problem's delete or edit whose reply was lost: the list read again says what stands, the
// control lists it as it is when the command ends, and nothing is sent twice; a store that
// cannot be told keeps the form, whose next Save finds it on file and sends nothing again.
TEST_F(ProblemCommands, ADeleteOrEditWhoseReplyIsLostIsReadBackAndTheListShowsWhatStands)
{
    const QString lost = QStringLiteral("No Reply from the Server");
    enum class Command { Delete, Edit, Add };
    const struct
    {
        const char *name;
        Command command;
        // Whether the server carried the call out before its reply was lost. The user's side looks
        // the same either way.
        bool ran;
        // The read that should settle the question fails too, so the box can only say that it
        // cannot be told.
        bool unread;
        const char *told;
        // What the grid shows after the command. For an unread delete it is already without B-4,
        // since the reload at the end works again and shows what the server holds.
        QStringList ids; // listed at the end, by ID
        const char *thenTold = ""; // by the form's next Save, which looks for what it kept
    } rows[] = {
        {"a delete went", Command::Delete, true, false, "The server did not answer, but the problem B-4 was deleted.",
         {"B-9", "B-10"}},
        {"a delete did not go", Command::Delete, false, false, "the problem B-4 is still on file: it was not deleted.",
         {"B-4", "B-9", "B-10"}},
        {"a delete unread", Command::Delete, true, true, "it cannot be told whether the problem B-4 was deleted.", {"B-9", "B-10"}},
        {"an edit went", Command::Edit, true, false, "The server did not answer, but the change of the problem WHEEZING is on file.",
         {"B-4", "B-9", "B-10"}},
        {"an edit unread", Command::Edit, true, true, "it cannot be told whether the change of the problem WHEEZING was stored.",
         {"B-4", "B-9", "B-10"}, "The change of the problem WHEEZING is on file."},
        {"an add unread", Command::Add, true, true, "it cannot be told whether the problem GOUT was stored.",
         {"B-4", "B-9", "B-10", "B-12"}, "The problem GOUT is on file."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server.problems(7) = {problem(QStringLiteral("101"), QStringLiteral("B-10"), QStringLiteral("HYPERTENSION")),
                              problem(QStringLiteral("102"), QStringLiteral("B-9"), QStringLiteral("DIABETES"), QStringLiteral("I")),
                              problem(QStringLiteral("103"), QStringLiteral("B-4"), QStringLiteral("ASTHMA"))};
        create();
        ctl->cboProblems->setCurrentIndex(0); // every problem
        // An add and an edit use the same call, so one setting covers both.
        const QString rpc = row.command == Command::Delete ? QStringLiteral("TAVPROB DEL") : QStringLiteral("TAVPROB SET");
        // Either the call is carried out and its reply dropped, or it is answered as lost without
        // being run. The second way is used only for the delete of problem 103, whose number picks
        // out the call.
        if (row.ran)
            session().loseReplies(rpc);
        else
            server.answerOnce(rpc, QStringLiteral("103"), FakeReply::lost());
        // Armed after create(), whose own load of patient 7 would otherwise use up the failure.
        // The next read is the one that looks for what was stored.
        if (row.unread)
            server.answerOnce(QStringLiteral("TAVPROB GET"), QStringLiteral("7"), FakeReply::failure(QStringLiteral("down")));
        prompts.answer(zv::ui::IDOK, QString::fromLatin1(row.told), lost);
        if (*row.thenTold)
            prompts.answer(zv::ui::IDOK, QString::fromLatin1(row.thenTold), lost);
        session().clearCalls();
        // The form kept what it could not tell: its next Save looks for it first.
        const auto saveUntilClosed = [](frmAddProblem &f) {
            // At most two Saves. The second comes only when the form stayed open, and it has to
            // find the first one's result without sending anything again.
            f.cmdOK->click();
            if (f.isVisible())
                f.cmdOK->click();
        };
        if (row.command == Command::Delete) {
            select({QStringLiteral("103")});
            prompts.answer(zv::ui::IDYES, QStringLiteral("B-4 - ASTHMA"), QStringLiteral("Delete Problem?"));
            ctl->cmd[2]->click();
        } else if (row.command == Command::Edit) {
            select({QStringLiteral("103")});
            prompts.onForm(QStringLiteral("frmAddProblem"), [saveUntilClosed](QDialog &d) {
                entryForm(d).txtNarrative->setPlainText(QStringLiteral("WHEEZING"));
                saveUntilClosed(entryForm(d));
            });
            ctl->cmd[1]->click();
        } else {
            prompts.onForm(QStringLiteral("frmAddProblem"), [saveUntilClosed](QDialog &d) {
                entryForm(d).txtNarrative->setPlainText(QStringLiteral("GOUT"));
                saveUntilClosed(entryForm(d));
            });
            ctl->cmd[0]->click();
        }
        // Waits for the command to end and the list to reach its expected length, since the reload
        // need not be finished when the click returns. The add row gains B-12 here, though a plain
        // add does not read the list again.
        ASSERT_TRUE(zv::testkit::waitFor([&] { return !ctl->isBusy() && column(colID).size() == row.ids.size(); }));
        EXPECT_EQ(column(colID), row.ids) << "the list as it stands";
        // Covers both Saves of the unread rows: the second one only reads.
        EXPECT_EQ(server.argumentsOf(rpc).size(), 1) << "sent once";
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        site.terminate();
        session().clearCalls();
    }
}

// A store or delete whose reply was lost and found done, another patient committed behind its
// box: the closing words name what the server holds for the patient the command began with
// (and a new problem's note is not sent for it).
TEST_F(ProblemCommands, APatientChangeBehindALostReplysBoxIsToldWhatStandsForTheFirstPatient)
{
    const QString lost = QStringLiteral("No Reply from the Server");
    const struct
    {
        const char *name;
        bool add; // else a delete
        const char *found;
        // The closing box says what was done, for whom, and which patient is now on show. For the
        // add it also tells that the note was left out.
        const char *standing;
    } rows[] = {
        {"an add with a note", true, "The server did not answer, but the problem GOUT is on file.",
         "The problem GOUT is on file. Its note was not stored. This is for FIRST,PATIENT; the patient is now SECOND,PATIENT."},
        {"a delete", false, "The server did not answer, but the problem B-4 was deleted.",
         "The problem B-4 was deleted for FIRST,PATIENT; the patient is now SECOND,PATIENT."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row has to begin with patient 7 again, since the row before ended with patient 8.
        // The name is given because the closing box uses it.
        host.changePatient(7, QStringLiteral("FIRST,PATIENT"));
        server.problems(7) = {problem(QStringLiteral("101"), QStringLiteral("B-10"), QStringLiteral("HYPERTENSION")),
                              problem(QStringLiteral("103"), QStringLiteral("B-4"), QStringLiteral("ASTHMA"))};
        create();
        session().clearCalls();
        session().loseReplies(row.add ? QStringLiteral("TAVPROB SET") : QStringLiteral("TAVPROB DEL"));
        // The change comes behind the box that reports the result of the read-back. The store is
        // already certain at that point, so it cannot be reported as not done.
        prompts.answer(zv::ui::IDOK, QString::fromLatin1(row.found), lost).during([this] {
            host.changePatient(8, QStringLiteral("SECOND,PATIENT"));
        });
        prompts.answer(zv::ui::IDOK, QString::fromLatin1(row.standing), QStringLiteral("Patient Changed"));
        if (row.add) {
            prompts.onForm(QStringLiteral("frmAddProblem"), [](QDialog &d) {
                entryForm(d).txtNarrative->setPlainText(QStringLiteral("GOUT"));
                entryForm(d).txtNotes->setPlainText(QStringLiteral("LOW PURINE DIET"));
                entryForm(d).cmdOK->click();
                // The handler closes the form only if the change has not already closed it.
                if (d.isVisible())
                    entryForm(d).cmdCancel->click();
            });
            ctl->cmd[0]->click();
        } else {
            select({QStringLiteral("103")});
            prompts.answer(zv::ui::IDYES, QStringLiteral("B-4 - ASTHMA"), QStringLiteral("Delete Problem?"));
            ctl->cmd[2]->click();
        }
        // The note would be the next step of the add, and it must not go once the patient has
        // changed. For the delete the count is 0 in any case.
        EXPECT_EQ(callCount(QStringLiteral("TAVPRBN SET")), 0) << "no note for another patient";
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        site.terminate();
    }
}

// A new problem with a note whose store's reply was lost with the connection, the user saying
// No to reconnecting (nothing can be read back): the box says it cannot be told now, names the
// note as not sent and offers the sign-on; the form stays with its entries. Signed on from the
// box, the form reads the list at once; not, the next Save once connected reads it first. Found,
// only the note goes; not on file, the problem is stored then, once.
TEST_F(ProblemCommands, AStoreLostWhileSignedOffKeepsTheFormAndIsLookedForOnceSignedOnAgain)
{
    const QString lost = QStringLiteral("No Reply from the Server");
    const QString set = QStringLiteral("TAVPROB SET");
    const QString note = QStringLiteral("TAVPRBN SET");
    // Puts the handler in place when constructed and takes it out when destroyed, so it is removed
    // even if an assertion leaves the test early. The handler refers to this test's session and
    // must not outlast it.
    const struct SignOnHandler
    {
        SignOnHandler(zv::testkit::FakeSession &session)
        {
            // Signing on succeeds at once: the connection is marked as up, and true tells the form
            // that it may go on.
            zv::SetSignOnAgainHandler([&session](QWidget *) {
                session.setConnectionState(1);
                return true;
            });
        }
        ~SignOnHandler() { zv::SetSignOnAgainHandler(nullptr); }
    } signOn(session());
    const struct
    {
        const char *name;
        bool ran;
        bool fromBox; // signed on from the box, or OK there and Save again once connected
        const char *found;
        // Saves sent in all. A problem that never ran is sent a second time, hence 2, but is still
        // stored once.
        int sets;
    } rows[] = {
        {"the problem went, signed on from the box", true, true, "The problem GOUT is on file: its note goes now.", 1},
        {"the problem never ran, signed on from the box", false, true, "The problem GOUT is not on file: this Save stores it now.", 2},
        {"the problem went, Save again once connected", true, false, "The problem GOUT is on file: its note goes now.", 1},
        {"the problem never ran, Save again once connected", false, false,
         "The problem GOUT is not on file: this Save stores it now.", 2},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server.problems(7) = {problem(QStringLiteral("101"), QStringLiteral("B-10"), QStringLiteral("HYPERTENSION"))};
        create();
        session().clearCalls();
        // With loseReplies the problem is on file although no answer came; with neverRun the call
        // is recorded as sent but leaves nothing on the server.
        if (row.ran)
            session().loseReplies(set);
        else
            session().neverRun(set);
        // Retry stands for signing on from the box, OK for putting it off. The same text has to
        // cover both, because the form does not yet know which it will be.
        prompts.answer(row.fromBox ? zv::ui::IDRETRY : zv::ui::IDOK,
                       QStringLiteral("the connection to it is gone, so it cannot be told now whether the problem GOUT was stored. "
                                      "Your entries are kept: once you are signed on again, Save looks for it first and sends only "
                                      "what is missing. Not sent until that is known: its note."),
                       lost);
        prompts.answer(zv::ui::IDOK, QString::fromLatin1(row.found), lost);
        bool keptOpen = false;
        bool closed = false;
        prompts.onForm(QStringLiteral("frmAddProblem"), [&](QDialog &d) {
            frmAddProblem &f = entryForm(d);
            f.txtNarrative->setPlainText(QStringLiteral("GOUT"));
            f.txtNotes->setPlainText(QStringLiteral("LOW PURINE DIET"));
            // Switched on for this one click, from inside the handler: the connection was needed
            // to open the form, and it must not be lost again when the form reads back.
            session().setConnectionGoesWithLostReply(true); // the user says No to reconnecting
            f.cmdOK->click();
            session().setConnectionGoesWithLostReply(false);
            if (!row.fromBox) {
                // Read while the form is open, because the handler is the only place to see it.
                // The narrative is locked: the entries have to stay as sent, or the read-back
                // could not recognise the problem.
                keptOpen = d.isVisible() && f.txtNarrative->toPlainText() == QLatin1String("GOUT")
                    && f.txtNotes->toPlainText() == QLatin1String("LOW PURINE DIET") && !f.txtNarrative->isEnabled();
                EXPECT_EQ(callCount(note), 0);
                // Only the state is changed here, without the handler above, so nothing tells the
                // form. It has to find out by itself at the next Save.
                session().setConnectionState(1); // signed on by the host's own way
                f.cmdOK->click();
            }
            // When the user signed on from the box, the first Save has already read the list, sent
            // what was left and closed the form, so no second click is made.
            closed = !d.isVisible();
            if (d.isVisible())
                f.cmdCancel->click();
        });
        ctl->cmd[0]->click();
        if (!row.fromBox)
            EXPECT_TRUE(keptOpen) << "the form waits with the entries as they were sent";
        EXPECT_TRUE(closed);
        // Calls and stored problems are counted separately: a problem that never ran gives 2
        // calls, yet the list below must hold GOUT just once.
        EXPECT_EQ(callCount(set), row.sets) << "a problem on file is never sent again";
        EXPECT_EQ(callCount(note), 1);
        int gouts = 0;
        QString ien;
        for (const Problem &p : server.problems(7)) {
            if (p.narrative == QLatin1String("GOUT")) {
                ++gouts;
                ien = p.ien;
            }
        }
        EXPECT_EQ(gouts, 1);
        EXPECT_EQ(server.notes(ien).size(), 1);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        site.terminate();
    }
}

// Save pressed while the connection is gone: one "Not Connected" box with the sign-on offered,
// nothing sent and no "System Error"; the form stays with its entries, and the next Save once
// signed on stores the problem once.
TEST_F(ProblemCommands, ASaveWhileSignedOffKeepsTheFormForTheNextSave)
{
    create();
    session().clearCalls();
    // The single box expected in this test. It has to replace the usual System Error, which each
    // failing call would otherwise bring.
    prompts.answer(zv::ui::IDOK, QStringLiteral("The connection to the server is gone, so nothing was read or sent."),
                   QStringLiteral("Not Connected"));
    bool keptOpen = false;
    bool closed = false;
    prompts.onForm(QStringLiteral("frmAddProblem"), [&](QDialog &d) {
        frmAddProblem &f = entryForm(d);
        f.txtNarrative->setPlainText(QStringLiteral("GOUT"));
        f.txtNotes->setPlainText(QStringLiteral("LOW PURINE DIET"));
        // The connection goes only once the form is open, because Add has to ask the server for
        // the next ID first.
        session().setConnectionState(0);
        f.cmdOK->click();
        // The narrative stays editable here, unlike after a store whose reply was lost: nothing
        // has been sent, so the user may still change it before the next Save.
        keptOpen = d.isVisible() && f.txtNarrative->toPlainText() == QLatin1String("GOUT") && f.txtNarrative->isEnabled()
            && f.txtNotes->toPlainText() == QLatin1String("LOW PURINE DIET");
        // Neither the ID check nor the save is tried, so there is nothing to read back later and
        // the next Save starts from the beginning.
        EXPECT_EQ(callCount(QStringLiteral("TAVPROB CKID")) + callCount(QStringLiteral("TAVPROB SET")), 0);
        session().setConnectionState(1);
        f.cmdOK->click();
        closed = !d.isVisible();
        if (d.isVisible())
            f.cmdCancel->click();
    });
    ctl->cmd[0]->click();
    EXPECT_TRUE(keptOpen);
    EXPECT_TRUE(closed);
    // One box over both Saves: the second, with the connection back, goes through without asking
    // or telling anything.
    EXPECT_EQ(prompts.messages().size(), 1) << prompts.messages().join(u'|').toStdString();
    EXPECT_EQ(callCount(QStringLiteral("TAVPROB SET")), 1);
    EXPECT_EQ(callCount(QStringLiteral("TAVPRBN SET")), 1);
}
