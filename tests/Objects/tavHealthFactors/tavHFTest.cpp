/*
 * Drives the health factor control against a faked host and server, from its first load to
 * commands whose replies are lost. The list call answers from one changeable list of raw lines,
 * and handlers for a save or a delete alter that list as the server would, so the next load shows
 * what was really stored. Forms and questions are modal: their scripts and answers have to be
 * queued before the click that opens them, and the checks after the click run once they have
 * closed. Tests that loop over several failures put the list and the call log back at the start of
 * each round, since both are shared.
 */
#include "../FailingStep.h"
#include "../PatientGridFixture.h"

#include "Objects/shared/forms/FormText.h"
#include "Objects/tavHealthFactors/frmAddHF.h"
#include "Objects/tavHealthFactors/HealthFactorClassIds.h"
#include "Objects/tavHealthFactors/_tavHF.h"
#include "Objects/tavHealthFactors/tavHF.h"
#include "platform/com/OleControl.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/FakeClock.h"
#include "testkit/Contrast.h"
#include "testkit/WaitFor.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace ui = zv::ui;
using KepTavHealthFactors::tavHF;
using KepTavHealthFactors::frmAddHF;
using zv::testkit::FakeCall;
using zv::testkit::FakeReply;

namespace {

// Three health factors, one of them locked, and the factor types answered.
class HealthFactors : public PatientGridFixture<tavHF>
{
protected:
    HealthFactors()
        : PatientGridFixture(QStringLiteral("TAVVHF GET"))
    {
    }

    void SetUp() override
    {
        PatientGridFixture::SetUp();
        visit.onList(QStringLiteral("TAVVHF GETTYPES"),
                     {QStringLiteral("TOBACCO^^^C^4"), QStringLiteral("CURRENT SMOKER^TOBACCO^^F^401"),
                      QStringLiteral("NEVER USED TOBACCO^TOBACCO^^F^403"), QStringLiteral("ALCOHOL^^^C^5"),
                      QStringLiteral("NO ALCOHOL USE^ALCOHOL^^F^501")});
        // The handler reads the list at the time of each call, so a test that changes it needs no
        // new handler: the next load simply returns the changed lines.
        visit.on(QStringLiteral("TAVVHF GET"), [this](const FakeCall &) { return FakeReply::list(factors); });
        answerDeletes(QStringLiteral("TAVVHF DEL"));
    }

    // The pieces run category, factor, date, two blanks, visit, entry key, type key, comment and
    // lock flag. Several tests use the positions: index 0 is 4001, the entry that is edited and
    // deleted; index 1 is 4002, the one on the active visit 456; index 2 is 4003, which its last
    // piece locks.
    QStringList factors{
        QStringLiteral("TOBACCO^CURRENT SMOKER^05/02/2023^^^301^4001^401^one pack a day^"),
        QStringLiteral("ALCOHOL^NO ALCOHOL USE^11/20/2023^^^456^4002^501^^"),
        QStringLiteral("TOBACCO^NEVER USED TOBACCO^01/09/2022^^^302^4003^403^^1"),
    };
};

} // namespace

TEST_F(HealthFactors, ShowRegistersThePatientsNameAndLoadsNewestFirstWithTheActiveVisitBlue)
{
    makeControl();
    EXPECT_EQ(session().registeredEvents(control->sessionSink()), (QStringList{"REFRESH", "TKC.42.HF"}));
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVHF GET")), QStringList{"42"});
    // The reply gives 4001, 4002, 4003; by date that is 05/02/2023, 11/20/2023 and 01/09/2022, so
    // newest first puts 4002 on top.
    EXPECT_EQ(keys(), (QStringList{"4002", "4001", "4003"}));
    zv::grid::Grid &grid = *control->fgData;
    EXPECT_EQ(grid.textMatrix(rowOf("4001"), tavHF::ColHealthFactor), "Current Smoker");
    EXPECT_EQ(grid.textMatrix(rowOf("4001"), tavHF::ColCategory), "Tobacco");
    // Only 4002 belongs to visit 456. The other rows keep an invalid QColor, which means that no
    // colour of their own was set and the palette decides.
    EXPECT_EQ(grid.cellForeColor(rowOf("4002"), tavHF::ColComment), QColor(0, 0, 255));
    EXPECT_EQ(grid.cellForeColor(rowOf("4001"), tavHF::ColComment), QColor());
    for (int c = 0; c < tavHF::ColumnCount; ++c) {
        const bool shown = c == tavHF::ColVisitDate || c == tavHF::ColHealthFactor || c == tavHF::ColCategory || c == tavHF::ColComment;
        EXPECT_EQ(grid.colHidden(c), !shown) << c;
    }
    EXPECT_EQ(grid.row(), -1);
    // The first digit is Add, which needs a patient and a visit but no row. The digits after it
    // need a chosen row, and none is chosen after a load.
    EXPECT_EQ(enabling(), "1000");
    EXPECT_EQ(control->minimumWidth(), modShared::TwipsToPixels(control.get(), 4100));
}

