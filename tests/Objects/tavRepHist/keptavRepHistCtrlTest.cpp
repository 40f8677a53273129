/*
 * Drives the control that lists a patient's history records through a fake host, fake server
 * replies and scripted message boxes, and checks the grid rows, enabled commands, registered
 * events and server calls that result. A test fills the server's records, queues the answers to
 * coming boxes and forms, makes the control, then acts on it or on the host. Answers have to be
 * queued first, because a box opens and closes inside the call under test; a callback given to
 * during() runs while that box is up. Most tests hold the control object directly, while those
 * that call registerPersonalHealthControl() create it from the built library by class name and
 * reach its widgets by object name. Call counts add up from the control's first load unless the
 * test clears the log.
 */
#include "RepHistFixture.h"

#include "../FocusChoosesNoRow.h"
#include "../PressEveryCommand.h"

#include "Objects/tavRepHist/RepHistClassIds.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComponentLibrary.h"
#include "platform/com/OleControl.h"
#include "testkit/Contrast.h"
#include "testkit/WaitFor.h"

#include <QDialog>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QTest>

using namespace zv;
using testkit::FakeReply;

namespace {

// The built library, its class registered by name as the host finds it.
void registerPersonalHealthControl()
{
    // Static, so the library loads at the first call and stays held until the process ends; the
    // registered factories come from it. The registration loop below still runs at every call.
    static std::shared_ptr<com::ComponentLibrary> library = com::ComponentLibrary::load(QStringLiteral(ZV_KEPTAVREPHIST_FILE));
    for (const com::LibraryClass &c : library->classes())
        com::ClassRegistry::instance().registerClass(c.clsid, c.progId, c.factory);
}

// The kinds in the order the grid shows them, each once.
QStringList groups(const QStringList &names)
{
    QStringList out;
    for (const QString &name : names) {
        // Only neighbours are compared: AS, AS, FS becomes AS, FS, but AS, FS, AS stays three
        // long. A kind whose rows are split therefore shows up twice and fails the comparisons
        // made with this list.
        if (out.isEmpty() || out.back() != name)
            out << name;
    }
    return out;
}

} // namespace

class PersonalHealthControl : public RepHistFixture
{
};

// The library has its own copy of the shared services: everything is seen through the host.
TEST_F(PersonalHealthControl, TheHostCreatesItByClassNameAndAGirlsRecordsLoadGroupedByKind)
{
    registerPersonalHealthControl();
    host.patient()->setAge(6.5);
    fillEveryKind();
    // A reply that starts with a negative number and ^ is a refusal: the text after the ^ goes
    // into a box and the kind adds no rows. That is why Functional Status is absent from the
    // groups expected below.
    visit.onText(QStringLiteral("TAVVELD GET"), QStringLiteral("-1^Functional status is locked"));
    prompts.answer(ui::IDOK, QStringLiteral("Functional status is locked"));
    QWidget window;
    com::OleControlSite site;
    QWidget *widget = site.create(KEPtavRepHist::ids::keptavRepHistCtrlProgId(), &window);
    ASSERT_NE(widget, nullptr);
    // The security check and the key queries belong to creation, before the control is shown. The
    // count after show() confirms that showing doesn't ask the security check again.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVUTL CHKSEC")),
              QStringList{"PROVIDER|TAVZ CAC|TAVZ VIEW ONLY|TAVZ REP HIST EDIT^TAV DISABLE REP HIST EDITING"});
    EXPECT_EQ(host.user()->keyQueries(),
              (QStringList{"TAVZ ELDER CASE EDIT", "TAVZ PEDIATRIC EDIT", "TAVZ ER EDIT", "TAVZ ASTHMA EDIT",
                           "TAVZ TX CONTRACT EDIT", "VUDZMENU"}));
    // Creation alone listens to nothing; the events are registered by show() and dropped again by
    // terminate().
    EXPECT_TRUE(session().registeredEvents().isEmpty());
    EXPECT_TRUE(widget->findChild<QLabel *>(QStringLiteral("AppIcon"))->toolTip().endsWith(KEPtavRepHist::ids::description()));

    site.show();
    EXPECT_EQ(session().registeredEvents(), (QStringList{"TKC.42", "REFUSAL.42", "REFRESH"}));
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVREP GET")), QStringList{"42^^1"});
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVUTL CHKSEC")), 1);
    auto *grid = widget->findChild<grid::Grid *>(QStringLiteral("fgData"));
    ASSERT_NE(grid, nullptr);
    QStringList shown;
    // Records start at row 1, so row 0 is left out here and in the other loops over the grid.
    for (int row = 1; row < grid->rows(); ++row)
        shown << grid->textMatrix(row, 0);
    EXPECT_EQ(groups(shown), (QStringList{"Asthma Status", "Birth Measurements", "Infant Feeding", "Refusal",
                                          "Reproductive", "Tx Contract"}));
    EXPECT_EQ(shown.count(QStringLiteral("Asthma Status")), 2);
    // A kind's rows keep the server's order, and its name shows once beside them.
    EXPECT_EQ(grid->rowData(1).toString(), QStringLiteral("AS^51"));
    EXPECT_EQ(grid->rowData(2).toString(), QStringLiteral("AS^52"));
    EXPECT_TRUE(grid->colMerge(0));
    EXPECT_FALSE(grid->colHidden(0));
    // Columns 2 to 5 carry the record's data for the code, such as its number and its visit, and
    // must stay out of the user's sight.
    for (int col = 2; col < 6; ++col)
        EXPECT_TRUE(grid->colHidden(col)) << col;
    // A first load chooses no row, so that no record is open to a command before the user picks
    // one.
    EXPECT_EQ(grid->row(), -1);
    EXPECT_EQ(session().statusText(), QString());

    site.terminate();
    EXPECT_TRUE(session().registeredEvents().isEmpty());
}

