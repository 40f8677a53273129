/*
 * Runs the commands of a diagnosis history list against a scripted server and checks what is sent,
 * what the boxes and the status line say, and what is left when a step fails. A command runs to
 * its end inside click() or trigger(), so server data, handlers, selected rows and box answers
 * have to be ready before it starts. A callback given to during() runs while its box is open; that
 * is how server events, a patient change or the control's own end get into the middle of a
 * command. The table tests reuse one fixture, so each case puts back the handlers, lists and logs
 * it depends on.
 */
#include "PovHistoryFixture.h"

#include "../ContextChanges.h"
#include "../FailingStep.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/host/FakePrint.h"

#include <QMenu>
#include <QTest>

using KepTavPovHistory::tavPovHistory;
using namespace zv;
using testkit::FakeCall;
using testkit::FakeReply;

namespace {

// Comes up for a stored diagnosis while server.primaryTaken is set, so such a test scripts one
// answer for each row it expects to get that far.
const QString primaryQuestion = QStringLiteral("Are you the primary provider for this visit?");

} // namespace

TEST_F(PovHistoryFixture, SetAsCurrentPovStoresEachSelectedRowAndOneRowsErrorDoesNotStopTheNext)
{
    // The server refuses the second diagnosis.
    visit.on(QStringLiteral("TAVVPOV SET"), [next = visit.handler(QStringLiteral("TAVVPOV SET"))](const FakeCall &call) {
        // The save names its diagnosis by IEN behind a backquote; 88 is the one the fixture gives
        // to row 62.
        if (testkit::VisitFixture::argumentText(call.params).contains(QStringLiteral("`88")))
            return FakeReply::text(QStringLiteral("-3^Code 401.9 is inactive"));
        return next(call);
    });
    makeControl();
    select({"61", "62", "64"});
    prompts.answer(ui::IDOK, QStringLiteral("Code 401.9 is inactive"), QStringLiteral("Error"));
    control->cmdAddPov->click();

    const QStringList saves = visit.argumentsOf(QStringLiteral("TAVVPOV SET"));
    ASSERT_EQ(saves.size(), 3);
    // Visit, diagnosis, patient and narrative come first, and the history row's onset follows
    // further on. Rows 62 and 64 have no onset, so their piece stays empty.
    EXPECT_EQ(saves[0], "^123^`77^7^Diabetes^^^^^^^^^03/14/2019^0");
    EXPECT_TRUE(saves[2].startsWith(QStringLiteral("^123^`99^7^Hay fever^")));
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPRV SETVPRV")), 2) << "no provider step for the refused one";
    // The busy mark has to be gone even after a refused row, or later server events would be held
    // back for a command that has ended.
    EXPECT_FALSE(control->isBusy());
}

TEST_F(PovHistoryFixture, EventsUnderTheProviderQuestionGiveOneReloadAfterKeepingSortAndRow)
{
    server.primaryTaken = true;
    makeControl();
    // By name in descending order the rows are 62, 61, 64, which puts the current row 61 at grid
    // row 2. Row 63 belongs to the active visit and is not listed.
    control->fgData->sort(tavPovHistory::ColIcdName, grid::SortOrder::GenericDescending);
    Q_EMIT control->fgData->afterSort(tavPovHistory::ColIcdName, grid::SortOrder::GenericDescending);
    control->fgData->setRow(rowOf("61"));
    control->fgData->setRowSelected(rowOf("64"), true);
    ASSERT_EQ(control->fgData->selectedRows().size(), 2);
    const int current = control->fgData->row();
    // One question for each selected row and two events under each make the four events. They
    // arrive while the command is busy, so they have to be gathered and not answered by a load in
    // the middle of the rows.
    for (int i = 0; i < 2; ++i) {
        prompts.answer(ui::IDNO, primaryQuestion, QStringLiteral("Change Primary Provider?")).during([this] {
            session().fireServerEvent(QStringLiteral("TKC.7.POV"));
            session().fireServerEvent(QStringLiteral("REFRESH"));
        });
    }
    // Placed at the server after the first load, so the new row can appear only through the
    // reload.
    server.recent.prepend(recent("70", "12/01/2026", "003.0", "SALMONELLA ENTERITIS", "Salmonella", "304", "5"));
    control->mnuHistPov[tavPovHistory::SetAsCurrentPov]->trigger();

    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV SET")), 2);
    // One load is the first showing's and the other is the reload. No event loop turn is run in
    // between, so the reload has to come as the command ends.
    EXPECT_EQ(loads(), 2) << "four events, one reload once the command ended";
    EXPECT_EQ(keys(), (QStringList{"70", "62", "61", "64"}));
    EXPECT_EQ(control->fgData->row(), rowOf("61"));
    // The new row sorts first and moves row 61 from 2 to 3; keeping the row number would have left
    // the user on row 62.
    EXPECT_NE(control->fgData->row(), current);
}

