/*
 * Checks the diagnosis list inside the test program: what it reads for a visit, how it fills and
 * orders the grid, which commands it enables, and how it answers session events and host notices.
 * A test first sets the fake server, host and expected prompts, then makes the control and commits
 * the encounter, because that commit is what loads the list. Results are read from the grid, the
 * registered event names and the log of server calls, which clearLog empties so that later counts
 * start from zero. Tests that must look at or change something between creation and first load
 * call makeControl and fireCommitted themselves instead of boundControl.
 */
#include "VPovFixture.h"

#include "Objects/shared/records/VPovRecord.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/Contrast.h"
#include "testkit/WaitFor.h"

#include <QHeaderView>
#include <functional>
#include <QMenu>
#include <QTest>

using KepTavVPOV::tavVPOV;
using zv::testkit::waitFor;
namespace ui = zv::ui;

namespace {

// Starts each test with three diagnoses on the visit, one Primary and two Secondary. Tests needing
// others replace or extend server.diagnoses before the load that should see them.
class VisitDiagnoses : public VPovFixture
{
protected:
    void SetUp() override
    {
        VPovFixture::SetUp();
        // Sent as 8, 7, 9 but listed as 7, 8, 9: the Primary moves to the top and the two
        // Secondary ones keep the order of the reply.
        server.diagnoses = {diagnosis("8", "401.9", "HYPERTENSION NOS", "High blood pressure", "SECONDARY", "88"),
                            diagnosis("7", "250.00", "DIABETES MELLITUS", "Diabetes", "PRIMARY", "77"),
                            diagnosis("9", "786.50", "CHEST PAIN", "Chest pain", "SECONDARY", "99")};
    }

    // Registered, shown and bound to the visit, as after the host's first encounter change.
    tavVPOV &boundControl()
    {
        // Creation alone reads nothing; the commit after it registers the visit and patient names
        // and loads the list.
        makeControl();
        host.encounter()->fireCommitted();
        return *control;
    }
};

} // namespace

TEST_F(VisitDiagnoses, TheFirstEncounterChangeRegistersTheVisitAndPatientAndLoadsInPriorityOrder)
{
    // Made without boundControl so that the state before the first commit can be checked: two
    // names registered, no read sent, and just the title row in the grid.
    makeControl();
    EXPECT_EQ(session().registeredEvents(control->sessionSink()), (QStringList{"NOTIFY.VPOV", "REFRESH"}));
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV GET")), 0); // nothing before the host's context
    EXPECT_EQ(control->fgData->rows(), 1);

    host.encounter()->fireCommitted();
    EXPECT_EQ(session().registeredEvents(control->sessionSink()),
              (QStringList{"NOTIFY.VPOV", "REFRESH", "VISIT.123.POV", "TKC.7.VST"}));
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPOV GET")), QStringList{"123"});
    EXPECT_EQ(keys(), (QStringList{"7", "8", "9"}));
    zv::grid::Grid &grid = *control->fgData;
    EXPECT_EQ(grid.textMatrix(1, tavVPOV::ColNumber), "2"); // its place in the reply
    EXPECT_EQ(grid.textMatrix(1, tavVPOV::ColPriority), "Primary");
    EXPECT_EQ(grid.textMatrix(1, tavVPOV::ColIcd), "250.00");
    // The entry number is kept as the row's data as well as in the hidden ColVpovIen column.
    EXPECT_EQ(grid.rowData(1).toString(), "7");
    EXPECT_EQ(grid.cellForeColor(1, tavVPOV::ColNarrative), QColor(0, 0, 255));
    // -1 means no row is current: a first load selects nothing, so commands that need a row stay
    // off.
    EXPECT_EQ(grid.row(), -1);
    EXPECT_TRUE(grid.colHidden(tavVPOV::ColVpovIen));
    EXPECT_FALSE(grid.colHidden(tavVPOV::ColStage));
    EXPECT_EQ(grid.header(tavVPOV::ColRevisit), "1st/Revisit");
    EXPECT_FALSE(grid.isEditable()); // nothing would store a cell changed in place
}