TEST_F(HealthFactors, TheVisitsFactorsAndTheOthersReadInLightAndDarkPalettes)
{
    makeControl();
    control->resize(900, 300);
    zv::grid::Grid &grid = *control->fgData;
    const int visits = rowOf("4002");
    // The check runs for the rows under each palette. Blue ink and bold text have to go together
    // on the row of visit 456 and be missing from the others, so a palette that swallowed the blue
    // would show up here.
    zv::testkit::expectGridReadableInEveryPalette(grid, [&](int row, const zv::testkit::RowText &text) {
        EXPECT_EQ(zv::testkit::blueInk(text.ink), row == visits) << text.ink.name().toStdString();
        EXPECT_EQ(grid.cellBold(row, tavHF::ColHealthFactor), row == visits);
    });
}

TEST_F(HealthFactors, WithoutAPatientItRegistersThePatientZeroNameAndLoadsNothing)
{
    host.patient()->setDFN(0);
    makeControl();
    EXPECT_EQ(session().registeredEvents(control->sessionSink()), (QStringList{"REFRESH", "TKC.0.HF"}));
    EXPECT_EQ(loads(), 0);
    EXPECT_EQ(enabling(), "0000");
    host.patient()->setDFN(43);
    host.patient()->fireCommitted();
    // The name for patient zero is replaced, not kept beside the new one; otherwise the control
    // would go on hearing events of a patient it no longer shows.
    EXPECT_EQ(session().registeredEvents(control->sessionSink()), (QStringList{"REFRESH", "TKC.43.HF"}));
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVHF GET")), "43");
}

TEST_F(HealthFactors, OnlyItsExactNameOrRefreshInAnyCaseReloads)
{
    makeControl();
    // The patient's own name has to match whole and in its case: 421 must not pass for 42, nor a
    // longer name for its beginning. Refresh is looser, taking any case and, as "Refresh.All"
    // shows, further text after it.
    const EventCase rows[] = {
        {"TKC.42.HF", true},     {"tkc.42.hf", false},  {"TKC.42.HF.X", false}, {"TKC.42.CPT", false},
        {"REFRESH", true},       {"refresh", true},     {"Refresh.All", true},  {"TKC.421.HF", false},
    };
    expectReloads(rows);
}

TEST_F(HealthFactors, AnEventReloadKeepsTheSelectionAndTheUsersSortAndAnEncounterChangeRecolours)
{
    makeControl();
    zv::grid::Grid &grid = *control->fgData;
    grid.sort(tavHF::ColHealthFactor, zv::grid::SortOrder::GenericAscending);
    // The signal tells the control which column and order the user picked, so that it can apply
    // them again after a reload has refilled the grid.
    Q_EMIT grid.afterSort(tavHF::ColHealthFactor, zv::grid::SortOrder::GenericAscending);
    select("4003");
    factors << QStringLiteral("ALCOHOL^CURRENT ALCOHOL USE^02/01/2024^^^303^4004^502^^");
    session().fireServerEvent(QStringLiteral("TKC.42.HF"));
    // The reload need not have run when fireServerEvent returns, so the test waits for the second
    // load before it looks at the rows.
    ASSERT_TRUE(zv::testkit::waitFor([&] { return loads() == 2; }));
    // This is the order by factor name: Current Alcohol Use, Current Smoker, Never Used Tobacco,
    // No Alcohol Use. Had the reload gone back to newest first, it would read 4004, 4002, 4001,
    // 4003.
    EXPECT_EQ(keys(), (QStringList{"4004", "4001", "4003", "4002"}));
    // The selection follows the entry's key and not its row number: 4003 was the second entry
    // before the reload and is the third after it.
    EXPECT_EQ(grid.row(), rowOf("4003"));

    // The active visit changes: its rows turn blue at once, without a reload.
    host.encounter()->setVisitIEN(301);
    // The visit and the answer to the prepare request are both set before the commit, so the
    // control already meets the new state when it handles the commit.
    host.encounter()->setPrepareResult(12, false);
    host.encounter()->fireCommitted();
    EXPECT_EQ(loads(), 2);
    EXPECT_EQ(grid.cellForeColor(rowOf("4001"), 0), QColor(0, 0, 255));
    EXPECT_EQ(grid.cellForeColor(rowOf("4002"), 0), QColor());
    // No active visit ready: no Add, but the unlocked row may still be changed.
    select("4001");
    EXPECT_EQ(enabling(), "0111");
    select("4003"); // locked
    EXPECT_EQ(enabling(), "0001");
}