TEST_F(PovHistoryFixture, APatientChangeBehindAQuestionReloadsAtOnceAndEndsTheCommand)
{
    server.primaryTaken = true;
    makeControl();
    select({"61", "62", "64"});
    // A patient change is not held back as server events are: the count is checked inside the box,
    // where the new patient's list is already loaded and the selected rows are gone.
    prompts.answer(ui::IDNO, primaryQuestion).during([this] {
        host.patient()->setDFN(8);
        host.patient()->fireCommitted();
        EXPECT_EQ(loads(), 2);
        EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVPOV RECENT")), "8^100");
    });
    // The first save went out before its question opened, so that diagnosis is stored and has to
    // be named, while rows 62 and 64 are given up.
    prompts.answer(ui::IDOK, QStringLiteral("The patient changed while the diagnoses were being added; only 250.00 Diabetes was stored."),
                   QStringLiteral("Patient Changed"));
    control->cmdAddPov->click();
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV SET")), 1) << "the other rows were the last patient's";
    EXPECT_EQ(loads(), 2);
    EXPECT_FALSE(control->isBusy());
}

TEST_F(PovHistoryFixture, TheControlGoneBehindAQuestionEndsTheCommandQuietly)
{
    server.primaryTaken = true;
    makeControl();
    select({"61", "62"});
    // Destroys the control while its command is still on the stack, so after the box the command
    // may not touch a member before it has found out that the control is gone.
    prompts.answer(ui::IDNO, primaryQuestion).during([this] { control.reset(); });
    tavPovHistory *raw = control.get();
    // Called directly on the object: a click would have the button destroyed in the middle of its
    // own signal. The raw pointer is needed because control is emptied during the call.
    raw->mnuHistPov_Click(tavPovHistory::SetAsCurrentPov);
    EXPECT_FALSE(control);
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV SET")), 1);
}

TEST_F(PovHistoryFixture, WithoutAnActiveVisitEachRowSaysSoOnce)
{
    host.encounter()->setPrepareResult(44, false);
    makeControl();
    select({"61", "62"});
    // The missing visit is found for each row separately, so two rows give two boxes and neither
    // reaches the save.
    for (int i = 0; i < 2; ++i)
        prompts.answer(ui::IDOK, QStringLiteral("An active visit has not been selected."), QStringLiteral("Active Visit Not Selected"));
    control->mnuHistPov_Click(tavPovHistory::SetAsCurrentPov);
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV SET")), 0);
}

TEST_F(PovHistoryFixture, AddToProblemListSendsEachRowWithItsOnsetOrTheServersDate)
{
    makeControl();
    select({"61", "62"});
    control->cmdAddPL->click();
    // Row 61 sends its own onset. Row 62 has none and gets 12/15/2026, the server's date set by
    // the fixture, not the date of the machine that runs the test.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVPROB SET")),
              (QStringList{"77^Diabetes^500^03/14/2019^^A^7^^", "88^High blood pressure^500^12/15/2026^^A^7^^"}));

    server.problemReply = QStringLiteral("-2^Already on the problem list");
    prompts.answer(ui::IDOK, QStringLiteral("Already on the problem list"))
        .answer(ui::IDOK, QStringLiteral("Already on the problem list"));
    control->mnuHistPov[tavPovHistory::AddToProblemList]->trigger();
    // The log is not cleared and the selection survives the first command, so the two refused
    // calls are counted on top of the two that went through.
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVPROB SET")), 4);
}