TEST_F(VisitDiagnoses, RecordPiecesFillTheColumnsInProperCaseAndShortRecordsLeaveThemEmpty)
{
    // Each pair is a piece number and its text. The second line is cut short after piece 5, so it
    // has an entry number and a code and nothing else.
    server.diagnoses = {zv::testkit::DiagnosisAnswers::record(
                            {{1, "5"}, {5, "E888.9"}, {6, "FALL"}, {7, "Fell at home"}, {8, "RULE OUT"}, {9, "12/01/2026"},
                             {10, "2"}, {11, "FIRST VISIT"}, {12, "ALCOHOL RELATED"}, {13, "12/10/2026"},
                             {14, "FALL ON STAIRS~E880.9"}, {15, "HOME INSIDE~A"}, {16, "SECONDARY"}, {17, "400"},
                             {18, "DOCTOR,ONE"}, {19, "123"}, {20, "0"}}),
                        QStringLiteral("6^^^^250.00")};
    boundControl();
    zv::grid::Grid &grid = *control->fgData;
    const int full = rowOf("5");
    ASSERT_GT(full, 0);
    QStringList cells;
    for (int c = 0; c < grid.cols(); ++c)
        cells << grid.textMatrix(full, c);
    // Coded pieces lose what follows the tilde and are recased: "FALL ON STAIRS~E880.9" shows as
    // "Fall On Stairs". The ICD name and the provider keep their capitals. Columns do not follow
    // piece order: piece 9 lands in column 10 and piece 13 in column 6.
    EXPECT_EQ(cells,
              (QStringList{"1", "Fell at home", "E888.9", "FALL", "Secondary", "Alcohol Related", "12/10/2026",
                           "Fall On Stairs", "Home Inside", "Rule Out", "12/01/2026", "2", "First Visit", "DOCTOR,ONE",
                           "5", "400", "123", "0"}));
    const int shortRow = rowOf("6");
    ASSERT_GT(shortRow, 0);
    EXPECT_EQ(grid.textMatrix(shortRow, tavVPOV::ColIcd), "250.00");
    // Starts after the code, the last column this record fills in sequence, and skips the entry
    // number, which it does have.
    for (int c = tavVPOV::ColIcdName; c < tavVPOV::ColumnCount; ++c) {
        if (c != tavVPOV::ColVpovIen)
            EXPECT_EQ(grid.textMatrix(shortRow, c), "") << c;
    }

    // A line of two pieces still parses: fields beyond its end come back empty.
    const modShared::VPovRecord r = modShared::VPovRecord::fromLine(QStringLiteral("1^2"));
    EXPECT_EQ(r.vpovIen, "1");
    EXPECT_EQ(r.visitLocked, "");
}

TEST_F(VisitDiagnoses, AnErrorReplyIsShownAndLeavesOnlyTheTitles)
{
    // A reply starting with -1 is an error and not a record: the text after the caret goes into
    // the box, and no row is made of it.
    visit.onText(QStringLiteral("TAVVPOV GET"), QStringLiteral("-1^Visit not found"));
    prompts.answer(ui::IDOK, QStringLiteral("Visit not found"), QStringLiteral("Error"));
    boundControl();
    EXPECT_EQ(control->fgData->rows(), 1);
}

TEST_F(VisitDiagnoses, WithoutAVisitNothingIsCalledAndAddStaysOffered)
{
    // Zero means no visit. Without one there is no event name to register and nothing to read, yet
    // Add and Web stay enabled.
    host.encounter()->setVisitIEN(0);
    boundControl();
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV GET")), 0);
    EXPECT_EQ(control->visitEventName(), "");
    EXPECT_EQ(enabling(), "1000001");
}

