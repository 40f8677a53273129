/*
 * Drives the history control against a fake host with scripted server replies, and checks its
 * grid, its event registrations and its five command flags. Two of the tests load the built
 * library and create the control by ProgID through a site; the others take it from makeControl and
 * reach its members directly. Replies, rights and the patient must be set before makeControl,
 * because the first load has already run when it returns. Server events are fired on the session
 * and then delivered with deliverEvents before the grid is looked at again.
 */
#include "PovHistoryFixture.h"
#include "../LetGoBehindADoor.h"
#include "testkit/WaitFor.h"

#include "Objects/tavPovHistory/PovHistoryClassIds.h"
#include "Objects/tavPovHistory/_tavPovHistory.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComponentLibrary.h"
#include "platform/com/OleControl.h"
#include "platform/ui/MessageFlags.h"

#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>

using KepTavPovHistory::tavPovHistory;
using namespace zv;

namespace {

// Puts the library's classes into the process-wide registry, which site.create needs to find the
// control by its ProgID. A second call loads nothing again but repeats the registrations.
void registerHistoryControl()
{
    // Static, so that the library is loaded once and a reference to it is held for the rest of the
    // run, while the registry has factories that came from it.
    static std::shared_ptr<com::ComponentLibrary> library =
        com::ComponentLibrary::load(QStringLiteral(ZV_KEPTAVPOVHISTORY_FILE));
    for (const com::LibraryClass &c : library->classes())
        com::ClassRegistry::instance().registerClass(c.clsid, c.progId, c.factory);
}

} // namespace

TEST_F(PovHistoryFixture, TheHostCreatesItByClassNameAndItShowsTheEarlierVisitsDiagnoses)
{
    registerHistoryControl();
    QWidget window;
    com::OleControlSite site;
    QWidget *widget = site.create(KepTavPovHistory::ids::tavPovHistoryProgId(), &window);
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(site.as<KepTavPovHistory::_tavPovHistory>());
    // Creating the control must not register anything; the names appear only with site.show()
    // below.
    EXPECT_TRUE(session().registeredEvents().isEmpty()) << "nothing before the first showing";

    site.show();
    EXPECT_EQ(session().registeredEvents(), (QStringList{"TKC.7.POV", "REFRESH"}));
    auto *grid = widget->findChild<grid::Grid *>(QStringLiteral("fgData"));
    ASSERT_NE(grid, nullptr);
    // Four rows are the header and three diagnoses, whose keys are 61, 62 and 64.
    ASSERT_EQ(grid->rows(), 4) << "the active visit's diagnosis is left out";
    QStringList first;
    // Reads the hidden columns too, so the key 61 and the visit 301 are compared along with the
    // visible text.
    for (int c = 0; c < grid->cols(); ++c)
        first << grid->textMatrix(1, c);
    EXPECT_EQ(first, (QStringList{"11/02/2026", "Diabetes", "250.00", "Diabetes Mellitus", "Main Clinic",
                                               "61", "301", "77", "03/14/2019"}));
    // The row's data carries the same key as its ColPovIen cell, here 62 for the second diagnosis.
    EXPECT_EQ(grid->rowData(2).toString(), "62");
    EXPECT_EQ(grid->header(1), "POV Narrative");
    EXPECT_TRUE(grid->colHidden(tavPovHistory::ColPovIen));
    // Row 0 is the header, so zero or less means that no diagnosis is current.
    EXPECT_LE(grid->row(), 0) << "no row is current after a load";

    site.terminate();
    EXPECT_TRUE(session().registeredEvents().isEmpty());
}