// A code the visit holds already goes again only when the user says so, No the default; the
// command says on the status line what it added, and the grid's own reload afterwards keeps it.
TEST_F(PovHistoryFixture, SetAsCurrentPovOfACodeTheVisitHoldsAsksFirstAndSaysWhatItAdded)
{
    // The visit's record has the same code and diagnosis IEN as row 61. Its text differs from the
    // row's, which shows that the question quotes what the visit holds.
    server.diagnoses = {testkit::DiagnosisAnswers::record(
        {{1, "7001"}, {5, "250.00"}, {7, "DIABETES MELLITUS TYPE 2"}, {17, "77"}, {19, "123"}})};
    makeControl();
    select({"61", "62"});
    prompts.answer(ui::IDNO, QStringLiteral("250.00 - DIABETES MELLITUS TYPE 2 is already a diagnosis of this visit. Add it again?"),
                   QStringLiteral("Diagnosis Already on the Visit"));
    control->cmdAddPov->click();
    // After No the command goes on with the next row, so the save of 62 is the only one.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPOV SET")), QStringList{"^123^`88^7^High blood pressure^^^^^^^^^^0"});
    const QString said = QStringLiteral("Added to today's visit: 401.9 High blood pressure. Not added: 250.00 Diabetes.");
    EXPECT_EQ(session().statusText(), said);
    session().fireServerEvent(QStringLiteral("TKC.7.POV"));
    // Outside a command the reload waits for the event loop, so without this turn the load would
    // not be counted yet.
    deliverEvents();
    EXPECT_EQ(loads(), 2);
    EXPECT_EQ(session().statusText(), said) << "the reload leaves the command's word";
    // The status text names diagnoses of patient 7, so the load for another patient has to clear
    // it, whereas a reload for the same patient must not.
    host.changePatient(8, QStringLiteral("SECOND,PATIENT"));
    EXPECT_EQ(loads(), 3);
    EXPECT_TRUE(session().statusText().isEmpty()) << "the word was about the last patient";
}