TEST_F(VisitDiagnoses, CommandsFollowTheRowThePatientThePermissionAndTheVisit)
{
    // Entry 10 is marked locked by its last argument, which costs it Edit, Delete and Education.
    // Entry 11 below has no visit piece, which costs it Problem and Detail instead.
    server.diagnoses << diagnosis("10", "V70.0", "GENERAL EXAM", "Exam", "SECONDARY", "70", "1");
    server.diagnoses << zv::testkit::DiagnosisAnswers::record({{1, "11"}, {5, "V20.2"}, {7, "Check"}, {17, "71"}});
    // Add, Edit, Delete, Problem, Detail, Education, Web.
    const CommandCase rows[] = {
        {"no row current", "", [] {}, "1000001"},
        {"an open row", "8", [] {}, "1111111"},
        {"a locked row", "10", [] {}, "1001101"},
        {"a row without a visit", "11", [] {}, "1110011"},
        {"no patient", "8", [this] { host.patient()->setDFN(0); }, "0001101"},
        {"no visit ready for lists", "8", [this] { host.encounter()->setPrepareResult(12, false); }, "0111111"},
        {"no edit permission", "8", [this] { visit.securityReply = QStringLiteral("0|0|0|0^0~"); }, "0001101"},
    };
    // The control is made through a callback, so checkCommands decides when that happens relative
    // to its own setup.
    checkCommands(rows, QStringLiteral("TAV DISABLE POV EDITING"), QStringLiteral("TAVZ VPOV EDIT"), [this] { boundControl(); });
}

TEST_F(VisitDiagnoses, TheVisitEventReloadsKeepingTheSelectedDiagnosisAndTheUsersSort)
{
    boundControl();
    zv::grid::Grid &grid = *control->fgData;
    grid.sort(tavVPOV::ColNarrative, zv::grid::SortOrder::StringDescending);
    // Emitted by hand so that the control hears of the sort as it would after the user's click on
    // a title; the order must then survive the reload.
    Q_EMIT grid.afterSort(tavVPOV::ColNarrative, zv::grid::SortOrder::StringDescending);
    grid.setRow(rowOf("9"));
    server.diagnoses << diagnosis("12", "780.6", "FEVER", "Fever", "SECONDARY", "66");

    session().fireServerEvent(QStringLiteral("VISIT.123.POV"));
    // A fired server event reloads later, not within the call, hence the wait. The count of 2 is
    // the first load plus this one.
    ASSERT_TRUE(waitFor([&] { return visit.countOf(QStringLiteral("TAVVPOV GET")) == 2; }));
    // High blood pressure, Fever, Diabetes, Chest pain: the new entry 12 slips in second and
    // pushes entry 9 from row 3 to row 4. The selection follows the entry number and not the row
    // number.
    EXPECT_EQ(keys(), (QStringList{"8", "12", "7", "9"})); // narratives descending
    EXPECT_EQ(grid.row(), rowOf("9"));

    // A context change reloads in Priority order with nothing selected.
    host.encounter()->fireCommitted();
    // The user's sort is dropped here too: the Primary entry leads again.
    EXPECT_EQ(keys().first(), "7");
    EXPECT_EQ(grid.row(), -1);
}

TEST_F(VisitDiagnoses, ARefreshEventInAnyCaseReloadsAndOtherNamesDoNot)
{
    boundControl();
    // Matched by its beginning, whatever the case. Called directly, the callback reloads before it
    // returns, so no wait is needed.
    control->EventCallback(QStringLiteral("refresh.everything"), QString());
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV GET")), 2);
    // Near misses: visit 1234 merely begins like the registered 123, and XREFRESH contains the
    // word but does not start with it.
    control->EventCallback(QStringLiteral("VISIT.1234.POV"), QString());
    control->EventCallback(QStringLiteral("XREFRESH"), QString());
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV GET")), 2);
}

TEST_F(VisitDiagnoses, AChangedVisitOrPatientMovesTheRegistrations)
{
    boundControl();
    // Changed without a commit, so the control first learns of both while handling the event. That
    // event still bears patient 7, the name registered at that moment; afterwards the old names
    // are gone and the read asks for visit 124.
    host.encounter()->setVisitIEN(124);
    host.patient()->setDFN(8);
    control->EventCallback(QStringLiteral("TKC.7.VST"), QString());
    EXPECT_EQ(session().registeredEvents(control->sessionSink()),
              (QStringList{"NOTIFY.VPOV", "REFRESH", "VISIT.124.POV", "TKC.8.VST"}));
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVPOV GET")), "124");

    // The patient's own change only updates the enabling.
    host.patient()->setDFN(0);
    visit.clearLog();
    // Patient 0 is no patient: Add goes off, and the list is not read again.
    host.patient()->fireCommitted();
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV GET")), 0);
    EXPECT_FALSE(control->cmd[0]->isEnabled());
}