TEST_F(HealthFactors, EditPassesTheEntryToTheFormAndItsSaveComesBackByTheEvent)
{
    makeControl();
    select("4001");
    prompts.onForm(QStringLiteral("frmAddHF"), [](QDialog &d) {
        // The cast holds because this script is queued for the form of that name; the test can
        // then read the fields the control filled in before showing it.
        auto &form = static_cast<frmAddHF &>(d);
        EXPECT_EQ(form.windowTitle(), "Edit Health Factor");
        EXPECT_EQ(form.m_sVisit, "301");
        EXPECT_EQ(form.m_sVHFien, "4001");
        // The control passes the name as the grid shows it, while the type list holds it in
        // capitals. The form still has to find type 401, so the comparison cannot depend on case.
        EXPECT_EQ(form.m_sHFType, "Current Smoker");
        EXPECT_EQ(form.m_sUser, "");
        EXPECT_EQ(form.txtComment->toPlainText(), "one pack a day");
        EXPECT_EQ(form.cmdOK->text(), "&Save");
        ASSERT_GT(form.fgHF->row(), 0);
        EXPECT_EQ(form.fgHF->textMatrix(form.fgHF->row(), frmAddHF::ColIen), "401");
        form.txtComment->clear();
        form.cmdOK->click();
        EXPECT_FALSE(form.isVisible());
    });
    QTest::keyClick(control->fgData, Qt::Key_Return);
    // The pieces are type, entry, visit, a blank, user, a blank and comment. An edit keeps the
    // entry's own visit 301 although 456 is active, and an emptied comment goes out as "@" and not
    // as an empty piece.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVHF SET")), QStringList{"401^4001^301^^9^^@"});
    // Saving does not load the list by itself. The new state arrives with the server's event, so
    // the count stays at one until that is fired.
    EXPECT_EQ(loads(), 1);
    session().fireServerEvent(QStringLiteral("TKC.42.HF"));
    ASSERT_TRUE(zv::testkit::waitFor([&] { return loads() == 2; }));
    EXPECT_EQ(control->fgData->row(), rowOf("4001"));

    // A locked row is not opened by Enter or a double click.
    select("4003");
    QTest::keyClick(control->fgData, Qt::Key_Return);
    // Calling the handler directly goes past the disabled button and menu item, so the command has
    // to refuse the locked row itself.
    control->mnuCmd_Click(tavHF::CmdEdit);
}

TEST_F(HealthFactors, AddSavesOnTheActiveVisitAndACategoryRowIsRefused)
{
    makeControl();
    prompts.answer(ui::IDOK, QStringLiteral("You must first select the health factor that you wish to add for this patient."),
                   QStringLiteral("Health Factor not Selected"));
    prompts.onForm(QStringLiteral("frmAddHF"), [](QDialog &d) {
        auto &form = static_cast<frmAddHF &>(d);
        EXPECT_EQ(form.windowTitle(), "Add Health Factor");
        EXPECT_EQ(form.cmdOK->text(), "&Add");
        const int category = form.fgHF->findRow(u"ALCOHOL", frmAddHF::ColCategory);
        form.fgHF->setRow(category);
        form.cmdOK->click();
        EXPECT_TRUE(form.isVisible());
        const int factor = form.fgHF->findRow(u"501", frmAddHF::ColIen);
        // The form opens with its categories closed. The row is found even while hidden, but its
        // category has to be opened before the row is chosen as a user could choose it.
        form.fgHF->expandTo(factor);
        form.fgHF->setRow(factor);
        // A pasted line break becomes a blank, as in the problem note, so text typed after it
        // stays a word of its own.
        form.txtComment->setPlainText(QStringLiteral("none^ since 2019\r\n"));
        form.cmdOK->click();
    });
    control->cmd[tavHF::CmdAdd]->click();
    // The text "none^ since 2019" with a line break after it loses the "^", which would otherwise
    // split the request, and its two break characters become one blank. The entry piece is empty
    // for a new factor, and the visit is the active one, 456. The single request also shows that
    // the refused category row sent nothing.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVHF SET")), QStringList{"501^^456^^9^^none since 2019 "});
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVHF GETTYPES")), QStringList{"1"});
    EXPECT_EQ(loads(), 1);
}

TEST_F(HealthFactors, DeleteAsksFindsTheEntryAgainAndShowsARefusal)
{
    makeControl();
    select("4001");
    prompts.answer(ui::IDNO, QStringLiteral("Are you sure you wish to delete the health factor?"), QStringLiteral("Delete Health Factor?"));
    control->cmd[tavHF::CmdDelete]->click();
    EXPECT_TRUE(deleted.isEmpty());

    // The list reloads behind the question, the entry moved: it is still the one deleted.
    factors.prepend(QStringLiteral("ALCOHOL^CURRENT ALCOHOL USE^02/01/2024^^^303^4004^502^^"));
    // With the clock faked, the reload that the event asks for can run while the question is still
    // open. The new entry is dated latest, so 4001 moves from second to third place; a delete that
    // remembered the row number would hit 4002 instead.
    zv::testkit::FakeClock clock;
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure")).during([&] {
        session().fireServerEvent(QStringLiteral("REFRESH"));
        clock.advance(1000);
    });
    control->cmd[tavHF::CmdDelete]->click();
    EXPECT_EQ(deleted, QStringList{"4001"});

    // Gone behind the question: nothing is deleted.
    select("4002");
    // The line put in front moved the others down by one, so index 2 is now 4002, the entry just
    // selected, and no longer 4003.
    factors.removeAt(2);
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure")).during([&] { session().fireServerEvent(QStringLiteral("TKC.42.HF")); });
    control->cmd[tavHF::CmdDelete]->click();
    EXPECT_EQ(deleted.size(), 1);

    deleteReply = QStringLiteral("-2^Entry is on a closed visit");
    select("4004");
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure"));
    prompts.answer(ui::IDOK, QStringLiteral("Entry is on a closed visit"));
    control->mnuCmd[tavHF::CmdDelete]->trigger();
    // The refused delete was still sent, so it counts: 4001 first, now 4004. The entry that
    // vanished behind its question added nothing between them.
    EXPECT_EQ(deleted.size(), 2);
}