// The request is the patient and the maximum joined by a caret. With the parameter unset the
// maximum falls back to 100, giving 7^100; with 25 it gives 7^25.
TEST_F(PovHistoryFixture, ALoadAsksForThePatientsDiagnosesUpToTheFrameworkMaximum)
{
    struct Case
    {
        const char *name;
        QString parameter;
        QString argument;
    } const cases[] = {
        {"unset", QString(), QStringLiteral("7^100")},
        {"set", QStringLiteral("25"), QStringLiteral("7^25")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        visit.onText(QStringLiteral("XANQMRPC GETPAR"), c.parameter);
        // Empties the session property named after the parameter, so that a value left by the
        // first case cannot stand in for the second case's reply.
        session().SetProperty(QStringLiteral("XANParam_TAV_POV_HIST_MAX_ENTRIES_1"), com::Variant());
        // Without this the second case would also find the first case's request in the log, and
        // the comparison with a single argument would fail.
        visit.clearLog();
        makeControl();
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPOV RECENT")), QStringList{c.argument});
        EXPECT_EQ(session().statusText(), "");
        control->Terminate();
    }
}

TEST_F(PovHistoryFixture, NoPatientShowsOnlyTheHeaderButStillRegistersItsName)
{
    host.patient()->setDFN(0);
    // A successful load leaves the status text empty, so a text put there beforehand and still
    // present at the end shows that no load touched it.
    session().FireEvent(QStringLiteral("STATUS"), QStringLiteral("untouched"));
    makeControl();
    EXPECT_EQ(control->fgData->rows(), 1);
    EXPECT_EQ(loads(), 0);
    // The patient's number goes into the name even when it is 0.
    EXPECT_EQ(session().registeredEvents(), (QStringList{"TKC.0.POV", "REFRESH"}));
    EXPECT_EQ(enabling(), "00000");
    EXPECT_EQ(session().statusText(), "untouched");
}

TEST_F(PovHistoryFixture, BadRepliesLeaveTheListEmptyOrDropTheUnclosedLine)
{
    // The last record without its CR LF is no record; a short one fills what it has.
    visit.onText(QStringLiteral("TAVVPOV RECENT"),
                 QStringLiteral("11/02/2026^^CLINIC^250.00^DM^Diabetes^61^301\r\n^^^^^^65\r\n10/01/2026^^^^^^66^302"));
    makeControl();
    // The key is the seventh field. The second record has six carets and then 65, so it makes a
    // row with only its key; the third ends without CR LF, so 66 is dropped.
    EXPECT_EQ(keys(), (QStringList{"61", "65"}));

    // A reply starting with -1 is an error: the text after the caret goes into a message box, and
    // the two rows of the load before are cleared, leaving the header.
    prompts.answer(ui::IDOK, QStringLiteral("No history for you"), QStringLiteral("Error"));
    visit.onText(QStringLiteral("TAVVPOV RECENT"), QStringLiteral("-1^No history for you"));
    control->RefreshGrid();
    EXPECT_EQ(control->fgData->rows(), 1);

    prompts.answer(ui::IDOK, QStringLiteral("server gone"));
    // Here the call itself fails instead of answering; the failure's text is shown in the same way
    // and the list stays empty.
    visit.onFailure(QStringLiteral("TAVVPOV RECENT"), QStringLiteral("server gone"));
    control->RefreshGrid();
    EXPECT_EQ(control->fgData->rows(), 1);
}

TEST_F(PovHistoryFixture, TheServersEventsReloadKeepingTheUsersSortAndRow)
{
    makeControl();
    control->fgData->sort(tavPovHistory::ColIcdName, grid::SortOrder::GenericDescending);
    // The signal is emitted by hand with the column and order just sorted by, as that is how the
    // control hears which sort to apply again after a reload.
    Q_EMIT control->fgData->afterSort(tavPovHistory::ColIcdName, grid::SortOrder::GenericDescending);
    ASSERT_EQ(keys(), (QStringList{"62", "61", "64"}));
    // Key 61 is at row 2 now. After the reload LUMBAGO sorts above it and it is at row 3, so the
    // current row has to be found again by key, not by number.
    control->fgData->setRow(rowOf("61"));

    // Names that are not the control's change nothing; its own and any REFRESH reload.
    for (const char *name : {"TKC.8.POV", "TKC.7.POVX", "VISIT.123.POV"})
        session().fireServerEvent(QString::fromLatin1(name));
    deliverEvents();
    // Still the one load made when the control was created. TKC.7.POVX is among the ignored names,
    // so the patient's name must match whole and not just at its start.
    EXPECT_EQ(loads(), 1);
    server.recent << recent("60", "01/05/2024", "724.2", "LUMBAGO", "Back pain", "300", "55");
    for (const char *name : {"TKC.7.POV", "REFRESH.ALL"}) {
        SCOPED_TRACE(name);
        session().fireServerEvent(QString::fromLatin1(name));
        deliverEvents();
        EXPECT_EQ(keys(), (QStringList{"60", "62", "61", "64"}));
        EXPECT_EQ(control->fgData->row(), rowOf("61"));
    }
    // The first load and one for each of the two matching events.
    EXPECT_EQ(loads(), 3);

    // The current row gone, no row is current.
    server.recent.removeAt(0);
    // The record removed was 61, the current one. The row that moves into its place must not
    // become current in its stead.
    session().fireServerEvent(QStringLiteral("TKC.7.POV"));
    deliverEvents();
    EXPECT_LE(control->fgData->row(), 0);
    EXPECT_EQ(enabling(), "00000");
}

TEST_F(PovHistoryFixture, ACommittedPatientReregistersAndReloadsAndAnEncounterOnlyReenables)
{
    makeControl();
    host.patient()->setDFN(8);
    host.patient()->fireCommitted();
    // The order shows what was done: TKC.7.POV was taken out and TKC.8.POV added at the end, while
    // REFRESH kept its registration.
    EXPECT_EQ(session().registeredEvents(), (QStringList{"REFRESH", "TKC.8.POV"}));
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVPOV RECENT")), "8^100");

    // The rows stay by the visit active at the last load.
    host.encounter()->setVisitIEN(301);
    control->fgData->setRow(1);
    host.encounter()->setPrepareResult(12, false);
    host.encounter()->fireCommitted();
    EXPECT_EQ(loads(), 2);
    EXPECT_EQ(rowOf("61"), 1);
    // With a row chosen and the encounter willing, the flags are 11111; a Prepare that fails turns
    // off the first and the fourth.
    EXPECT_EQ(enabling(), "01101");
}

TEST_F(PovHistoryFixture, TheCommandsFollowTheRightsTheRowAndTheEncounter)
{
    // Problem list editing disabled by its parameter; diagnoses allowed.
    visit.on(QStringLiteral("TAVUTL CHKSEC"), [](const testkit::FakeCall &call) {
        // The same call asks about both rights, so the reply is chosen by whether its arguments
        // name the problem list.
        const bool problems = testkit::VisitFixture::argumentText(call.params).contains(QStringLiteral("PROB LIST"));
        return testkit::FakeReply::text(problems ? QStringLiteral("1|0|0|0^1~") : QStringLiteral("1|0|0|1^0~"));
    });
    makeControl();
    EXPECT_EQ(enabling(), "00000");
    control->fgData->setRow(1);
    // Compared with 11111 under full rights, the second and fifth flags are off: those two need
    // the right to edit problems.
    EXPECT_EQ(enabling(), "10110");
    host.encounter()->setPrepareResult(12, false);
    // Changing the Prepare result raises no event, so the flags must be worked out again by hand.
    // The third needs neither the problem right nor the encounter and stays on.
    control->UpdateControls();
    EXPECT_EQ(enabling(), "00100");
}

// Three right clicks: a plain one makes its row current, one with Ctrl adds its row to the
// selection, and one below the last row leaves no row current. The menu opens each time, even with
// its commands off.
TEST_F(PovHistoryFixture, ARightClickChoosesTheRowAndOnTheHeaderLeavesNoneWithAllCommandsOff)
{
    makeControl();
    control->resize(600, 300);
    control->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(control.get()));
    grid::Grid *grid = control->fgData;
    // Scans down the viewport for the first pixel of the row and returns a point two pixels lower,
    // clear of the edge. If the row is not in view the result is a null point, which QTest takes
    // as the widget's centre.
    const auto pointOf = [grid](int row) {
        for (int y = 0; y < grid->viewport()->height(); ++y) {
            if (grid->rowAt(QPoint(5, y)) == row)
                return QPoint(5, y + 2);
        }
        return QPoint();
    };
    QTest::mouseClick(grid->viewport(), Qt::RightButton, Qt::NoModifier, pointOf(2));
    EXPECT_EQ(grid->row(), 2);
    EXPECT_TRUE(control->mnuContextPopup->isVisible());
    EXPECT_EQ(enabling(), "11111");
    control->mnuContextPopup->hide();

    QTest::mouseClick(grid->viewport(), Qt::RightButton, Qt::ControlModifier, pointOf(3));
    EXPECT_EQ(grid->selectedRows(), (QList<int>{2, 3}));
    control->mnuContextPopup->hide();

    // Below the last row, none is current.
    QTest::mouseClick(grid->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(5, grid->viewport()->height() - 3));
    EXPECT_LE(grid->row(), 0);
    EXPECT_EQ(enabling(), "00000");
    control->mnuContextPopup->hide();
}