TEST_F(VisitDiagnoses, AChartReviewOrTelephoneVisitWithoutDiagnosesGetsItsAutomaticOne)
{
    struct Row
    {
        const char *name;
        const char *category;
        bool hasRows;
        bool ready;
        const char *expected; // the call made, "" for none
    };
    // The automatic diagnosis needs all three: category C or T, an empty list, and a visit the
    // host reports as ready. Each of the last three rows breaks one of them.
    const Row rows[] = {{"chart review", "C", false, true, "TAVVPOV CHRTREVW"},
                        {"telephone", "T", false, true, "TAVVPOV TELEPHON"},
                        {"chart review with a diagnosis", "C", true, true, ""},
                        {"historical", "E", false, true, ""},
                        {"no active visit", "T", false, false, ""}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Keeps the counts to one row's calls; otherwise the chart review call of the first row
        // would show up in the second.
        visit.clearLog();
        host.encounter()->setVisitCategory(QString::fromLatin1(row.category));
        host.encounter()->setPrepareResult(44, row.ready);
        if (!row.hasRows)
            server.diagnoses.clear();
        else
            server.diagnoses = {diagnosis("7", "250.00", "DIABETES MELLITUS", "Diabetes", "PRIMARY", "77")};
        // Made once and used for all rows; each later commit makes the same control load again.
        if (!control)
            makeControl();
        host.encounter()->fireCommitted();
        const int chart = visit.countOf(QStringLiteral("TAVVPOV CHRTREVW"));
        const int phone = visit.countOf(QStringLiteral("TAVVPOV TELEPHON"));
        const QString expected = QString::fromLatin1(row.expected);
        EXPECT_EQ(chart, expected == QLatin1String("TAVVPOV CHRTREVW") ? 1 : 0);
        EXPECT_EQ(phone, expected == QLatin1String("TAVVPOV TELEPHON") ? 1 : 0);
        if (!expected.isEmpty())
            EXPECT_EQ(visit.lastArgument(expected), "123");
    }
    // The new row arrives with the visit's event; the control does not reload by itself.
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV GET")), 1);
}

// The automatic diagnosis whose reply was lost is not asked for again: the list read again
// shows what the visit holds, its event having maybe gone with the reply.
TEST_F(VisitDiagnoses, AnAutomaticDiagnosisWhoseReplyIsLostIsListedFromTheServer)
{
    host.encounter()->setVisitCategory(QStringLiteral("C"));
    server.diagnoses.clear();
    // The server files the diagnosis and then the reply is lost: the work is done, but the control
    // cannot know it.
    visit.on(QStringLiteral("TAVVPOV CHRTREVW"), [this](const zv::testkit::FakeCall &) {
        server.diagnoses = {diagnosis("9", "V70.0", "CHART REVIEW", "Chart review", "PRIMARY", "11")};
        return zv::testkit::FakeReply::lost();
    });
    makeControl();
    visit.clearLog();
    host.encounter()->fireCommitted();
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV CHRTREVW")), 1);
    // The first read finds the list empty and prompts the automatic call; the second follows the
    // lost reply and brings entry 9 into the grid.
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV GET")), 2);
    EXPECT_EQ(keys(), QStringList{"9"});
}

TEST_F(VisitDiagnoses, ALoadThatFailedOrWasRefusedGetsNoAutomaticDiagnosis)
{
    // A chart review visit with no diagnoses would get its automatic one, so the failed read is
    // the sole reason for none here.
    host.encounter()->setVisitCategory(QStringLiteral("C"));
    server.diagnoses.clear();
    makeControl();
    struct Row
    {
        const char *name;
        std::function<void()> setUp;
        const char *box, *title;
    };
    // Both leave the grid empty, which must not be taken for a visit known to have no diagnoses:
    // an automatic one could then be added beside those already there.
    const Row rows[] = {
        {"failed", [this] { visit.onFailure(QStringLiteral("TAVVPOV GET"), QStringLiteral("link down")); },
         "Error in remote procedure call: TAVVPOV GET", "System Error"},
        {"error reply", [this] { visit.onText(QStringLiteral("TAVVPOV GET"), QStringLiteral("-1^Visit is locked")); },
         "Visit is locked", "Error"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        visit.clearLog();
        // Replaces the answer to the read, so the second row's error reply takes over from the
        // first row's failure.
        row.setUp();
        prompts.answer(ui::IDOK, QString::fromLatin1(row.box), QString::fromLatin1(row.title));
        host.encounter()->fireCommitted();
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV GET")), 1);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV CHRTREVW")), 0);
    }
}