TEST_F(PersonalHealthControl, RowsCarryTheirKeysAndTheCurrentVisitsRowsAreBlue)
{
    fillEveryKind();
    Ctrl &c = makeControl();
    // A key is the kind's prefix, ^ and the record number, which column 2 repeats: AS^51 has 51
    // there. The reproductive row has the bare key REPR, and its column 2 holds the patient's
    // number, 42.
    EXPECT_EQ(rowKeys(), (QStringList{"AS^51", "AS^52", "FS^41", "REF^71", "REPR", "TXC^61"}));
    const int mild = rowOf("AS^51");
    // Column 3 is the record's visit, 88 here. It decides the highlighting: this row is plain
    // until the encounter's visit becomes 88 further down.
    EXPECT_EQ(rowTexts(mild), (QStringList{"Asthma Status", "03/14/2005: Severity=Mild; PEF=350", "51", "88", "", "5"}));
    EXPECT_EQ(rowTexts(rowOf("REPR")),
              (QStringList{"Reproductive", "G2P2LC2SA0TA0; LMP=03/01/2024; Contraceptive Method=Oral Contraceptives", "42",
                           "", "", "1"}));
    EXPECT_EQ(c.fgData->cellForeColor(rowOf("AS^52"), Ctrl::ColText), QColor(0, 0, 255));
    EXPECT_EQ(c.fgData->cellForeColor(mild, Ctrl::ColText), QColor());
    EXPECT_TRUE(c.fgData->cellBold(rowOf("AS^52"), Ctrl::ColText)) << "and in bold";
    EXPECT_FALSE(c.fgData->cellBold(mild, Ctrl::ColText));

    // Setting the visit only changes the host's data; the commit is what tells the control. The
    // colours are then worked out again from the rows already held, so the asthma read count stays
    // at the 1 of the first load.
    host.encounter()->setVisitIEN(88);
    host.encounter()->fireCommitted();
    EXPECT_EQ(c.fgData->cellForeColor(mild, Ctrl::ColText), QColor(0, 0, 255));
    EXPECT_EQ(calls("TAVVAST GET"), 1); // an encounter change reloads nothing
}

TEST_F(PersonalHealthControl, TheRecordsReadInLightAndDarkPalettes)
{
    fillEveryKind();
    Ctrl &c = makeControl();
    c.resize(900, 400);
    const int visits = rowOf("AS^52");
    // Blue alone may be hard to tell apart in some palettes, so the bold mark is checked along
    // with the contrast: it has to be on the row of the current visit and on no other.
    zv::testkit::expectGridReadableInEveryPalette(*c.fgData, [&](int row, const zv::testkit::RowText &) {
        EXPECT_EQ(c.fgData->cellBold(row, Ctrl::ColText), row == visits);
    });
}

TEST_F(PersonalHealthControl, AMansRecordsLeaveOutReproductiveHistoryAndTheChildsKinds)
{
    fillEveryKind();
    host.patient()->setSex(QStringLiteral("M"));
    host.patient()->setAge(7);
    makeControl();
    // The kinds that don't apply are not even asked for; it isn't enough that their rows are
    // missing. A sum of 0 proves it for all three calls, as no count can be negative.
    EXPECT_EQ(calls("TAVREP GET") + calls("TAVBMSR GET") + calls("TAVVIF GET"), 0);
    EXPECT_EQ(groups(names()), (QStringList{"Asthma Status", "Functional Status", "Refusal", "Tx Contract"}));
}

TEST_F(PersonalHealthControl, AFailedOrRefusedKindAddsNoRowAndTheOthersLoad)
{
    fillEveryKind();
    // Two ways for a read to fail: the call itself breaks, and its box names the procedure, or the
    // server answers with a refusal, and its box shows the server's text. Here the refusal code is
    // -3, so -1 is not the only one that counts. In both cases the load goes on to the next kind.
    visit.onFailure(QStringLiteral("TAVVAST GET"), QStringLiteral("link down"));
    visit.onText(QStringLiteral("TAVREP GET"), QStringLiteral("-3^No reproductive record access"));
    prompts.answer(ui::IDOK, QStringLiteral("TAVVAST GET"));
    prompts.answer(ui::IDOK, QStringLiteral("No reproductive record access"));
    makeControl();
    EXPECT_EQ(groups(names()), (QStringList{"Functional Status", "Refusal", "Tx Contract"}));
    EXPECT_EQ(session().statusText(), QString());
    EXPECT_EQ(enabling(), QStringLiteral("0000"));
}