TEST_F(HealthFactors, WithoutRightsTheCommandsStayOffWithoutAWord)
{
    visit.securityReply = QStringLiteral("0|0|1|0^0~"); // view only
    makeControl();
    select("4001");
    // Entry 4001 is unlocked and the visit is active, so the missing rights alone keep Add, Edit
    // and Delete off. The last digit stays on, as it does for a locked row.
    EXPECT_EQ(enabling(), "0001");
    for (int i = 0; i < 3; ++i)
        control->mnuCmd_Click(i);
    EXPECT_TRUE(deleted.isEmpty());
}

TEST_F(HealthFactors, HiddenButtonsLeaveTheMenuAndTerminateClosesOnlyItsForm)
{
    makeControl();
    control->setHideButtons(true);
    // isVisibleTo asks whether the button would show if the control did, so the answer does not
    // depend on the control being on screen.
    for (QPushButton *b : control->cmd)
        EXPECT_FALSE(b->isVisibleTo(control.get()));
    // Hiding the buttons takes away only one way to the commands: the menu keeps its own enabled
    // state and still offers Add.
    EXPECT_TRUE(control->mnuCmd[tavHF::CmdAdd]->isEnabled());

    QDialog other;
    other.show();
    // Terminate runs inside the form's own modal loop, so the form has to be closed from beneath
    // the command that opened it. The unrelated dialog shows that the control closes its own forms
    // and not every open window.
    prompts.onForm(QStringLiteral("frmAddHF"), [this](QDialog &) { control->Terminate(); });
    control->mnuCmd_Click(tavHF::CmdAdd);
    EXPECT_TRUE(other.isVisible());
    EXPECT_EQ(control->openForms(), 0);
    EXPECT_TRUE(session().registeredEvents(control->sessionSink()).isEmpty());
    // An event may still be delivered after the control has let go. It has to be ignored, so the
    // count stays at the one load made at the start.
    control->EventCallback(QStringLiteral("REFRESH"), QString());
    EXPECT_EQ(loads(), 1);
}

TEST_F(HealthFactors, TheHostCreatesTheControlByItsClassName)
{
    RegisterControlLibrary(QStringLiteral(ZV_KEPTAVHEALTHFACTORS_FILE));
    QWidget window;
    zv::com::OleControlSite site;
    QWidget *widget = site.create(KepTavHealthFactors::ids::tavHFProgId(), &window);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->objectName(), "tavHF");
    EXPECT_TRUE(widget->findChild<QLabel *>(QStringLiteral("AppIcon"))->toolTip().endsWith("  tav Health Factors"));
    // Creating the control must not touch the server yet. The registration of events and the first
    // load come with show().
    EXPECT_EQ(loads(), 0);
    site.show();
    EXPECT_EQ(session().registeredEvents(), (QStringList{"REFRESH", "TKC.42.HF"}));
    auto *grid = widget->findChild<zv::grid::Grid *>(QStringLiteral("fgData"));
    ASSERT_NE(grid, nullptr);
    // Three factors and the heading row.
    EXPECT_EQ(grid->rows(), 4);
    // The property is set through the interface and read back the same way, as a host does that
    // knows the control by its class name alone.
    auto properties = site.as<KepTavHealthFactors::_tavHF>();
    ASSERT_TRUE(properties);
    properties->SetHideButtons(true);
    EXPECT_TRUE(properties->HideButtons());
    site.terminate();
    EXPECT_TRUE(session().registeredEvents().isEmpty());
}