TEST_F(VisitDiagnoses, NotifySetsTheVisitFromTheStubAndBringsTheControlForward)
{
    boundControl();
    // The number between the equals sign and the caret becomes the host's visit: "VSIT=123^x"
    // gives 123.
    control->EventCallback(QStringLiteral("NOTIFY.VPOV"), QStringLiteral("VSIT=123^x"));
    EXPECT_EQ(host.encounter()->setVisitIENCalls(), QList<int>{123});
    ASSERT_EQ(host.jex()->activated().size(), 1);
    EXPECT_EQ(host.jex()->activated().first(), control.get());

    // A stub without a number: the error is shown and the visit stays.
    prompts.answer(ui::IDOK, QString(), QStringLiteral("System Error"));
    control->EventCallback(QStringLiteral("NOTIFY.VPOV"), QStringLiteral("VSIT=^x"));
    // Still the single call from the first stub: the bad one fails before the host's visit is
    // touched.
    EXPECT_EQ(host.encounter()->setVisitIENCalls(), QList<int>{123});
    EXPECT_TRUE(prompts.messages().last().contains(QStringLiteral("ILYS_SessionEvents_EventCallback")));
}

TEST_F(VisitDiagnoses, TerminateUnregistersEveryNameAndTheHostsEventsStopReachingIt)
{
    boundControl();
    // The fixture still holds the object after this, so the calls below reach a live but
    // terminated control, which must ignore them.
    control->Terminate();
    EXPECT_TRUE(session().registeredEvents(control->sessionSink()).isEmpty());
    visit.clearLog();
    // Tries both ways in, the host's notice and a direct session callback; either would have
    // caused a read before Terminate.
    host.encounter()->fireCommitted();
    control->EventCallback(QStringLiteral("REFRESH"), QString());
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV GET")), 0);
    EXPECT_EQ(modShared::ObjectRefCount, 1); // the fixture's own
}

TEST_F(VisitDiagnoses, TheRightButtonSelectsTheRowUnderThePointerOrNoneBelowTheRows)
{
    boundControl();
    // Over a row all seven commands are on; below the rows nothing is selected, which leaves Add
    // and Web.
    checkRightButton(tavVPOV::ColNarrative, "1111111", "1000001");
}

// The host's Prepare is a door: a visit committed behind it gets its automatic diagnosis from
// its own notice, and the visit found without one gets none meant for the other.
TEST_F(VisitDiagnoses, AVisitCommittedBehindTheAutomaticDiagnosisPrepareGetsOneCallOnly)
{
    host.encounter()->setVisitCategory(QStringLiteral("C"));
    server.diagnoses.clear();
    makeControl();
    visit.clearLog();
    // The visit becomes 124 while the control is still inside Prepare for 123. The notice for 124
    // loads and makes its own call; back in the outer one, 123 is no longer the current visit, so
    // nothing is sent for it. A second argument in the list would mean the outer call had gone on
    // regardless.
    host.encounter()->duringPrepare([this] { host.changeVisit(124); }, 44);
    host.encounter()->fireCommitted();
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPOV CHRTREVW")), QStringList{"124"});
}

TEST_F(VisitDiagnoses, TheVisitsDiagnosesReadInBlueInLightAndDarkPalettes)
{
    tavVPOV &c = boundControl();
    // Gives the rows and columns room to be drawn, since the check works on the grid's visible
    // text.
    c.resize(900, 300);
    zv::testkit::expectGridReadableInEveryPalette(*c.fgData, [](int, const zv::testkit::RowText &text) {
        // Tests for a blue shade and not for one exact colour, as the ink has to stay readable on
        // dark backgrounds as well as light ones.
        EXPECT_TRUE(zv::testkit::blueInk(text.ink)) << text.ink.name().toStdString();
    });
}