// Add to Problem List over two rows, each row's call failing in turn: the other row goes, and
// the status line says what stands.
TEST_F(PovHistoryFixture, AddToProblemListEachRowFailingInTurnSaysWhatStands)
{
    const struct
    {
        const char *name;
        const char *failing; // the diagnosis whose call fails
        FakeReply reply;
        const char *box;
        const char *status;
    } rows[] = {
        {"the first call fails", "77", FakeReply::failure(QStringLiteral("link down")), "TAVPROB SET",
         "Added to the problem list: 401.9 High blood pressure. Not added: 250.00 Diabetes."},
        {"the first is refused", "77", FakeReply::text(QStringLiteral("-2^Already on the problem list")),
         "Already on the problem list", "Added to the problem list: 401.9 High blood pressure. Not added: 250.00 Diabetes."},
        {"the second is refused", "88", FakeReply::text(QStringLiteral("-2^Already on the problem list")),
         "Already on the problem list", "Added to the problem list: 250.00 Diabetes. Not added: 401.9 High blood pressure."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        visit.on(QStringLiteral("TAVPROB SET"), [&row](const FakeCall &call) {
            // The caret closes the first piece, so the whole diagnosis IEN is compared: 77 matches
            // and a longer number such as 770 would not.
            if (testkit::VisitFixture::argumentText(call.params).startsWith(QString::fromLatin1(row.failing) + u'^'))
                return row.reply;
            return FakeReply::text(QStringLiteral("1"));
        });
        makeControl();
        select({"61", "62"});
        // Each case sends two calls. Without clearing, the second case would count four.
        visit.clearLog();
        prompts.answer(ui::IDOK, QString::fromLatin1(row.box));
        control->cmdAddPL->click();
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVPROB SET")), 2) << "one call per row, none twice";
        EXPECT_EQ(session().statusText(), QString::fromLatin1(row.status));
        control->Terminate();
        control.reset();
    }
}

// Add to Problem List asks before a diagnosis the list holds (No the default), and a store whose
// reply was lost is read back from the list: the status line says what went, what did not and
// what cannot be told, and each row is sent once.
TEST_F(PovHistoryFixture, AddToProblemListAsksAboutAProblemTheListHoldsAndReadsBackALostStore)
{
    const QString lostTitle = QStringLiteral("No Reply from the Server");
    // Counted from 0, piece 11 is the diagnosis IEN 77 that row 61 carries too, which makes it the
    // same problem. Pieces 0 and 5 supply the "B-3 - Diabetes type 2" of the question.
    const QString diabetes = QStringLiteral("B-3^^250.00^^^Diabetes type 2^^A^^903^^77");
    const struct
    {
        const char *name;
        QStringList list;
        // Two kinds of loss are told apart. FailingStep::lostReply lets the server run the call
        // and drops the answer, so the problem gets listed; answerNth with a lost reply takes the
        // handler's place, so nothing is stored.
        std::function<void(testkit::VisitFixture &)> fail;
        QStringList told; // "text|title"; a question ("...?") is answered No
        const char *status;
        int sent;
    } rows[] = {
        {"the list holds the first, No", {diabetes}, [](testkit::VisitFixture &) {},
         {"B-3 - Diabetes type 2 is already on the problem list. Add it again?|Problem Already on the List"},
         "Added to the problem list: 401.9 High blood pressure. Not added: 250.00 Diabetes.", 1},
        {"the first's reply lost, it went", {}, [](testkit::VisitFixture &v) { FailingStep::lostReply(QStringLiteral("TAVPROB SET")).install(v); },
         {"The server did not answer, but the problem Diabetes is on file.|" + lostTitle},
         "Added to the problem list: 250.00 Diabetes; 401.9 High blood pressure.", 2},
        {"the first's reply lost, it did not go", {},
         [](testkit::VisitFixture &v) { v.answerNth(QStringLiteral("TAVPROB SET"), 1, FakeReply::lost()); },
         {"the problem Diabetes is not on file: nothing was stored.|" + lostTitle},
         "Added to the problem list: 401.9 High blood pressure. Not added: 250.00 Diabetes.", 2},
        {"the first's reply lost, the list unread", {},
         [](testkit::VisitFixture &v) {
             FailingStep::lostReply(QStringLiteral("TAVPROB SET")).install(v);
             // The list is read once before the first store and once more after its lost reply.
             // Failing the second read takes away the means to tell, hence the "Perhaps added" in
             // the status.
             v.answerNth(QStringLiteral("TAVPROB GET"), 2, FakeReply::failure(QStringLiteral("down")));
         },
         {"it cannot be told whether the problem Diabetes was stored.|" + lostTitle},
         "Added to the problem list: 401.9 High blood pressure. Perhaps added to the problem list (check it): 250.00 Diabetes.", 2},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The fixture's answer to TAVPROB GET reads this member at each call, so what the handler
        // below appends is found by the next read.
        problems = row.list;
        // The server lists each problem it stores, with what was sent.
        visit.on(QStringLiteral("TAVPROB SET"), [this](const FakeCall &call) {
            const QStringList sent = testkit::VisitFixture::argumentText(call.params).split(u'^');
            const QString ien = QString::number(910 + problems.size());
            // The list line orders its pieces differently from the store. From
            // "77^Diabetes^500^03/14/2019^^A^7^^" the 77 goes to piece 11, Diabetes to 5 and 500
            // to 14, so that the read-back can recognise the problem.
            QStringList listed(16);
            listed[0] = QStringLiteral("B-9");
            listed[4] = sent.value(4);
            listed[5] = sent.value(1);
            listed[7] = sent.value(5);
            listed[8] = sent.value(3);
            listed[9] = ien;
            listed[11] = sent.value(0);
            listed[14] = sent.value(2);
            problems << listed.join(u'^');
            return FakeReply::text(ien);
        });
        // Comes after the handler is set, since setting the handler afterwards would replace the
        // failure.
        row.fail(visit);
        for (const QString &box : row.told)
            prompts.answer(box.section(u'|', 0, 0).endsWith(u'?') ? ui::IDNO : ui::IDOK, box.section(u'|', 0, 0),
                           box.section(u'|', 1, 1));
        makeControl();
        select({"61", "62"});
        visit.clearLog();
        control->cmdAddPL->click();
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVPROB SET")), row.sent) << "none is sent twice";
        EXPECT_EQ(session().statusText(), QString::fromLatin1(row.status));
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        control->Terminate();
        control.reset();
    }
}

// Set as Today's POV over two rows, each server step of the second row failing in turn: the
// first row stays stored, the status line says what stands, and the command made again asks
// about what the visit holds now (No kept) and sends only what did not go.
TEST_F(PovHistoryFixture, SetAsCurrentPovOverTwoRowsEachStepFailingInTurnSaysWhatStands)
{
    const QString pov = QStringLiteral("TAVVPOV GET");
    const QString save = QStringLiteral("TAVVPOV SET");
    const QString provider = QStringLiteral("TAVVPRV SETVPRV");
    const QString stands = QStringLiteral("The diagnosis is stored, but the visit's primary provider was not changed.");
    const QString partial = QStringLiteral("Added to today's visit: 250.00 Diabetes. Not added: 401.9 High blood pressure.");
    const QString both = QStringLiteral("Added to today's visit: 250.00 Diabetes; 401.9 High blood pressure.");
    // In a step written out as three values, true means no reply and false an error reply, and 2
    // picks the call made for row 62. The two strings after that are not interchangeable: told
    // lists boxes, status is the line left at the end.
    struct Case
    {
        const char *name;
        FailingStep step; // each row makes one call of it: the second is the second row's
        QStringList told;
        QString status;
        bool secondStored;
    };
    // What counts is whether the second save took effect. A failed read or a refused save leaves
    // 401.9 out; a failed provider step comes after the save, so both diagnoses stand and the
    // status line names both.
    const Case cases[] = {
        {"the visit's diagnoses, no reply", {pov, true, 2}, {pov}, partial, false},
        {"the visit's diagnoses, error reply", {pov, false, 2}, {QStringLiteral("The visit is locked")}, partial, false},
        {"the save, no reply", {save, true, 2}, {save}, partial, false},
        {"the save, error reply", {save, false, 2}, {QStringLiteral("The visit is locked")}, partial, false},
        {"the provider step, no reply", {provider, true, 2}, {provider, stands}, both, true},
        {"the provider step, error reply", {provider, false, 2}, {QStringLiteral("The visit is locked\r\n\r\n") + stands}, both,
         true},
        {"the visit's diagnoses, reply lost", FailingStep::lostReply(pov, 2), {pov}, partial, false},
        // Run, its reply lost: the visit read again holds it, so the provider step follows.
        {"the save, reply lost", FailingStep::lostReply(save, 2),
         {QStringLiteral("The server did not answer, but the diagnosis High blood pressure is on file.")}, both, true},
        {"the provider step, reply lost", FailingStep::lostReply(provider, 2),
         {QStringLiteral("The server did not answer, and the visit's primary provider was not changed."), stands}, both, true},
    };
    // A save files its diagnosis on the visit, as the server does.
    const auto filed = visit.handler(save);
    visit.on(save, [this, filed](const FakeCall &call) {
        const FakeReply reply = filed(call);
        // A call that failed or was refused with a minus sign files nothing, so the visit's list
        // holds just what the server accepted.
        if (reply.isFailure() || reply.asText().startsWith(u'-'))
            return reply;
        const QString argument = testkit::VisitFixture::argumentText(call.params);
        const bool diabetes = argument.contains(QStringLiteral("^`77^"));
        QStringList filedPieces = testkit::DiagnosisAnswers::recordOfSave(argument, reply.asText()).split(u'^');
        // Index 4 is piece 5, the code. The save sends the diagnosis by IEN, so the code has to be
        // filled in here for the later question to show "250.00 - Diabetes".
        filedPieces[4] = diabetes ? QStringLiteral("250.00") : QStringLiteral("401.9");
        filedPieces[5] = diabetes ? QStringLiteral("DIABETES MELLITUS") : QStringLiteral("HYPERTENSION NOS");
        server.diagnoses << filedPieces.join(u'^');
        return reply;
    });
    // Kept from before the loop because a step is installed over these handlers. Without putting
    // them back, the failure of one case would still be there in the next.
    const QList<testkit::VisitFixture::Handler> answers{visit.handler(pov), visit.handler(save), visit.handler(provider)};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        visit.on(pov, answers[0]);
        visit.on(save, answers[1]);
        visit.on(provider, answers[2]);
        c.step.install(visit);
        answerTold(prompts, c.told);
        visit.clearLog();
        // The number of boxes is compared below, so those of the earlier case have to be forgotten
        // first.
        prompts.clearShown();
        // A diagnosis left from the case before would bring up the question about adding it again,
        // for which the first run has no answer scripted.
        server.diagnoses.clear();
        makeControl();
        select({"61", "62"});
        control->cmdAddPov->click();
        // Counts the boxes as well as matching their texts, so one box too many fails the case
        // too.
        EXPECT_EQ(prompts.messages().size(), c.told.size());
        EXPECT_EQ(session().statusText(), c.status);
        // Unread, the second row's diagnosis is not sent; none is sent twice.
        EXPECT_EQ(visit.countOf(save), c.step.rpc == pov ? 1 : 2);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();

        // Made again: the stored rows are asked about and kept off, the rest is sent.
        visit.clearLog();
        // Row 61 was stored in each case, so its question comes every time. The one for row 62
        // comes only if its save took effect, and then nothing at all is left to send.
        prompts.answer(ui::IDNO, QStringLiteral("250.00 - Diabetes is already a diagnosis of this visit. Add it again?"));
        if (c.secondStored)
            prompts.answer(ui::IDNO, QStringLiteral("401.9 - High blood pressure is already a diagnosis of this visit. Add it again?"));
        select({"61", "62"});
        control->cmdAddPov->click();
        EXPECT_EQ(visit.countOf(save), c.secondStored ? 0 : 1);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        control->Terminate();
        control.reset();
    }
}