// Each command and form keeps the patient and visit it began with: another one committed
// while the form is open or behind the question stops it, nothing is sent for either patient
// and the user is told; with no change it sends for its own.
TEST_F(HealthFactors, EachCommandSendsOnlyForThePatientAndVisitItBeganWith)
{
    makeControl();
    // The factor Ien is chosen (the entry's own when it is given), then Change is committed
    // while the form is open, and the form saved.
    const auto saveAfter = [this](Change change, const char *ien) {
        // The script runs only when the button is clicked, after saveAfter has returned, so the
        // change and the type key are captured by value; references to the parameters would be
        // dangling by then.
        prompts.onForm(QStringLiteral("frmAddHF"), [this, change, ien](QDialog &d) {
            auto &form = static_cast<frmAddHF &>(d);
            const int row = form.fgHF->findRow(QString::fromLatin1(ien), frmAddHF::ColIen);
            form.fgHF->expandTo(row);
            form.fgHF->setRow(row);
            // The commit falls between the choice and OK: the form is complete and could be sent,
            // so only a comparison with the patient and visit it began with can stop it.
            commit(change);
            form.cmdOK->click();
            EXPECT_FALSE(form.isVisible());
        });
    };
    // Each case gives its name, the call to watch, the argument expected when nothing changes, and
    // the steps. The edit leaves the comment alone, so the old text goes out again, whereas the
    // new factor's empty comment goes out as "@". The delete adds its own wording for what the
    // user is told, since it is a question and not a form that was open.
    const KeptCase cases[] = {
        {"a new factor", "TAVVHF SET", "501^^456^^9^^@",
         [&](Change change) {
             saveAfter(change, "501");
             control->cmd[tavHF::CmdAdd]->click();
         }},
        {"a factor changed", "TAVVHF SET", "401^4001^301^^9^^one pack a day",
         [&](Change change) {
             select("4001");
             saveAfter(change, "401");
             control->cmd[tavHF::CmdEdit]->click();
         }},
        {"a delete", "TAVVHF DEL", "4001",
         [&](Change change) {
             select("4001");
             prompts.answer(ui::IDYES, QStringLiteral("Are you sure")).during([this, change] { commit(change); });
             control->cmd[tavHF::CmdDelete]->click();
         },
         QStringLiteral("the question was open"), QStringLiteral("nothing was deleted")},
    };
    expectSentOnlyForWhatItBeganWith(cases);
}