TEST_F(PovHistoryFixture, AnEndedControlOpensNoMenuAndAsksTheHostNothing)
{
    tavPovHistory &c = makeControl();
    c.Terminate();
    // Counted after Terminate, so that calls made while ending are not held against the mouse
    // release.
    const qsizetype calls = session().calls().size();
    bool asked = false;
    host.encounter()->duringPrepare([&] { asked = true; });
    Q_EMIT c.fgData->mouseReleased(Qt::RightButton, 1, 0);
    EXPECT_FALSE(c.mnuContextPopup->isVisible());
    EXPECT_FALSE(asked);
    EXPECT_EQ(session().calls().size(), calls);
}

// The host lets the control go, from a timer or an event, behind the first question or door of
// each command: when that closes nothing more is sent or shown, and nothing freed is touched.
TEST_F(PovHistoryFixture, LetGoBehindEachFirstQuestionItSendsAndShowsNothingMore)
{
    registerHistoryControl();
    using End = std::function<void()>;
    // Makes 61 current and adds 62 to the selection, so a command still has a second row ahead of
    // it when the control is let go at the first.
    const auto selectTwo = [](QWidget &control) {
        auto *g = control.findChild<grid::Grid *>(QStringLiteral("fgData"));
        g->setRow(g->findRow(QStringLiteral("61"), tavPovHistory::ColPovIen));
        g->setRowSelected(g->findRow(QStringLiteral("62"), tavPovHistory::ColPovIen), true);
    };
    const struct
    {
        const char *name;
        std::function<void(QWidget &, const End &)> run;
    } rows[] = {
        {"the first row's Prepare",
         [&](QWidget &control, const End &end) {
             host.encounter()->duringPrepare(end, 44);
             control.findChild<QPushButton *>(QStringLiteral("cmdAddPov"))->click();
         }},
        {"the provider question",
         [&](QWidget &control, const End &end) {
             // Makes the server report a primary provider already, which is what brings up the
             // question.
             server.primaryTaken = true;
             prompts.answer(ui::IDYES, QStringLiteral("Are you the primary provider for this visit?")).during(end);
             control.findChild<QPushButton *>(QStringLiteral("cmdAddPov"))->click();
         }},
        {"a problem's error box",
         [&](QWidget &control, const End &end) {
             server.problemReply = QStringLiteral("-2^Already on the problem list");
             prompts.answer(ui::IDOK, QStringLiteral("Already on the problem list")).during(end);
             control.findChild<QPushButton *>(QStringLiteral("cmdAddPL"))->click();
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Two of the rows change these replies, so they are put back before each pass.
        server.primaryTaken = false;
        server.problemReply = QStringLiteral("1");
        SiteControl c(KepTavPovHistory::ids::tavPovHistoryProgId());
        // A QPointer turns null when the widget is deleted, which lets the end of the pass check
        // for that without touching freed memory.
        QPointer<QWidget> control = c.widget;
        ASSERT_TRUE(control);
        selectTwo(*control);
        std::function<void()> end;
        // The helper hands its step to the first function, which stores it in end; the command's
        // function reads end only when it runs, so the step must have been stored by then.
        ExpectQuietWhenLetGoBehindADoor(c.site, session(), prompts, [&](std::function<void()> step) { end = std::move(step); },
                                        [&] { row.run(*control, end); });
        // Deletion may come after the command has returned, so it is waited for.
        EXPECT_TRUE(testkit::waitFor([&] { return control.isNull(); })) << "freed once its doors closed";
    }
}

TEST_F(PovHistoryFixture, ItsButtonsShowTheirWholeCaptionsSideBySide)
{
    tavPovHistory &c = makeControl();
    c.show();
    // Tried at the control's own width and 400 pixels wider, since the buttons are placed anew on
    // a resize.
    for (const int width : {c.width(), c.width() + 400}) {
        SCOPED_TRACE(width);
        c.resize(width, c.height());
        for (QPushButton *button : {c.cmdAddPL, c.cmdAddPov}) {
            SCOPED_TRACE(button->objectName().toStdString());
            EXPECT_GE(button->width(), button->sizeHint().width());
            EXPECT_LE(button->geometry().right(), c.width());
        }
        EXPECT_LE(c.cmdAddPL->geometry().right(), c.cmdAddPov->x());
    }
}