TEST_F(PovHistoryFixture, ViewVisitDetailShowsOneReportForTheFirstSelectedRow)
{
    visit.on(QStringLiteral("TAVUTL GETRPT"), [](const FakeCall &call) {
        return FakeReply::text(QStringLiteral("Visit ") + testkit::VisitFixture::argumentText(call.params));
    });
    makeControl();
    select({"62", "64"});
    control->mnuHistPov[tavPovHistory::ViewVisitDetail]->trigger();
    // 302 is the visit of row 62, the upper of the two selected rows; visit 303 of row 64 is not
    // asked for.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVUTL GETRPT")), QStringList{"302"});
    ASSERT_EQ(host.print()->reports().size(), 1);
    EXPECT_EQ(host.print()->reports()[0].title, "Visit Detail");
}

TEST_F(PovHistoryFixture, TheMenuKeyAndShiftF10ReachViewVisitDetailFromTheKeyboard)
{
    visit.on(QStringLiteral("TAVUTL GETRPT"), [](const FakeCall &call) {
        return FakeReply::text(QStringLiteral("Visit ") + testkit::VisitFixture::argumentText(call.params));
    });
    makeControl();
    control->resize(600, 300);
    // The menu's visibility is checked and keys are sent to the grid, so the control has to be on
    // screen, unlike in the tests that call the commands directly.
    control->show();
    select({"62"});
    int reports = 0;
    for (const auto &[key, modifiers] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()}, std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        QTest::keyClick(control->fgData, key, modifiers);
        ASSERT_TRUE(control->mnuContextPopup->isVisible());
        EXPECT_EQ(control->fgData->selectedRows().size(), 1) << "the rows chosen stay chosen";
        QTest::keyClick(control->mnuContextPopup, Qt::Key_V); // "&View Visit Detail"
        // The expected number rises by one with each key, so a key that opens two reports or none
        // is caught in its own round.
        ASSERT_EQ(host.print()->reports().size(), ++reports);
        EXPECT_EQ(host.print()->reports().back().title, "Visit Detail");
    }
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVUTL GETRPT")), (QStringList{"302", "302"}));
}