// A new factor asks the host to prepare the visit at its save: another patient or another
// visit committed there stops it.
TEST_F(HealthFactors, ANewFactorGoesOnlyOnThePatientAndVisitItsFormWasOpenedFor)
{
    makeControl();
    const struct
    {
        Change change;
        QStringList sent;
    } rows[] = {
        {Change::None, {"501^^456^^9^^@"}},
        {Change::Patient, {}},
        {Change::Visit, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(nameOf(row.change));
        // The round before may have committed another patient or visit, so each one starts again
        // from the original pair before its form is opened.
        restoreContext();
        visit.clearLog();
        expectTold(row.change);
        prompts.onForm(QStringLiteral("frmAddHF"), [&](QDialog &d) {
            auto &form = static_cast<frmAddHF &>(d);
            const int row501 = form.fgHF->findRow(QStringLiteral("501"), frmAddHF::ColIen);
            form.fgHF->expandTo(row501);
            form.fgHF->setRow(row501);
            // The change comes from inside the prepare call, after OK has already been accepted. A
            // check made only before that call would pass, so patient and visit have to be
            // compared again once it returns and before the save is sent.
            host.encounter()->duringPrepare([&] { commit(row.change); }, 44);
            form.cmdOK->click();
            EXPECT_FALSE(form.isVisible());
        });
        control->cmd[tavHF::CmdAdd]->click();
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVHF SET")), row.sent);
    }
}

// The host lets the control go behind the first question of each of its forms and commands:
// once the question closes the code under it stops quietly, sending and asking nothing more,
// and the window is freed only after that.
TEST_F(HealthFactors, AControlLetGoBehindAnyQuestionStopsQuietly)
{
    using Hosted = SiteControl;
    // Each case queues its form or answer first and clicks last, because the click does not return
    // until the modal window has closed. Children are looked up by object name, as the control is
    // reached through its host site here.
    const LetGoCase cases[] = {
        {"the add form",
         [&](Hosted &c) {
             // Letting go comes first and has to close the form, so reaching the script at all is
             // the failure.
             prompts.onForm(QStringLiteral("frmAddHF"), [](QDialog &) { ADD_FAILURE() << "the form stayed open"; })
                 .during([&] { c.terminate(); });
             c.click("cmd(0)");
         }},
        {"the save's Prepare",
         [&](Hosted &c) {
             prompts.onForm(QStringLiteral("frmAddHF"), [&](QDialog &d) {
                 auto *grid = d.findChild<zv::grid::Grid *>(QStringLiteral("fgHF"));
                 const int row = grid->findRow(QStringLiteral("501"), frmAddHF::ColIen);
                 grid->expandTo(row);
                 grid->setRow(row);
                 // The control is let go while the save waits for the visit. When the call returns
                 // the form has to close without sending the factor or showing a box, even though
                 // the visit was prepared.
                 host.encounter()->duringPrepare([&] { c.terminate(); }, 44);
                 d.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
                 EXPECT_FALSE(d.isVisible());
             });
             c.click("cmd(0)");
         }},
        {"the delete question",
         [&](Hosted &c) {
             c.select("4001");
             prompts.answer(ui::IDYES, QStringLiteral("Are you sure")).during([&] { c.terminate(); });
             c.click("cmd(2)");
         }},
    };
    // The two calls listed are the ones that change the record, and no case may send either of
    // them.
    expectStopsQuietly(QStringLiteral(ZV_KEPTAVHEALTHFACTORS_FILE), KepTavHealthFactors::ids::tavHFProgId(), cases,
                       {QStringLiteral("TAVVHF SET"), QStringLiteral("TAVVHF DEL")});
}

// A new factor and a factor changed, their "TAVVHF SET" failing in each way: no reply, an
// error reply without a message, and run with its reply lost, the patient's factors then read
// back (stored, not stored, unreadable). What stands is said; the form stays open only when
// nothing was stored, so a second Add stores once; after a lost reply the list is read again.
TEST_F(HealthFactors, AFactorWhoseSaveFailsSaysWhatStandsAndIsNeverStoredTwice)
{
    makeControl();
    // These are the ways the first save can go. Refused stores nothing and its failure is seen at
    // once. In the other three the reply is lost: Stored has changed the list, NotStored has not,
    // and Unreadable has changed it but the read-back fails too, so the form cannot know.
    enum Store { Refused, Stored, NotStored, Unreadable };
    const struct
    {
        const char *name;
        bool edit;
        Store store;
        QStringList told;
        bool stays;
    } rows[] = {
        {"new, no reply", false, Refused, {"TAVVHF SET"}, true},
        {"new, an error reply without a message", false, Refused,
         {"The health factor was refused by the server (error 1), which gave no reason."}, true},
        {"new, lost and stored", false, Stored, {"The server did not answer, but the CURRENT SMOKER health factor is on file."}, false},
        {"new, lost and not stored", false, NotStored, {"the CURRENT SMOKER health factor is not on file: nothing was stored."}, true},
        {"new, lost and unreadable", false, Unreadable, {"cannot be told whether the CURRENT SMOKER health factor was stored"}, false},
        {"changed, lost and stored", true, Stored, {"but the NO ALCOHOL USE health factor is on file."}, false},
        {"changed, lost and not stored", true, NotStored, {"is not on file: nothing was stored."}, true},
    };
    const QStringList start = factors;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The handler below writes into the shared list, so each round starts from the three
        // original entries; a 4010 left over would make a later round look stored.
        factors = start;
        visit.clearLog();
        prompts.clearShown();
        // Comparing with a std::string compares the text; two plain character pointers would
        // compare their addresses.
        const bool noReply = row.name == std::string("new, no reply");
        // The server stores what it runs: a new entry 4010, or the change of 4001.
        visit.on(QStringLiteral("TAVVHF SET"), [&, noReply](const FakeCall &) {
            // The count already includes the call being answered, so one means the first save of
            // this round. The failures apply to that one alone, and a second click falls through
            // to the part that stores.
            if (noReply && visit.countOf(QStringLiteral("TAVVHF SET")) == 1)
                return FakeReply::failure(QStringLiteral("link down"));
            if (row.store == Refused && visit.countOf(QStringLiteral("TAVVHF SET")) == 1)
                return FakeReply::text(QStringLiteral("-1"));
            // The reply looks like a success but the list is untouched. As the reply is then lost,
            // only reading the list back can show that nothing was stored.
            if (row.store == NotStored && visit.countOf(QStringLiteral("TAVVHF SET")) == 1)
                return FakeReply::text(QStringLiteral("1"));
            if (row.edit)
                factors[0] = QStringLiteral("ALCOHOL^NO ALCOHOL USE^05/02/2023^^^301^4001^501^^");
            else
                factors << QStringLiteral("TOBACCO^CURRENT SMOKER^03/01/2024^^^456^4010^401^^");
            return FakeReply::text(QStringLiteral("4010"));
        });
        // Losing a reply still runs the handler, which is how an entry can be stored without the
        // form hearing of it. A refusal must arrive, so its reply is left alone.
        if (row.store != Refused)
            session().loseReplies(QStringLiteral("TAVVHF SET"));
        // The first list call of the round is the read-back, and only that one fails; the load
        // that follows for the grid gets its answer.
        if (row.store == Unreadable)
            visit.answerNth(QStringLiteral("TAVVHF GET"), 1, FakeReply::failure(QStringLiteral("down")));
        answerTold(prompts, row.told);
        bool stayed = false;
        prompts.onForm(QStringLiteral("frmAddHF"), [&](QDialog &d) {
            auto &form = static_cast<frmAddHF &>(d);
            const int factor = form.fgHF->findRow(row.edit ? QStringLiteral("501") : QStringLiteral("401"), frmAddHF::ColIen);
            form.fgHF->expandTo(factor);
            form.fgHF->setRow(factor);
            // The entries the handler stores have an empty comment. With text left here the
            // read-back would differ from what was sent, and a stored factor would be reported as
            // not on file.
            form.txtComment->clear();
            form.cmdOK->click();
            stayed = form.isVisible();
            // The boxes are counted before the second click, so they are those of the first save
            // alone.
            EXPECT_EQ(prompts.messages().size(), row.told.size());
            if (stayed)
                form.cmdOK->click(); // the server back: stored once
            EXPECT_FALSE(form.isVisible());
        });
        const int loadsBefore = loads();
        if (row.edit) {
            select("4001");
            control->cmd[tavHF::CmdEdit]->click();
        } else {
            control->cmd[tavHF::CmdAdd]->click();
        }
        EXPECT_EQ(stayed, row.stays);
        // A form that stays open is clicked a second time, so two saves are right there. Where the
        // factor is stored or its fate is unknown, one request has to be the end of it, as another
        // could store it twice.
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVHF SET")), row.stays ? 2 : 1);
        const bool lost = row.store != Refused;
        // The read-back, then the list read again for what stands.
        EXPECT_EQ(loads() - loadsBefore, lost ? 2 : 0);
        // After a refusal the list is not read again, so the grid cannot show 4010 yet and there
        // is nothing to check. In the other rows tested here, the key has to appear exactly once,
        // whether the first or the second save stored it.
        if (row.store == Stored || (lost && row.stays))
            EXPECT_EQ(keys().count(row.edit ? QStringLiteral("4001") : QStringLiteral("4010")), 1);
    }
}