TEST_F(PersonalHealthControl, NoPatientShowsPatientNotSelectedWithEveryCommandOff)
{
    fillEveryKind();
    Ctrl &c = makeControl();
    ASSERT_EQ(session().registeredEvents(c.sessionSink()), (QStringList{"TKC.42", "REFUSAL.42", "REFRESH"}));
    // A patient number of 0 stands for no patient, and the control hears of it only through the
    // commit that follows.
    host.patient()->setDFN(0);
    host.patient()->fireCommitted();
    // Two rows are row 0 and the one that carries the message; no record of the former patient may
    // remain.
    EXPECT_EQ(c.fgData->rows(), 2);
    EXPECT_EQ(c.fgData->textMatrix(1, Ctrl::ColText), QStringLiteral("Patient Not Selected"));
    EXPECT_TRUE(c.fgData->colHidden(Ctrl::ColName));
    // The two events that carry the patient's number go with the patient, while REFRESH stays
    // registered for as long as the control is shown.
    EXPECT_EQ(session().registeredEvents(c.sessionSink()), QStringList{"REFRESH"});
    // The case most likely to enable something by mistake: a kind that needs no visit is chosen
    // and the message row is the current row. All the commands must still be off.
    chooseType(QStringLiteral("Refusal"));
    c.fgData->setRow(1);
    EXPECT_EQ(enabling(), QStringLiteral("0000"));
    EXPECT_TRUE(c.patientEventName().isEmpty());

    host.patient()->setDFN(43);
    host.patient()->fireCommitted();
    // REFRESH now comes first because its registration outlived the change, and the new patient's
    // two events were added behind it.
    EXPECT_EQ(session().registeredEvents(c.sessionSink()), (QStringList{"REFRESH", "TKC.43", "REFUSAL.43"}));
    EXPECT_FALSE(c.fgData->colHidden(Ctrl::ColName));
}

TEST_F(PersonalHealthControl, ServerEventsReloadUnderThePatientsNamesOrRefreshCaseSensitively)
{
    fillEveryKind();
    Ctrl &c = makeControl();
    // A patient event reloads only with a further part after the number: TKC.42.PED does, TKC.42
    // alone doesn't, and TKC.421.X shows that the dot after 42 is part of the match. REFRESH
    // matches by its beginning, so REFRESHxyz counts too. Lower case never matches.
    const struct
    {
        const char *event;
        bool reloads;
    } rows[] = {
        {"TKC.42.PED", true},       {"REFUSAL.42.MAMMOGRAM", true}, {"REFRESH", true}, {"REFRESHxyz", true},
        {"TKC.42", false},          {"tkc.42.x", false},            {"REFUSAL.42", false}, {"TKC.421.X", false},
        {"refresh", false},         {"TKC.43.PED", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.event);
        // One load makes one TAVREF GET call, so the difference across the callback is the number
        // of loads it caused.
        const int before = calls("TAVREF GET");
        c.EventCallback(QString::fromLatin1(row.event), QString());
        EXPECT_EQ(calls("TAVREF GET") - before, row.reloads ? 1 : 0);
    }
}

TEST_F(PersonalHealthControl, AReloadSelectsTheSameRecordAgainOrNoneWhenItWent)
{
    fillEveryKind();
    Ctrl &c = makeControl();
    c.fgData->setRow(rowOf("TXC^61"));
    // With one asthma record gone the contract row moves up by one. Restoring the old row number
    // would select the wrong record; the selection has to be found again by its key.
    server.asthma.removeFirst();
    session().fireServerEvent(QStringLiteral("TKC.42.VAST"));
    ASSERT_TRUE(testkit::waitFor([&] { return calls("TAVVAST GET") == 2; }));
    EXPECT_EQ(c.fgData->row(), rowOf("TXC^61"));
    // The first digit is 0 because no kind to add has been chosen; the two commands that act on a
    // row are on again with the restored selection.
    EXPECT_EQ(enabling().left(3), QStringLiteral("011"));

    server.contracts.clear();
    c.RefreshGrid();
    EXPECT_EQ(c.fgData->row(), -1);
    EXPECT_EQ(enabling().left(3), QStringLiteral("000"));
}

TEST_F(PersonalHealthControl, ShowingAgainRegistersRefreshOnceAndTerminateClosesOnlyItsOwnForms)
{
    Ctrl &c = makeControl();
    c.Show();
    // Compare the order after the first showing, where REFRESH came last: the patient's two events
    // are dropped and added again, while REFRESH is left as it was, so nothing is registered
    // twice.
    EXPECT_EQ(session().registeredEvents(c.sessionSink()), (QStringList{"REFRESH", "TKC.42", "REFUSAL.42"}));

    QDialog other; // another control's form
    // Starts as false, so the check after the click also fails if the form never opens and the
    // callback never runs.
    bool otherOpen = false;
    chooseType(QStringLiteral("Refusal"));
    prompts.onForm(QStringLiteral("frmRefusal"), [&](QDialog &form) {
        other.show();
        // The control is ended from inside its own open form. That form must be closed by the time
        // Terminate() returns, and the dialog the control didn't open must be left standing.
        c.Terminate();
        otherOpen = other.isVisible();
        EXPECT_FALSE(form.isVisible());
    });
    c.cmd[0]->click();
    EXPECT_TRUE(otherOpen);
    EXPECT_TRUE(session().registeredEvents().isEmpty());
    EXPECT_EQ(c.openForms().count(), 0);
}