// The selected rows are the history of the patient on show: with another patient, or another
// visit, committed behind a door of the command (the host's Prepare, the provider question, a
// row's error box), nothing more is stored for either and the user is told once.
TEST_F(PovHistoryFixture, ACommandStoresNothingMoreWhenThePatientOrVisitChangedBehindADoor)
{
    using Change = std::function<void()>;
    using Script = testkit::ScriptedPrompts;
    const struct
    {
        const char *name;
        std::function<void(const Change &, Script &)> run;
        std::function<QStringList()> sent;
        QStringList stored; // with no change
        QStringList storedAfterChange;
        QString told; // after "while "
    } rows[] = {
        {"the first row's Prepare",
         [this](const Change &change, Script &) {
             // Runs the change inside the host's Prepare, before the first save goes out, so after
             // a change nothing may be stored at all.
             host.encounter()->duringPrepare(change, 44);
             control->cmdAddPov->click();
         },
         [this] { return visit.argumentsOf(QStringLiteral("TAVVPOV SET")); },
         {"^123^`77^7^Diabetes^^^^^^^^^03/14/2019^0", "^123^`88^7^High blood pressure^^^^^^^^^^0"}, {},
         QStringLiteral("the diagnosis was being added; nothing was stored.")},
        {"the provider question",
         [this](const Change &change, Script &script) {
             server.primaryTaken = true;
             // The provider step takes two calls: "123^7^9^P^" brings up the question, and Yes
             // repeats it with a closing 1. A change under the question has to stop the second
             // call even though the user said Yes.
             script.answer(ui::IDYES, primaryQuestion).during(change);
             script.answer(ui::IDYES, primaryQuestion).optional(); // the second row's, with no change
             control->cmdAddPov->click();
         },
         [this] { return visit.argumentsOf(QStringLiteral("TAVVPRV SETVPRV")); },
         {"123^7^9^P^", "123^7^9^P^1", "123^7^9^P^", "123^7^9^P^1"}, {"123^7^9^P^"},
         QStringLiteral("the question was open; the diagnosis is stored, but the visit's primary provider was not changed.")},
        {"the first problem's error box",
         [this](const Change &change, Script &script) {
             server.problemReply = QStringLiteral("-2^Already on the problem list");
             script.answer(ui::IDOK, QStringLiteral("Already on the problem list")).during(change);
             // Row 62 is sent, and refused, only when nothing changed behind the first box; after
             // a change this answer stays unused, so it must not be demanded.
             script.answer(ui::IDOK, QStringLiteral("Already on the problem list")).optional();
             control->cmdAddPL->click();
         },
         [this] { return visit.argumentsOf(QStringLiteral("TAVPROB SET")); },
         {"77^Diabetes^500^03/14/2019^^A^7^^", "88^High blood pressure^500^12/15/2026^^A^7^^"},
         {"77^Diabetes^500^03/14/2019^^A^7^^"}, QStringLiteral("the problems were being added; nothing was stored.")},
    };
    for (const auto &row : rows) {
        for (const ContextChange &change : ContextChanges) {
            SCOPED_TRACE(std::string(row.name) + ", " + change.name);
            Script script; // answers this case's questions; its optional ones end with it
            // Back to patient 7 and visit 123, since the case before may have left another patient
            // or visit committed.
            ContextChange::begin(host, 7, 123);
            // The runs set these two on the shared server, so they go back to their plain values
            // before each case.
            server.primaryTaken = false;
            server.problemReply = QStringLiteral("1");
            makeControl();
            select({"61", "62"});
            visit.clearLog();
            change.expectTold(script, row.told);
            row.run([&] { change.commit(host); }, script);
            // The table also holds an entry that changes nothing. It proves that the rows would
            // have been sent, so that an empty result after a change means something.
            EXPECT_EQ(row.sent(), change.changes() ? row.storedAfterChange : row.stored);
            EXPECT_FALSE(control->isBusy());
            control->Terminate();
            control.reset();
        }
    }
}