// A new factor whose reply is lost, the visit holding that factor with that comment already:
// what the user asked for is on file, and the form closes rather than offer a duplicate.
TEST_F(HealthFactors, ALostNewFactorTheVisitHoldsAlreadyIsOnFile)
{
    makeControl();
    session().loseReplies(QStringLiteral("TAVVHF SET"));
    prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but the NO ALCOHOL USE health factor is on file."));
    prompts.onForm(QStringLiteral("frmAddHF"), [&](QDialog &d) {
        auto &form = static_cast<frmAddHF &>(d);
        // Type 501 with no comment on visit 456 is just what entry 4002 holds, so the read-back
        // finds a match although this save added no entry.
        const int factor = form.fgHF->findRow(QStringLiteral("501"), frmAddHF::ColIen);
        form.fgHF->expandTo(factor);
        form.fgHF->setRow(factor);
        form.cmdOK->click();
        EXPECT_FALSE(form.isVisible());
    });
    control->cmd[tavHF::CmdAdd]->click();
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVHF SET")), 1);
}

// An edit of the comment alone, or of the factor alone, whose request reached the server and
// was never run: the entry read back is as before, so the edit is not on file, the form
// stays, and its next OK stores it once.
TEST_F(HealthFactors, AnEditOfOneFieldNeverRunIsNotOnFile)
{
    makeControl();
    // Each row changes one field and keeps the other: 401 with a new comment, then 403 with the
    // old comment "one pack a day". A read-back that compared only the type would take the first
    // for stored, and one that compared only the comment would take the second.
    const struct
    {
        const char *name;
        const char *type;
        const char *comment;
        const char *told;
        const char *argument;
    } rows[] = {
        {"the comment", "401", "two packs a day", "the CURRENT SMOKER health factor is not on file",
         "401^4001^301^^9^^two packs a day"},
        {"the factor", "403", "one pack a day", "the NEVER USED TOBACCO health factor is not on file",
         "403^4001^301^^9^^one pack a day"},
    };
    const QStringList start = factors;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        factors = start;
        control->RefreshGrid();
        visit.clearLog();
        prompts.clearShown();
        visit.on(QStringLiteral("TAVVHF SET"), [&](const FakeCall &) { return FakeReply::text(QStringLiteral("4001")); });
        // Unlike a lost reply, this request never gets to the handler, yet it is still logged.
        // That is why the same argument is expected twice below, once for the request not run and
        // once for the retry.
        session().neverRun(QStringLiteral("TAVVHF SET"));
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told));
        bool stayed = false;
        prompts.onForm(QStringLiteral("frmAddHF"), [&](QDialog &d) {
            auto &form = static_cast<frmAddHF &>(d);
            const int factor = form.fgHF->findRow(QString::fromLatin1(row.type), frmAddHF::ColIen);
            form.fgHF->expandTo(factor);
            form.fgHF->setRow(factor);
            form.txtComment->setPlainText(QString::fromLatin1(row.comment));
            form.cmdOK->click();
            // Whether the form stayed is noted before the second click, which closes it.
            stayed = form.isVisible();
            form.cmdOK->click();
            EXPECT_FALSE(form.isVisible());
        });
        select("4001");
        control->cmd[tavHF::CmdEdit]->click();
        EXPECT_TRUE(stayed);
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVHF SET")),
                  (QStringList{QString::fromLatin1(row.argument), QString::fromLatin1(row.argument)}));
        EXPECT_EQ(prompts.messages().size(), 1);
    }
}