TEST_F(PersonalHealthControl, CommandsFollowTheChosenKindTheRowAndTheVisit)
{
    fillEveryKind();
    Ctrl &c = makeControl();
    EXPECT_EQ(c.cboType->itemText(0), QStringLiteral(" To add, select a form..."));
    // The list's names differ from the grid's for some kinds: Reproductive History here is
    // Reproductive in the grid, and Treatment Contract is Tx Contract. A test has to use the name
    // of the place it addresses.
    QStringList offered;
    for (int i = 0; i < c.cboType->count(); ++i)
        offered << c.cboType->itemText(i);
    EXPECT_EQ(offered, (QStringList{" To add, select a form...", "Asthma Status", "Functional Status", "Refusal",
                                    "Reproductive History", "Treatment Contract"}));
    EXPECT_EQ(enabling(), QStringLiteral("0000"));
    // The first three digits are cmd 0 to 2: add, then the two commands on the selected row.
    // Adding asthma needs a visit that is ready, so 1111 becomes 0111 without one. The last digit
    // is 1 for the asthma rows, which have a visit, and 0 for the refusal and reproductive rows.
    // The locked visit turns off just the two row commands: 1001.
    const struct
    {
        const char *name;
        const char *type;
        const char *row;
        bool ready;
        const char *expected;
    } rows[] = {
        {"asthma with a visit ready", "Asthma Status", "AS^51", true, "1111"},
        {"asthma without a visit", "Asthma Status", "AS^51", false, "0111"},
        {"a refusal needs no visit", "Refusal", "REF^71", false, "1110"},
        {"reproductive history needs no visit", "Reproductive History", "REPR", false, "1110"},
        {"a locked visit's row", "Functional Status", "AS^52", true, "1001"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        host.encounter()->setPrepareResult(12, row.ready);
        chooseType(QString::fromLatin1(row.type));
        c.fgData->setRow(rowOf(row.row));
        c.UpdateControls();
        EXPECT_EQ(enabling(), QString::fromLatin1(row.expected));
        // Each menu entry must follow its button, or a command that is off on the form could still
        // be run from the context menu.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c.mnuCmd[i]->isEnabled(), c.cmd[i]->isEnabled());
    }
    // Every evaluation asks the readiness test, whatever the kind.
    const qsizetype asked = host.encounter()->prepareCalls().count(12);
    c.UpdateControls();
    EXPECT_EQ(host.encounter()->prepareCalls().count(12), asked + 1);
}

TEST_F(PersonalHealthControl, VisitDetailShowsTheRowsVisitReport)
{
    fillEveryKind();
    Ctrl &c = makeControl();
    // This refusal has no visit to report on, so the menu entry is off although a record is
    // selected.
    c.fgData->setRow(rowOf("REF^71"));
    EXPECT_FALSE(c.mnuVisitDetail->isEnabled());
    c.fgData->setRow(rowOf("TXC^61"));
    ASSERT_TRUE(c.mnuVisitDetail->isEnabled());
    c.mnuVisitDetail->trigger();
    // The number asked for is the visit of the selected contract row, not the visit the encounter
    // is on.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVUTL GETRPT")), QStringList{"77"});
    ASSERT_EQ(host.print()->reports().size(), 1);
    EXPECT_EQ(host.print()->reports().front().title, QStringLiteral("Visit Detail"));
    EXPECT_EQ(host.print()->reports().front().width, 80);
}

TEST_F(PersonalHealthControl, AGridThatThrowsWhileLoadingStillGivesBackTheStatusAndCommands)
{
    fillEveryKind();
    Ctrl &c = makeControl();
    // The exception breaks off the load midway, so whatever it set at its start, the status text
    // and the stopped redrawing, has to be put back on this path as well. A grid left with redraw
    // off would look frozen.
    visit.on(QStringLiteral("TAVVTXC GET"), [](const testkit::FakeCall &) -> testkit::FakeReply {
        throw std::runtime_error("broken reply");
    });
    prompts.answerAnyWith(ui::IDOK);
    // Selects a row first, so that the -1 checked at the end is a result of the broken load and
    // not the state it began with.
    c.fgData->setRow(rowOf("AS^51"));
    c.LoadGrid();
    EXPECT_EQ(session().statusText(), QString());
    EXPECT_TRUE(c.fgData->redraw());
    EXPECT_EQ(c.fgData->row(), -1);
}

TEST_F(PersonalHealthControl, AnEndedControlRunsNoCommandAndOpensNoMenu)
{
    Ctrl &c = makeControl();
    c.Terminate();
    // Taken after Terminate(), so calls made by ending itself don't count. From here on the number
    // must not move, whatever is pressed.
    const qsizetype calls = session().calls().size();
    PressEveryCommand(c.fgData, c.cmd, c.mnuCmd);
    EXPECT_FALSE(c.mnuContextPopup->isVisible());
    EXPECT_EQ(session().calls().size(), calls);
}

// A load is no user command: what asks for another while one sits in an error box waits for
// it to end, and then one reload runs.
TEST_F(PersonalHealthControl, WhatArrivesDuringALoadsErrorBoxReloadsOnceAfterTheLoad)
{
    const QString locked = QStringLiteral("Functional status is locked");
    // asthmaAsked has one entry for each load that got past the functional status box, since
    // asthma is read after it. With 42, 42 the interrupted load finishes and one more follows.
    // With a lone 43 the first load stopped at its box, before the asthma read, and only the new
    // patient's load went on.
    const struct
    {
        const char *name;
        std::function<void()> behind;
        QStringList asthmaAsked; // "TAVVAST GET" arguments
    } rows[] = {
        {"the patient's event", eventBehind(QStringLiteral("TKC.42.VAST")), {"42", "42"}},
        {"a refresh", eventBehind(QStringLiteral("REFRESH")), {"42", "42"}},
        // The load for the patient left stops at the box; the new patient's follows.
        {"another patient", [this] { host.changePatient(43, QStringLiteral("SECOND,PATIENT")); }, {"43"}},
        // The host committing the same patient again asks for the load that follows.
        {"the same patient committed again", [this] { host.patient()->fireCommitted(); }, {"42", "42"}},
        // The host holds another patient whose commit has not come yet: the load that ends
        // sees it, and that patient's rows follow.
        {"another patient not yet committed", [this] { host.patient()->setDFN(43); }, {"43"}},
    };
    // Kept before the loop replaces it with the refusal, so that each round can put the normal
    // reply back for the next control's first load.
    const auto functionalStatus = visit.handler(QStringLiteral("TAVVELD GET"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Some rows leave patient 43 behind; every round has to start from 42 for the expected
        // arguments to hold.
        host.patient()->setDFN(42);
        fillEveryKind();
        Ctrl &c = makeControl();
        // Drops the calls of the control's first load, which would otherwise add a 42 to each list
        // of arguments.
        visit.clearLog();
        visit.onText(QStringLiteral("TAVVELD GET"), QStringLiteral("-1^") + locked);
        // Two boxes are expected, one for the load and one for the reload, as the lock is still
        // there the second time. Only the first has something happen behind it; a third load would
        // meet a box with no answer queued.
        prompts.answer(ui::IDOK, locked).during(row.behind);
        prompts.answer(ui::IDOK, locked);
        c.LoadGrid();
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVAST GET")), row.asthmaAsked);
        EXPECT_EQ(rowKeys(), (QStringList{"AS^51", "AS^52", "REF^71", "REPR", "TXC^61"})) << "each record once";
        EXPECT_EQ(c.fgData->row(), -1);
        c.Terminate();
        visit.on(QStringLiteral("TAVVELD GET"), functionalStatus);
    }
}

// "No patient" committed while a load sits in its error box: the grid shows what it showed
// before the load while the box is up (a load shows its rows once all are read), and is cleared
// once the load has ended.
TEST_F(PersonalHealthControl, NoPatientCommittedUnderALoadsErrorBoxClearsTheGridAfterTheLoad)
{
    fillEveryKind();
    Ctrl &c = makeControl();
    const QStringList shown = names();
    visit.clearLog();
    visit.onText(QStringLiteral("TAVVELD GET"), QStringLiteral("-1^Functional status is locked"));
    QStringList behindTheBox;
    prompts.answer(ui::IDOK, QStringLiteral("Functional status is locked")).during([&] {
        host.patient()->setDFN(0);
        host.patient()->fireCommitted();
        // Read while the box is still up; by the time LoadGrid() returns the grid has been cleared
        // and this state can no longer be seen.
        behindTheBox = names();
    });
    c.LoadGrid();
    EXPECT_EQ(behindTheBox, shown) << "nothing cleared under the load's box";
    EXPECT_EQ(c.fgData->rows(), 2);
    EXPECT_EQ(c.fgData->textMatrix(1, Ctrl::ColText), QStringLiteral("Patient Not Selected"));
    EXPECT_TRUE(c.fgData->colHidden(Ctrl::ColName));
    // These kinds are read after functional status. A count of 0 shows both that the interrupted
    // load went no further and that no new load was started for no patient.
    for (const char *later : {"TAVVAST GET", "TAVVTXC GET", "TAVREF GET"})
        EXPECT_EQ(calls(later), 0) << later;
    EXPECT_EQ(enabling(), QStringLiteral("0000"));
}

TEST_F(PersonalHealthControl, AReloadAskedForDuringALoadKeepsTheSelectionOfTheReloadItWaitedFor)
{
    fillEveryKind();
    Ctrl &c = makeControl();
    c.fgData->setRow(rowOf("TXC^61"));
    visit.onText(QStringLiteral("TAVVELD GET"), QStringLiteral("-1^Functional status is locked"));
    // The event's reload waits for the load in progress, which itself still has TXC^61 to select
    // again. The key must be handed on through both loads and not be lost in between.
    prompts.answer(ui::IDOK, QStringLiteral("locked")).during(eventBehind(QStringLiteral("REFUSAL.42.X")));
    prompts.answer(ui::IDOK, QStringLiteral("locked"));
    c.RefreshGrid();
    // Three loads: the control's first, the one from RefreshGrid() and the one the event asked
    // for. The log isn't cleared in this test.
    EXPECT_EQ(calls("TAVREF GET"), 3);
    EXPECT_EQ(c.fgData->row(), rowOf("TXC^61"));
}

TEST_F(PersonalHealthControl, AControlEndedDuringALoadsErrorBoxAsksAndShowsNothingMore)
{
    fillEveryKind();
    // Made without being shown, so that its very first load runs inside the Show() below, with the
    // refusal and the ending already in place.
    Ctrl &c = makeControl(false);
    visit.onText(QStringLiteral("TAVVELD GET"), QStringLiteral("-1^Functional status is locked"));
    prompts.answer(ui::IDOK, QStringLiteral("Functional status is locked")).during([&] { c.Terminate(); });
    c.Show();
    for (const char *later : {"TAVVAST GET", "TAVVTXC GET", "TAVREF GET"})
        EXPECT_EQ(calls(later), 0) << later;
    EXPECT_EQ(prompts.shown().size(), 1);
}

// The host lets the control go (through its real site, the control made by class name) behind
// the first question of each of its commands and forms: when the question closes, nothing
// more is asked of the server or shown, and the window goes once the questions are over.
class PersonalHealthSiteEnd : public RepHistFixture
{
protected:
    void SetUp() override
    {
        RepHistFixture::SetUp();
        registerPersonalHealthControl();
        host.user()->setName(QStringLiteral("DOE,JANE"));
        host.user()->setKey(QStringLiteral("VUDZMENU"), true);
        // Gives every lookup one row to find; without it cmdSelect would have nothing to take and
        // the forms' lookups could not be finished.
        lookupsFind(QStringLiteral("77^^SMITH,JOHN^SMITH,JOHN"));
        fillEveryKind();
    }
    void TearDown() override
    {
        // The site is null when a test never placed a control. Otherwise it is terminated here
        // even if end() has done so already, and it is destroyed before the fixture takes down the
        // host it talks to.
        if (site)
            site->terminate();
        site.reset();
        RepHistFixture::TearDown();
    }

    // The control by class name on a host form, shown.
    QWidget &place()
    {
        // The order matters from the second row on: assigning the new site destroys the old one
        // while its host form still exists, and only then is the form replaced.
        site = std::make_unique<com::OleControlSite>();
        window = std::make_unique<QWidget>();
        widget = site->create(KEPtavRepHist::ids::keptavRepHistCtrlProgId(), window.get());
        site->show();
        return *widget;
    }
    // The host lets the control go; what was asked and shown up to then is noted.
    std::function<void()> end()
    {
        return [this] {
            // The counts are taken after terminate(), so what ending itself asks of the server is
            // allowed and everything later is not.
            site->terminate();
            callsAtEnd = session().calls().size();
            shownAtEnd = prompts.shown().size();
        };
    }
    // Answers a procedure with Text until the row ends.
    void answerForTheRow(const char *rpc, const char *text)
    {
        const QString name = QString::fromLatin1(rpc);
        // The current handler is saved before it is replaced; the loop over the rows puts it back
        // once the row has run.
        restored.append({name, visit.handler(name)});
        visit.onText(name, QString::fromLatin1(text));
    }

    // Picks the kind by its name in the list, then clicks the add button. A click on a disabled
    // button does nothing, so a wrong name or a missing visit ends with callsAtEnd still at -1,
    // which the test reports.
    void add(const char *kind)
    {
        auto *list = widget->findChild<QComboBox *>(QStringLiteral("cboType"));
        list->setCurrentIndex(list->findText(QString::fromLatin1(kind)));
        press(*widget, "cmd(0)");
    }
    void onRow(const char *key, const char *command)
    {
        auto *grid = widget->findChild<grid::Grid *>(QStringLiteral("fgData"));
        // The search begins at row 1, where the records start.
        grid->setRow(grid->findRowData(QString::fromLatin1(key), 1));
        press(*widget, command);
    }
    static void press(QWidget &in, const char *name)
    {
        auto *button = in.findChild<QPushButton *>(QString::fromLatin1(name));
        // An assertion in a helper leaves only the helper; the test goes on with the failure
        // recorded. It also requires the helper to return void.
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static void type(QWidget &in, const char *box, const char *text)
    {
        // A widget gets keyboard focus only within the active window, so the form is activated
        // first. Selecting all the text makes the typed keys replace what the box held.
        QApplication::setActiveWindow(in.window());
        auto *edit = in.findChild<QLineEdit *>(QString::fromLatin1(box));
        ASSERT_NE(edit, nullptr) << box;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    // The general lookup takes its first row, the control let go behind it.
    void lookupWithTheEndBehind()
    {
        prompts.onForm(QStringLiteral("frmLookup"), [](QDialog &lookup) { press(lookup, "cmdSelect"); }).during(end());
    }

    std::unique_ptr<com::OleControlSite> site;
    std::unique_ptr<QWidget> window;
    // Becomes null by itself when the widget is destroyed, which is how the test sees that the
    // window has gone.
    QPointer<QWidget> widget;
    // -1 means that end() hasn't run in this row; a real count is 0 or more.
    qsizetype callsAtEnd = -1;
    qsizetype shownAtEnd = -1;
    QList<std::pair<QString, testkit::VisitFixture::Handler>> restored;
};

TEST_F(PersonalHealthSiteEnd, NothingGoesOnBehindTheFirstQuestionOfAnEndedControl)
{
    // Each row brings up one question and has the control let go behind it. The age is 2 for the
    // two kinds that only a small child is offered and 30 for the rest.
    const struct
    {
        const char *name;
        double age;
        std::function<void()> run;
    } rows[] = {
        {"the grid's load", 30,
         [&] {
             // Set up before place(), because the load that asks this question runs while the
             // control is being shown.
             answerForTheRow("TAVVELD GET", "-1^Functional status is locked");
             prompts.answer(ui::IDOK, QStringLiteral("Functional status is locked")).during(end());
             place();
         }},
        {"the delete question", 30,
         [&] {
             place();
             prompts.answer(ui::IDYES, QStringLiteral("Are you sure")).during(end());
             onRow("TXC^61", "cmd(2)");
         }},
        {"choosing the visit", 30,
         [&] {
             place();
             // Here the end comes from within the host's own visit selection rather than from
             // behind a message box, so the add command has to notice it when that call returns.
             host.encounter()->duringPrepare(end(), 44);
             add("Asthma Status");
         }},
        {"reproductive history", 30,
         [&] {
             place();
             answerForTheRow("TAVREP GET", "-1^No reproductive record access");
             prompts.answer(ui::IDOK, QStringLiteral("No reproductive record access")).during(end());
             // This handler is there only to fail the test if it ever runs: the entry form must
             // not follow the refusal once the control has ended.
             prompts.onForm(QStringLiteral("frmRepHist"), [](QDialog &) { ADD_FAILURE() << "still open"; });
             add("Reproductive History");
         }},
        {"infant feeding", 2,
         [&] {
             place();
             prompts.onForm(QStringLiteral("frmInf"), [&](QDialog &form) {
                 // Queued inside the form's callback, since this question comes up only once the
                 // form is open and its button is pressed.
                 prompts.answer(ui::IDOK, QStringLiteral("You must select the infant feeding option")).during(end());
                 press(form, "cmdAdd");
             });
             add("Infant Feeding");
         }},
        {"birth measurements", 2,
         [&] {
             place();
             prompts.onForm(QStringLiteral("frmPediatric"), [&](QDialog &form) {
                 type(form, "txtPat", "doe");
                 lookupWithTheEndBehind();
                 press(form, "cmdAdd");
             });
             add("Birth Measurements");
         }},
        {"functional status", 30,
         [&] {
             place();
             answerForTheRow("TAVVELD SET", "-1^Visit is locked");
             prompts.onForm(QStringLiteral("frmElder"), [&](QDialog &form) {
                 prompts.answer(ui::IDOK, QStringLiteral("Visit is locked")).during(end());
                 press(form, "cmdAdd");
             });
             add("Functional Status");
         }},
        {"the functional status view", 30,
         [&] {
             place();
             // Two forms deep: the view opens the entry form, and the control ends behind the
             // inner one. Both have to unwind without another call to the server.
             prompts.onForm(QStringLiteral("frmElderView"), [&](QDialog &view) {
                 prompts.onForm(QStringLiteral("frmElder"), [](QDialog &entry) { press(entry, "cmdAdd"); }).during(end());
                 press(view, "cmdEdit");
             });
             onRow("FS^41", "cmd(1)");
         }},
        {"the asthma form", 30,
         [&] {
             place();
             prompts.onForm(QStringLiteral("frmAsthma"), [&](QDialog &form) {
                 prompts.answer(ui::IDYES, QStringLiteral("activate this patient")).during(end());
                 press(form, "cmdActivate");
             });
             onRow("AS^51", "cmd(1)");
         }},
        {"the asthma registry", 30,
         [&] {
             place();
             prompts.onForm(QStringLiteral("frmAsthma"), [&](QDialog &form) {
                 // Answered without ending the control, unlike the row before, so that the
                 // registry form opens and the end comes one level further down, behind its
                 // lookup.
                 prompts.answer(ui::IDYES, QStringLiteral("activate this patient"));
                 prompts.onForm(QStringLiteral("frmAsthmaReg"), [&](QDialog &reg) {
                     type(reg, "txtPrv", "smi");
                     lookupWithTheEndBehind();
                     press(reg, "cmdAdd");
                 });
                 press(form, "cmdActivate");
             });
             onRow("AS^51", "cmd(1)");
         }},
        {"treatment contract", 30,
         [&] {
             place();
             prompts.onForm(QStringLiteral("frmTxc"), [&](QDialog &form) {
                 form.findChild<QRadioButton *>(QStringLiteral("opt(0)"))->setChecked(true);
                 type(form, "txtPrv", "smi");
                 lookupWithTheEndBehind();
                 press(form, "cmdAdd");
             });
             add("Treatment Contract");
         }},
        {"refusal", 30,
         [&] {
             place();
             prompts.onForm(QStringLiteral("frmRefusal"), [&](QDialog &form) {
                 auto *types = form.findChild<QListWidget *>(QStringLiteral("lstRefusals"));
                 QListWidgetItem *lab = types->findItems(QStringLiteral("Lab"), Qt::MatchExactly).front();
                 types->setCurrentItem(lab);
                 lab->setCheckState(Qt::Checked);
                 type(form, "txtItem", "cbc");
                 lookupWithTheEndBehind();
                 press(form, "cmdOK");
             });
             add("Refusal");
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Set before run(), as the control made there decides from the age which kinds it offers.
        host.patient()->setAge(row.age);
        // Without this reset a row whose question never came up would pass on the counts of the
        // row before it.
        callsAtEnd = shownAtEnd = -1;
        row.run();
        EXPECT_GE(callsAtEnd, 0) << "the control was let go";
        EXPECT_EQ(session().calls().size(), callsAtEnd) << "nothing asked after";
        EXPECT_EQ(prompts.shown().size(), shownAtEnd) << "nothing shown after";
        // Waited for because the widget isn't destroyed within terminate(): forms and questions
        // are still on the call stack then, and the event loop has to get its turn first.
        EXPECT_TRUE(testkit::waitFor([&] { return widget.isNull(); })) << "the window goes";
        EXPECT_FALSE(site->control());
        // The exchange empties the list while handing it over, so the next row starts with nothing
        // saved and no handler is put back twice.
        for (const auto &[name, handler] : std::exchange(restored, {}))
            visit.on(name, handler);
        prompts.clearShown();
    }
}

TEST_F(PersonalHealthControl, TheFocusAPatientChangeOrAClosingDialogChooseNoRow)
{
    fillEveryKind();
    Ctrl &c = makeControl();
    int dfn = 42;
    // 85 - dfn switches between the two patients: 85 - 42 is 43 and 85 - 43 is 42. Each call is
    // therefore a real change of patient, however often the helper makes one.
    expectFocusChoosesNoRow(
        *c.fgData, [&] { host.changePatient(dfn = 85 - dfn, QStringLiteral("OTHER,PATIENT")); },
        [&] { return !c.cmd[1]->isEnabled() && !c.cmd[2]->isEnabled() && !c.mnuCmd[1]->isEnabled(); });
}

// With the connection gone nothing is read: a load asked for meanwhile (a server event, the
// REFRESH, a command's reload) keeps the rows and shows no box, and one whose read loses its
// reply with the connection stops there, saying so once, with the rows shown before kept. The
// REFRESH after the sign-on reads every kind once.
TEST_F(PersonalHealthControl, SignedOffTheRowsStayAndTheNextSignOnReadsThemOnce)
{
    fillEveryKind();
    host.patient()->setAge(6.5);
    // Both rows end with the connection gone. They differ in when it went, and so in whether the
    // user is told: a load that never starts is silent, and one cut off midway shows a single box.
    const struct
    {
        const char *name;
        const char *lost; // the read whose reply goes with the connection; null: signed off before
        int boxes;
    } rows[] = {
        {"signed off before the load", nullptr, 0},
        {"the connection lost during the load", "TAVVELD GET", 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // State 1 is connected and 0 is signed off. It has to be 1 before the control is made, so
        // that there are rows to keep.
        session().setConnectionState(1);
        session().setConnectionGoesWithLostReply(true);
        Ctrl &c = makeControl();
        const int shown = c.fgData->rows();
        // Guards the comparison below, which would prove nothing on an empty or nearly empty grid.
        ASSERT_GT(shown, 5);
        QStringList before;
        for (int r = 1; r < shown; ++r)
            before << rowTexts(r).join(u'|');
        prompts.clearShown();
        visit.clearLog();
        if (row.lost) {
            session().loseReplies(QString::fromLatin1(row.lost));
            prompts.answer(ui::IDOK, QString());
        } else {
            session().setConnectionState(0);
        }
        // Two loads are asked for, directly and by a server event. In the second row of the table
        // the first of them loses the connection and the other already finds it gone, so the
        // number of boxes stays at 1.
        c.RefreshGrid();
        session().fireServerEvent(QStringLiteral("TKC.42.VAST"));
        QCoreApplication::processEvents();
        QStringList after;
        for (int r = 1; r < c.fgData->rows(); ++r)
            after << rowTexts(r).join(u'|');
        EXPECT_EQ(after, before);
        EXPECT_EQ(prompts.messages().size(), row.boxes) << prompts.messages().join(u'|').toStdString();
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        EXPECT_EQ(calls("TAVVAST GET") + calls("TAVVTXC GET") + calls("TAVREF GET"), 0) << "nothing read once gone";

        session().setConnectionState(1);
        session().fireServerEvent(QStringLiteral("REFRESH"));
        // The log was cleared earlier and this kind hasn't been read since, so 1 means a single
        // load, though two had been asked for while signed off.
        ASSERT_TRUE(testkit::waitFor([&] { return calls("TAVREF GET") == 1; }));
        // Gives a second reload, should one be waiting, the chance to run before the counts are
        // checked; without this the test could pass too early.
        QCoreApplication::processEvents();
        EXPECT_EQ(calls("TAVVAST GET"), 1);
        EXPECT_EQ(c.fgData->rows(), shown);
        // Puts the session back to its normal behaviour and lets this round's control go before
        // the next one is made.
        session().setConnectionGoesWithLostReply(false);
        control->Terminate();
        control.reset();
    }
}

// A host that fires no REFRESH at its sign-on: the load skipped while signed off runs at the
// user's next command once connected, before the command reads its row; then no more.
TEST_F(PersonalHealthControl, ALoadSkippedWhileSignedOffRunsOnceAtTheNextCommandOnceConnected)
{
    fillEveryKind();
    Ctrl &c = makeControl();
    session().setConnectionState(0);
    // This load is skipped but remembered. Going back to state 1 below fires no event, so nothing
    // except the next command can make up for it.
    c.RefreshGrid();
    session().setConnectionState(1);
    visit.clearLog();
    // The log isn't cleared between the rounds, so both numbers are running totals: the first
    // command brings the one missed load, and the second adds none.
    for (const int reads : {1, 1}) {
        // The missed load runs inside the command and rebuilds the rows, so the selection must
        // survive it for the delete question to come up at all.
        c.fgData->setRow(rowOf("TXC^61"));
        // Answered with no, so that the record is still there for the second round.
        prompts.answer(ui::IDNO, QStringLiteral("Are you sure you want to delete the selected"));
        c.mnuCmd_Click(2);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        EXPECT_EQ(calls("TAVREF GET"), reads);
    }
}