// A load is no user command: a patient committed behind its error box is loaded once the
// failed load has ended, and that load empties nothing the new one filled.
TEST_F(PovHistoryFixture, APatientCommittedBehindALoadsErrorBoxIsLoadedOnceItEnded)
{
    makeControl();
    auto normal = visit.handler(QStringLiteral("TAVVPOV RECENT"));
    // Shared, because the handler is a const lambda that may be copied, and each copy has to see
    // the same flag. exchange returns the old value: false on the first call, which fails, and
    // true from then on.
    auto failed = std::make_shared<bool>(false);
    visit.on(QStringLiteral("TAVVPOV RECENT"), [normal, failed](const FakeCall &call) {
        if (!std::exchange(*failed, true))
            return FakeReply::failure(QStringLiteral("connection lost"));
        return normal(call);
    });
    visit.clearLog();
    // The box belongs to the load itself and not to a command, so the new patient's load has to
    // wait until the failed one is finished; run inside the box, its rows could be emptied by the
    // failed load's clean-up.
    prompts.answer(ui::IDOK, QStringLiteral("TAVVPOV RECENT"), QStringLiteral("System Error")).during([this] {
        host.changePatient(8, QStringLiteral("SECOND,PATIENT"));
    });
    session().fireServerEvent(QStringLiteral("REFRESH"));
    deliverEvents();
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPOV RECENT")), (QStringList{"7^100", "8^100"}));
    // The server gives the same rows for either patient, so it is the arguments above that prove
    // whose load came last, and these keys that it was not emptied.
    EXPECT_EQ(keys(), (QStringList{"61", "62", "64"})) << "the new patient's rows stay";
}

// A store over two rows whose first reply was lost and found on file, another patient
// committed behind its box: the closing words name what the server holds for the patient the
// command began with, and the second row is not sent.
TEST_F(PovHistoryFixture, APatientChangeBehindALostStoresBoxIsToldWhatStandsForTheFirstPatient)
{
    const QString lost = QStringLiteral("No Reply from the Server");
    const struct
    {
        const char *name;
        const char *rpc;
        const char *found;
        const char *standing;
    } rows[] = {
        {"add to problem list", "TAVPROB SET", "The server did not answer, but the problem Diabetes is on file.",
         "250.00 Diabetes is on the problem list. The other rows chosen were not added. This is for FIRST,PATIENT; the "
         "patient is now SECOND,PATIENT."},
        {"set as today's POV", "TAVVPOV SET", "The server did not answer, but the diagnosis Diabetes is on file.",
         "The visit's primary provider was not changed, but the diagnosis Diabetes is on file for FIRST,PATIENT; the patient "
         "is now SECOND,PATIENT."},
    };
    // Puts saved diagnoses on the visit, so that the read after a lost reply can find them. The
    // handler below does the same for problems.
    server.fileSaves();
    // The server lists each problem it stores, with what was sent.
    visit.on(QStringLiteral("TAVPROB SET"), [this](const FakeCall &call) {
        const QStringList sent = testkit::VisitFixture::argumentText(call.params).split(u'^');
        const QString ien = QString::number(910 + problems.size());
        QStringList listed(16);
        listed[0] = QStringLiteral("B-9");
        listed[5] = sent.value(1);
        listed[7] = sent.value(5);
        listed[8] = sent.value(3);
        listed[9] = ien;
        listed[11] = sent.value(0);
        listed[14] = sent.value(2);
        problems << listed.join(u'^');
        return FakeReply::text(ien);
    });
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The closing box names both patients, so the first one needs a name of its own again
        // after the previous case left the second in place.
        host.changePatient(7, QStringLiteral("FIRST,PATIENT"));
        problems.clear();
        server.diagnoses.clear();
        makeControl();
        select({"61", "62"});
        visit.clearLog();
        // The call still runs at the server and just its answer is lost, which is why the
        // read-back finds the entry on file.
        session().loseReplies(QString::fromLatin1(row.rpc));
        prompts.answer(ui::IDOK, QString::fromLatin1(row.found), lost).during([this] {
            host.changePatient(8, QStringLiteral("SECOND,PATIENT"));
        });
        prompts.answer(ui::IDOK, QString::fromLatin1(row.standing), QStringLiteral("Patient Changed"));
        if (QLatin1String(row.rpc) == QLatin1String("TAVPROB SET"))
            control->cmdAddPL->click();
        else
            control->cmdAddPov->click();
        EXPECT_EQ(visit.countOf(QString::fromLatin1(row.rpc)), 1) << "the second row is not sent";
        // The provider step belongs to the first patient's visit, so it is dropped once the
        // patient has changed, and the closing box says so.
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPRV SETVPRV")), 0);
        EXPECT_FALSE(control->isBusy());
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        control->Terminate();
        control.reset();
    }
}