// The host commits another patient behind the reconnect question of a lost delete (here while
// the call runs) or behind the box that tells it was deleted: the words name the patient the
// delete was for, and nothing afterwards says that nothing was deleted.
TEST_F(HealthFactors, APatientChangeBehindALostDeleteNamesThePatientItWasFor)
{
    const struct
    {
        const char *name;
        bool duringCall;
        const char *told;
    } rows[] = {
        {"behind the call", true,
         "The server did not answer, but the CURRENT SMOKER health factor was deleted for FIRST,PATIENT; the patient is now "
         "SECOND,PATIENT."},
        {"behind the box", false, "The server did not answer, but the CURRENT SMOKER health factor was deleted."},
    };
    const QStringList start = factors;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Patient and visit are put back before the control is made, so that it starts on the
        // patient whose entry is to be deleted. The first round has no control yet; the second has
        // to let the old one go before making another.
        host.changePatient(42, QStringLiteral("FIRST,PATIENT"), true);
        host.encounter()->setVisitIEN(456);
        factors = start;
        if (control)
            control->Terminate();
        makeControl();
        // The log is cleared after the first load, so the "42" looked for at the end can only come
        // from a list call made during or after the delete.
        visit.clearLog();
        prompts.clearShown();
        visit.on(QStringLiteral("TAVVHF DEL"), [&](const FakeCall &) {
            factors.removeFirst();
            // The patient changes while the delete is running, before its outcome is known, so the
            // box has to name both patients. In the other round the change comes once the box is
            // already up, and its words name the factor alone.
            if (row.duringCall)
                host.changePatient(43, QStringLiteral("SECOND,PATIENT"));
            return FakeReply::text(QStringLiteral("1"));
        });
        session().loseReplies(QStringLiteral("TAVVHF DEL"));
        prompts.answer(ui::IDYES, QStringLiteral("Are you sure you wish to delete the health factor?"));
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told));
        // The change is tied to the answer queued last, the box with the outcome, and not to the
        // question before it, where it would have stopped the delete.
        if (!row.duringCall)
            prompts.during([&] { host.changePatient(43, QStringLiteral("SECOND,PATIENT")); });
        select("4001");
        control->cmd[tavHF::CmdDelete]->click();
        // The question and the outcome are the only two boxes. A third would be the notice that
        // nothing was deleted, which is false here.
        EXPECT_EQ(prompts.messages().size(), 2) << prompts.messages().join(u'|').toStdString();
        // The read-back is the first patient's list.
        EXPECT_TRUE(visit.argumentsOf(QStringLiteral("TAVVHF GET")).contains(QStringLiteral("42")));
    }
}

// A delete whose reply is lost reads the list again and says what stands; an error reply
// without a message names the delete.
TEST_F(HealthFactors, ADeleteWhoseReplyIsLostSaysWhatStands)
{
    makeControl();
    const struct
    {
        const char *name;
        // What the server does, whether its reply arrives and whether the list can be read back
        // are set apart, because the words have to follow from the read-back and not from the
        // missing reply.
        bool deletes; // the server deletes it
        bool lost;
        bool unreadable;
        const char *told;
    } rows[] = {
        {"lost, deleted", true, true, false, "The server did not answer, but the CURRENT SMOKER health factor was deleted."},
        {"lost, not deleted", false, true, false, "the CURRENT SMOKER health factor is still on file: it was not deleted."},
        {"lost, unreadable", true, true, true, "cannot be told whether the CURRENT SMOKER health factor was deleted"},
        {"an error reply without a message", false, false, false,
         "The deletion of the CURRENT SMOKER health factor was refused by the server (error 1)"},
    };
    const QStringList start = factors;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        factors = start;
        // The round before may have taken 4001 out of the grid, so it is loaded again for select
        // to find. This comes before the log is cleared, which keeps that load out of the count
        // below.
        control->RefreshGrid();
        visit.clearLog();
        prompts.clearShown();
        visit.on(QStringLiteral("TAVVHF DEL"), [&](const FakeCall &) {
            if (row.deletes)
                factors.removeFirst();
            return FakeReply::text(row.lost ? QStringLiteral("1") : QStringLiteral("-1"));
        });
        if (row.lost)
            session().loseReplies(QStringLiteral("TAVVHF DEL"));
        // Only the read-back fails. The grid's own load after it succeeds and no longer shows
        // 4001, although the box could not say what had happened.
        if (row.unreadable)
            visit.answerNth(QStringLiteral("TAVVHF GET"), 1, FakeReply::failure(QStringLiteral("down")));
        prompts.answer(ui::IDYES, QStringLiteral("Are you sure you wish to delete the health factor?"));
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told));
        select("4001");
        control->cmd[tavHF::CmdDelete]->click();
        EXPECT_EQ(prompts.messages().size(), 2);
        // A lost delete is looked up and not sent again, so there is one request in each row.
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVHF DEL")), 1);
        // A lost reply costs the read-back and the grid's new load; a refusal that arrives needs
        // neither.
        EXPECT_EQ(loads(), row.lost ? 2 : 0);
        // The entry is gone in the first and third rows, where the server deleted it, and stays in
        // the second and fourth.
        EXPECT_EQ(keys().contains(QStringLiteral("4001")), !row.deletes || !row.lost);
    }
}