// Set as Today's POV whose first diagnosis cannot be read back (its read lost too, or the
// connection gone after No to reconnecting): the box names the provider step held back and
// when it goes; signed off, the command stops there. The list's next command (session up) or
// the REFRESH after signing on finds the diagnosis and sends only the provider step.
TEST_F(PovHistoryFixture, TheProviderStepAfterADiagnosisThatCannotBeToldGoesOnceItIsFound)
{
    const QString lost = QStringLiteral("No Reply from the Server");
    const QString save = QStringLiteral("TAVVPOV SET");
    const QString provider = QStringLiteral("TAVVPRV SETVPRV");
    server.fileSaves();
    // Taken after fileSaves, so this is the handler that also files the diagnosis. It is put back
    // in each pass because the signed-off case sets its own over it.
    const auto file = visit.handler(save);
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "signed off" : "two replies lost in a row");
        visit.on(save, file);
        server.diagnoses.clear();
        makeControl();
        select({"61", "62"});
        visit.clearLog();
        session().loseReplies(save);
        if (gone) {
            // The server runs the save; the user says No to reconnecting.
            visit.on(save, [this, file](const FakeCall &call) {
                // The connection drops during the call but the save is still filed, so the
                // diagnosis is on the visit while the control has no way to find out.
                session().setConnectionState(0);
                return file(call);
            });
        } else {
            // The first read is the check before row 61 is saved and the second is the read-back
            // after its lost reply. With both lost, the control cannot tell whether the diagnosis
            // is stored.
            visit.answerNth(QStringLiteral("TAVVPOV GET"), 2, FakeReply::lost());
        }
        prompts.answer(ui::IDOK,
                       QStringLiteral("Not sent until that is known: the change of the visit's primary provider. It goes once the "
                                      "diagnosis Diabetes is found on file: ")
                           + (gone ? QStringLiteral("after you sign on again, or at the list's next command.")
                                   : QStringLiteral("at the list's next command, or after the next sign-on.")),
                       lost);
        control->cmdAddPov->click();
        // With the session up, row 62 is saved and gets its provider step although row 61 is still
        // undecided. Signed off, the command ends after the first save and no provider step goes
        // out.
        EXPECT_EQ(visit.countOf(save), gone ? 1 : 2) << "signed off, the second row waits";
        EXPECT_EQ(visit.countOf(provider), gone ? 0 : 1) << "only the second row's";
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();

        visit.clearLog();
        // The handler that signs the session off must be gone before the connection comes back.
        visit.on(save, file);
        session().setConnectionState(1);
        prompts.answer(ui::IDOK, QStringLiteral("The diagnosis Diabetes is on file; sent now: the change of the visit's primary provider."),
                       lost);
        if (gone) {
            // Handed straight to the control, as the event that follows a new sign-on; it has to
            // settle the step held back before anything else is asked of the user.
            control->EventCallback(QStringLiteral("REFRESH"), QString());
        } else {
            // The list's next command: Add to Problem List for the first row.
            select({"61"});
            // A different command serves as well: it first looks for the undecided diagnosis,
            // sends the provider step and then does its own work, which the single TAVPROB SET
            // shows.
            control->cmdAddPL->click();
            EXPECT_EQ(visit.countOf(QStringLiteral("TAVPROB SET")), 1);
        }
        EXPECT_EQ(visit.countOf(save), 0) << "the diagnosis is never sent again";
        // The step sent late is the one held back, for visit 123, patient 7 and user 9. Repeating
        // the save as well could put the diagnosis on the visit twice.
        EXPECT_EQ(visit.argumentsOf(provider).value(0), QStringLiteral("123^7^9^P^"));
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        control->Terminate();
        control.reset();
    }
}
