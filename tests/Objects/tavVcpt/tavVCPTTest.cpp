/*
 * Drives a grid control that lists a visit's services, feeding it canned server replies and
 * checking the cells, columns, buttons, menu and event registrations that result. A test first
 * sets the replies, the host's patient and visit and the expected prompts, because makeControl()
 * by default also shows the control, and the first showing loads. Later loads come from a
 * committed encounter, a server event or a direct EventCallback, and are counted through loads().
 * The fixture's reply lists are shared state, so a change to them shows up only at the next load.
 */
#include "VCptFixture.h"

#include "platform/ui/MessageFlags.h"
#include "testkit/Contrast.h"
#include "testkit/WaitFor.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <functional>

using KepTavVCPT::tavVCPT;
using zv::testkit::waitFor;
namespace ui = zv::ui;

namespace {

// Gives the tests one common visit. The expected values below lean on its details, so a change to
// a record here has to be followed through the tests.
class VisitServices : public VCptFixture
{
protected:
    void SetUp() override
    {
        VCptFixture::SetUp();
        // Field 17 is what a service's field 7 links to. The first diagnosis carries 88; the
        // second leaves it blank, which makes it the uncoded one.
        diagnoses.diagnoses = {zv::testkit::DiagnosisAnswers::record({{1, "8"}, {5, "401.9"}, {6, "HYPERTENSION NOS"}, {17, "88"}}),
                               zv::testkit::DiagnosisAnswers::record({{1, "9"}, {5, ".9999"}, {6, "UNCODED"}, {17, ""}})};
        // Service 7002 is flagged Y but stands second, so finding it first in the grid proves the
        // sorting. 7001 links its diagnosis by number, 7002 holds plain text instead, and 7003 has
        // none.
        server.services = {service("7001", "99213", "OFFICE VISIT", "follow up visit", "", {{7, "88"}, {9, "25~SIGNIFICANT SERVICE"}}),
                           service("7002", "90700", "DTAP VACCINE", "", "Y", {{7, "Asthma"}}),
                           service("7003", "A100", "ROOM CHARGE", "", "", {{16, "31"}})};
    }
};

} // namespace

TEST_F(VisitServices, ShowLoadsTheVisitsServicesWithThePrincipalOneFirst)
{
    makeControl();
    // The first piece is the patient's DFN: it turns into 8 in the tests that switch to patient 8.
    // The diagnosis call takes just the last piece.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVCPT GET")), QStringList{"7^100^123"});
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPOV GET")), QStringList{"123"});
    EXPECT_EQ(keys(), (QStringList{"7002", "7001", "7003"}));
    zv::grid::Grid &grid = *control->fgData;
    // Row 0 holds the titles, so data starts at row 1, and the row's data is the service's key
    // rather than its code.
    EXPECT_EQ(grid.rowData(1).toString(), "7002");
    EXPECT_EQ(grid.cellForeColor(1, tavVCPT::ColNarrative), QColor(0, 0, 255));
    EXPECT_EQ(grid.row(), -1);
    const int office = rowOf("7001");
    EXPECT_EQ(grid.textMatrix(office, tavVCPT::ColNarrative), "Follow Up Visit");
    EXPECT_EQ(grid.textMatrix(office, tavVCPT::ColModifier1), "Significant Service");
    EXPECT_EQ(grid.textMatrix(office, tavVCPT::ColMod1Ien), "25");
    EXPECT_EQ(grid.textMatrix(rowOf("7002"), tavVCPT::ColNarrative), "Dtap Vaccine"); // the name without a narrative
    EXPECT_EQ(grid.textMatrix(rowOf("7003"), tavVCPT::ColTransCodeIen), "31");

    EXPECT_EQ(grid.cols(), tavVCPT::ColumnCount);
    EXPECT_EQ(grid.header(tavVCPT::ColVisitLocked), "Visit Locked");
    EXPECT_EQ(grid.header(tavVCPT::ColVFileType), "V File Type");
    // Everything from ColVCptIen to the last column is working data and must stay hidden, so a
    // column added at the end has to be hidden too.
    for (int c = tavVCPT::ColVCptIen; c < tavVCPT::ColumnCount; ++c)
        EXPECT_TRUE(grid.colHidden(c)) << c;
    EXPECT_FALSE(grid.colHidden(tavVCPT::ColVisitDate));
    EXPECT_EQ(grid.colWidth(tavVCPT::ColFacility), 0);
    EXPECT_EQ(grid.colDataType(tavVCPT::ColVisitDate), zv::grid::DataType::Date);
    // The visit date shows whole, as it cannot wrap.
    const QString date = grid.displayText(office, tavVCPT::ColVisitDate);
    EXPECT_FALSE(date.isEmpty());
    EXPECT_GT(grid.columnWidth(tavVCPT::ColVisitDate), grid.fontMetrics().horizontalAdvance(date));
    // The wrapped columns cut no word.
    for (int c = tavVCPT::ColCode; c <= tavVCPT::ColCptName; ++c) {
        for (int r = 1; r < grid.rows(); ++r) {
            // Text wraps at blanks, so the widest single word sets the least width a column may
            // have.
            for (const QString &word : grid.displayText(r, c).split(u' ', Qt::SkipEmptyParts))
                EXPECT_GT(grid.columnWidth(c), grid.fontMetrics().horizontalAdvance(word)) << word.toStdString();
        }
    }
    // The principal flag's title shows whole beside its sort mark.
    const QFontMetrics titles(grid.horizontalHeader()->font());
    // The 16 pixels on top of the title's own width leave room for the sort mark.
    EXPECT_GT(grid.columnWidth(tavVCPT::ColPrim), titles.horizontalAdvance(grid.header(tavVCPT::ColPrim)) + 16);
    EXPECT_EQ(grid.colAlignment(tavVCPT::ColCode), Qt::AlignCenter);
    EXPECT_TRUE(grid.isHeaderSort());
    EXPECT_FALSE(grid.isEditable());
}

TEST_F(VisitServices, TheServicesWrapOnlyWhereTheGridRunsOutOfRoom)
{
    server.services[0] = service("7001", "99213", "OFFICE VISIT", "office visit, established patient, low complexity", "",
                                 {{7, "88"}, {9, "25~SIGNIFICANT, SEPARATELY IDENTIFIABLE E/M SERVICE"}});
    // Made without showing, so that the width is already 2000 when the first load lays out the
    // columns. Below, show() is Qt's and makes the widget visible, while Show() is the control's
    // own call that loads.
    makeControl(false);
    control->resize(2000, 400);
    control->show();
    control->Show();
    zv::grid::Grid &grid = *control->fgData;
    const int office = rowOf("7001");
    ASSERT_GT(office, 0);
    // rowHeight() counts from the first data row whereas rowOf() counts the title row as 0, hence
    // the minus one. Service 7003 has only short texts, so its height serves as that of a single
    // line; it is read afresh after each resize.
    const auto lineHeight = [&] { return grid.rowHeight(rowOf("7003") - 1); };
    // Wide enough: every text on one line, whole.
    EXPECT_EQ(grid.rowHeight(office - 1), lineHeight());
    EXPECT_GT(grid.columnWidth(tavVCPT::ColModifier1),
              grid.fontMetrics().horizontalAdvance(grid.displayText(office, tavVCPT::ColModifier1)));
    EXPECT_GT(grid.columnWidth(tavVCPT::ColNarrative),
              grid.fontMetrics().horizontalAdvance(grid.displayText(office, tavVCPT::ColNarrative)));

    // Narrower: the long texts wrap, and the columns stay inside the grid.
    control->resize(1000, 400);
    EXPECT_GT(grid.rowHeight(office - 1), lineHeight());
    // Adds up the visible columns only. A sum within the viewport's width means that nothing has
    // to be scrolled sideways.
    int shown = 0;
    for (int c = 0; c < grid.cols(); ++c)
        shown += grid.isColumnHidden(c) ? 0 : grid.columnWidth(c);
    EXPECT_LE(shown, grid.viewport()->width());
}

TEST_F(VisitServices, TheDiagnosisColumnNamesTheVisitsDiagnosesByTheirIcdIen)
{
    // This service has no diagnosis, and the uncoded diagnosis has no number. The two blanks must
    // not be matched with each other.
    server.services << service("7004", "99214", "OFFICE VISIT", "", "", {});
    makeControl();
    zv::grid::Grid &grid = *control->fgData;
    // An entry is a hash sign, the key, a semicolon and the text to show. The cell itself keeps
    // 88, and only displayText() turns it into the name; a value without an entry, such as Asthma,
    // shows as it stands.
    EXPECT_EQ(grid.colValueList(tavVCPT::ColDiagnosis), "#88;Hypertension Nos");
    EXPECT_EQ(grid.textMatrix(rowOf("7001"), tavVCPT::ColDiagnosis), "88");
    EXPECT_EQ(grid.displayText(rowOf("7001"), tavVCPT::ColDiagnosis), "Hypertension Nos");
    EXPECT_EQ(grid.displayText(rowOf("7002"), tavVCPT::ColDiagnosis), "Asthma");
    // An uncoded diagnosis has no ICD IEN and names no service linked to none.
    EXPECT_EQ(grid.displayText(rowOf("7004"), tavVCPT::ColDiagnosis), "");
}

TEST_F(VisitServices, DiagnosisNamesHoldingTheValueListsSeparatorsShowWhole)
{
    // The bar and the semicolon in this name also build the value list, so unprotected they would
    // cut the name short or start a false entry. The check on 7001 shows that the neighbouring
    // entry survives as well.
    diagnoses.diagnoses << zv::testkit::DiagnosisAnswers::record({{1, "10"}, {6, "FRACTURE|LEFT; CLOSED"}, {17, "89"}});
    server.services << service("7004", "99214", "OFFICE VISIT", "", "", {{7, "89"}});
    makeControl();
    EXPECT_EQ(control->fgData->displayText(rowOf("7004"), tavVCPT::ColDiagnosis),
              modShared::ProperCase(QStringLiteral("FRACTURE|LEFT; CLOSED")));
    EXPECT_EQ(control->fgData->displayText(rowOf("7001"), tavVCPT::ColDiagnosis), "Hypertension Nos");
    EXPECT_EQ(control->fgData->textMatrix(rowOf("7004"), tavVCPT::ColDiagnosis), "89");
}

TEST_F(VisitServices, ErrorRepliesAndFailuresOfEitherListAreShown)
{
    // One failing call per row; the other call still gets its normal answer.
    struct Row
    {
        const char *name;
        const char *procedure;
        bool failed;              // no reply at all rather than an error reply
        const char *expectedList; // the Diagnosis value list
        int rows;                 // data rows
    };
    // The two lists fail independently: without diagnoses the three services still load, and
    // without services the diagnosis list is still filled.
    const Row rows[] = {{"diagnoses refused", "TAVVPOV GET", false, "", 3},
                        {"diagnoses failed", "TAVVPOV GET", true, "", 3},
                        {"services refused", "TAVVCPT GET", false, "#88;Hypertension Nos", 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Both good answers are put back on each pass, since the pass before replaced one of them.
        visit.onList(QStringLiteral("TAVVPOV GET"), diagnoses.diagnoses);
        visit.onList(QStringLiteral("TAVVCPT GET"), server.services);
        const QString procedure = QString::fromLatin1(row.procedure);
        if (row.failed) {
            visit.onFailure(procedure, QStringLiteral("Connection lost"));
            // The answer is queued ahead of the load because the message comes up while the load
            // runs. No reply at all names the procedure under System Error; an error reply shows
            // just the text after its caret.
            prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: ") + procedure,
                           QStringLiteral("System Error"));
        } else {
            visit.onText(procedure, QStringLiteral("-3^Visit not found"));
            prompts.answer(ui::IDOK, QStringLiteral("Visit not found"), QStringLiteral("Error"));
        }
        // The first pass tests the first load and the later ones a reload. The last pass therefore
        // also proves that the three rows of the pass before are cleared.
        if (!control)
            makeControl();
        else
            host.encounter()->fireCommitted();
        EXPECT_EQ(control->fgData->rows() - 1, row.rows);
        EXPECT_EQ(control->fgData->colValueList(tavVCPT::ColDiagnosis), QString::fromLatin1(row.expectedList));
        EXPECT_EQ(session().statusText(), "");
    }
}

TEST_F(VisitServices, AFailedLoadIsReportedAndLeavesTheTitles)
{
    visit.onFailure(QStringLiteral("TAVVCPT GET"), QStringLiteral("Connection lost"));
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVVCPT GET"), QStringLiteral("System Error"));
    makeControl();
    // The one row left is the title row.
    EXPECT_EQ(control->fgData->rows(), 1);
}

TEST_F(VisitServices, ShortRecordsFillTheMissingColumnsWithEmptyText)
{
    // The first record stops after its fifth piece, the name. The second has a code as piece 4 and
    // its key as piece 11, with nothing after it.
    server.services = {QStringLiteral("^^^90700^DTAP VACCINE"), QStringLiteral("^^^99999^^^^^^^7009")};
    makeControl();
    zv::grid::Grid &grid = *control->fgData;
    ASSERT_EQ(grid.rows(), 3);
    const int named = grid.findRow(u"90700", tavVCPT::ColCode);
    EXPECT_EQ(grid.textMatrix(named, tavVCPT::ColNarrative), "Dtap Vaccine");
    // The CPT name is skipped because the record does carry a name; the other columns from the
    // quantity on must be empty.
    for (int c = tavVCPT::ColQty; c < tavVCPT::ColumnCount; ++c) {
        if (c != tavVCPT::ColCptName) {
            EXPECT_EQ(grid.textMatrix(named, c), "") << c;
        }
    }
    EXPECT_EQ(grid.rowData(rowOf("7009")).toString(), "7009");
    // Without a visit IEN there is no visit detail to show.
    control->fgData->setRow(rowOf("7009"));
    EXPECT_EQ(enabling(), "11101");
}

TEST_F(VisitServices, WithoutAVisitNothingIsCalledAndAddStaysOffered)
{
    // A visit IEN of 0 means no visit, and neither list is then requested.
    host.encounter()->setVisitIEN(0);
    makeControl();
    EXPECT_EQ(loads(), 0);
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV GET")), 0);
    EXPECT_EQ(control->fgData->rows(), 1);
    EXPECT_EQ(enabling(), "10001");
}

TEST_F(VisitServices, NothingIsRegisteredOrLoadedBeforeTheFirstShow)
{
    makeControl(false);
    // Patient 8 is set before the first showing, so the names registered later must already carry
    // 8. The commits themselves must cause neither a registration nor a load.
    host.patient()->setDFN(8);
    host.patient()->fireCommitted();
    host.encounter()->fireCommitted();
    EXPECT_TRUE(session().registeredEvents(control->sessionSink()).isEmpty());
    EXPECT_EQ(loads(), 0);
    EXPECT_EQ(control->eventPrefix(), "");

    control->Show();
    EXPECT_EQ(session().registeredEvents(control->sessionSink()),
              (QStringList{"TKC.8.CPT", "TKC.8.PRC", "TKC.8.TC", "REFRESH"}));
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVCPT GET")), QStringList{"8^100^123"});
    // A second showing registers nothing twice.
    control->Show();
    EXPECT_EQ(session().registeredEvents(control->sessionSink()).size(), 4);
}

TEST_F(VisitServices, APatientChangeMovesTheThreeNamesAndTheEncounterChangeReloads)
{
    makeControl();
    host.patient()->setDFN(8);
    host.patient()->fireCommitted();
    // REFRESH now comes first because it stays registered, while the three patient names are taken
    // out and added again behind it.
    EXPECT_EQ(session().registeredEvents(control->sessionSink()),
              (QStringList{"REFRESH", "TKC.8.CPT", "TKC.8.PRC", "TKC.8.TC"}));
    EXPECT_EQ(loads(), 1); // the load comes with the encounter

    host.encounter()->fireCommitted();
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVCPT GET")), "8^100^123");

    // With DFN 0 the three names go and nothing replaces them, but REFRESH remains.
    host.patient()->setDFN(0);
    host.patient()->fireCommitted();
    EXPECT_EQ(session().registeredEvents(control->sessionSink()), QStringList{"REFRESH"});
    EXPECT_EQ(control->eventPrefix(), "");
}

TEST_F(VisitServices, TheServerEventReloadsKeepingTheSelectedServiceAndTheUsersSort)
{
    makeControl();
    zv::grid::Grid &grid = *control->fgData;
    grid.sort(tavVCPT::ColCode, zv::grid::SortOrder::StringAscending);
    // The signal is emitted by hand to tell the control of the sort, as a bare grid.sort() stands
    // in for the user's click here.
    Q_EMIT grid.afterSort(tavVCPT::ColCode, zv::grid::SortOrder::StringAscending);
    grid.setRow(rowOf("7001"));
    server.services << service("7005", "11111", "EXCISION", "", "", {});

    session().fireServerEvent(QStringLiteral("TKC.7.CPT"));
    // The event goes through the session, so the reload is waited for. The direct EventCallback
    // further down is checked at once.
    ASSERT_TRUE(waitFor([&] { return loads() == 2; }));
    // The codes compare as text: 11111, 90700, 99213, A100.
    EXPECT_EQ(keys(), (QStringList{"7005", "7002", "7001", "7003"})); // codes ascending
    EXPECT_EQ(grid.row(), rowOf("7001"));
    EXPECT_TRUE(control->cmd[tavVCPT::CmdEdit]->isEnabled());

    // A gone service leaves no row selected.
    server.services.removeAt(0);
    control->EventCallback(QStringLiteral("TKC.7.CPT"), QString());
    EXPECT_EQ(grid.row(), -1);

    // A context change reloads in Prim order with nothing selected.
    grid.setRow(1);
    // 7005 is still in the list and would come first by code, so 7002 in front shows that the
    // user's sort was dropped.
    host.encounter()->fireCommitted();
    EXPECT_EQ(keys().first(), "7002");
    EXPECT_EQ(grid.row(), -1);
}

TEST_F(VisitServices, EventsReloadByThePatientsPrefixOrRefreshInAnyLetterCase)
{
    makeControl();
    struct Row
    {
        const char *event;
        bool reloads;
    };
    // Matching is by the start of the name: TKC.7.VST reloads although it is not among the
    // registered names, and REFRESHALL passes where XREFRESH does not.
    const Row rows[] = {{"REFRESH", true},      {"refresh", true},    {"REFRESHALL", true}, {"tkc.7.prc", true},
                        {"TKC.7.TC", true},     {"TKC.7.VST", true},  {"TKC.8.CPT", false}, {"XREFRESH", false},
                        {"VISIT.123.POV", false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.event);
        // Counting the difference keeps each row independent of the loads before it.
        const int before = loads();
        control->EventCallback(QString::fromLatin1(row.event), QStringLiteral("stub"));
        EXPECT_EQ(loads() - before, row.reloads ? 1 : 0);
    }
}

TEST_F(VisitServices, WithoutAPatientOnlyRefreshReloads)
{
    // Without a patient there is no prefix, and that must not count as a match for every event
    // name.
    host.patient()->setDFN(0);
    makeControl();
    EXPECT_EQ(control->eventPrefix(), "");
    const int before = loads();
    for (const char *event : {"TKC.7.CPT", "ANYTHING", ""})
        control->EventCallback(QString::fromLatin1(event), QString());
    EXPECT_EQ(loads(), before);
    control->EventCallback(QStringLiteral("REFRESH"), QString());
    EXPECT_EQ(loads(), before + 1);
}

TEST_F(VisitServices, CommandsFollowTheRowThePatientThePermissionAndTheVisit)
{
    // 7006 is locked through field 18, and 7007 has its visit IEN blanked through field 12.
    server.services << service("7006", "99215", "OFFICE VISIT", "", "", {{18, "1"}})
                    << service("7007", "99211", "NURSE VISIT", "", "", {{12, ""}});
    // Add, Edit, Delete, Visit Detail, Web References.
    const CommandCase rows[] = {
        {"no row current", "", [] {}, "10001"},
        {"an open row", "7001", [] {}, "11111"},
        {"a locked row", "7006", [] {}, "10011"},
        {"a row without a visit IEN", "7007", [] {}, "11101"},
        {"no patient", "7001", [this] { host.patient()->setDFN(0); }, "00011"},
        {"no visit ready for lists", "7001", [this] { host.encounter()->setPrepareResult(12, false); }, "01111"},
        {"no edit permission", "7001", [this] { visit.securityReply = QStringLiteral("0|0|0|0^0~"); }, "00011"},
        {"view only", "7001", [this] { visit.securityReply = QStringLiteral("1|0|1|1^0~"); }, "00011"},
    };
    // The flags in the security reply follow the order of the keys asked for. In the view only
    // case the fourth flag grants editing, yet the third, view only, wins and leaves just Visit
    // Detail and Web References.
    checkCommands(rows, QStringLiteral("TAV DISABLE E&M EDITING"), QStringLiteral("TAVZ VCPT EDIT"), [this] { makeControl(); });
}

TEST_F(VisitServices, ThePermissionCheckAsksForTheEvaluationAndManagementParameter)
{
    makeControl();
    // The keys are joined by bars, and the parameter follows after a caret, all in a single call.
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVUTL CHKSEC")),
              "PROVIDER|TAVZ CAC|TAVZ VIEW ONLY|TAVZ VCPT EDIT^TAV DISABLE E&M EDITING");
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("XANQMRPC GETPAR")),
              (QStringList{"TAV ENABLE CHARGEMASTER ENTRY", "TAV ENABLE ICD PROCEDURE ENTRY"}));
    EXPECT_TRUE(control->AllowAddProcedure());
    EXPECT_FALSE(control->HideButtons());
    control->setHideButtons(true);
    // isVisibleTo() reports whether a button itself is hidden, even if the control is not on
    // screen. The info button is not part of cmd and stays.
    for (QPushButton *b : control->cmd)
        EXPECT_FALSE(b->isVisibleTo(control.get()));
    EXPECT_TRUE(control->cmdInfo->isVisibleTo(control.get()));
}

TEST_F(VisitServices, TheRightButtonSelectsTheRowUnderThePointerOrNoneBelowTheRows)
{
    makeControl();
    // The first pattern is expected over a row and the second below the last one, where the
    // selection is dropped and only Add and Web References remain.
    checkRightButton(tavVCPT::ColNarrative, "11111", "10001");
}

TEST_F(VisitServices, TheContextMenuHoldsItsItemsInOrder)
{
    makeControl();
    QStringList items;
    for (QAction *a : control->mnuContextPopup->actions())
        items << a->objectName() + "=" + (a->isSeparator() ? QStringLiteral("-") : a->text());
    // The numbers in the names are not positions: mnuCmd(4) is the fourth item.
    EXPECT_EQ(items, (QStringList{"mnuCmd(0)=&Add New Procedure", "mnuCmd(1)=&Edit Procedure",
                                  "mnuCmd(2)=&Delete Procedure", "mnuCmd(4)=-", "mnuVisitDetail=&View Visit Detail",
                                  "mnuVisitProcedure(6)=-", "mnuVisitProcedure(7)=&Web References"}));
}

TEST_F(VisitServices, TheButtonsKeepToTheRightEdgeAndTheGridFillsTheRest)
{
    makeControl();
    control->resize(800, 300);
    control->show();
    // Qt's right() is the last pixel inside the button, hence the extra 1. At 96 dpi, 60 twips are
    // 4 pixels, so in a control 800 wide the button ends at 795 and 800 - 795 - 1 = 4.
    const int right = control->width() - control->cmd[2]->geometry().right() - 1;
    EXPECT_EQ(right, modShared::TwipsToPixels(control.get(), 60));
    EXPECT_LT(control->cmd[1]->geometry().right(), control->cmd[2]->x());
    EXPECT_LT(control->cmd[0]->geometry().right(), control->cmd[1]->x());
    EXPECT_EQ(control->fgData->geometry().bottom(), control->height() - 1);
    EXPECT_EQ(control->fgData->width(), control->width());
    EXPECT_GT(control->fgData->y(), control->AppIcon->geometry().bottom());
}

TEST_F(VisitServices, TerminateUnregistersEveryNameAndTheHostsNoticesStopReachingIt)
{
    makeControl();
    control->Terminate();
    EXPECT_TRUE(session().registeredEvents(control->sessionSink()).isEmpty());
    // Empties the call log so that only loads after Terminate count. The host's notices and a
    // direct EventCallback must both be ignored from then on.
    visit.clearLog();
    host.encounter()->fireCommitted();
    host.patient()->fireCommitted();
    control->EventCallback(QStringLiteral("REFRESH"), QString());
    EXPECT_EQ(loads(), 0);
    EXPECT_EQ(modShared::ObjectRefCount, 1); // the fixture's own
    // A second Terminate must not release the reference again, or the count would fall below the
    // one the fixture holds.
    control->Terminate();
    EXPECT_EQ(modShared::ObjectRefCount, 1);
}

TEST_F(VisitServices, TheVisitsServicesReadInBlueInLightAndDarkPalettes)
{
    makeControl();
    control->resize(900, 300);
    // The row number is ignored, since the blue is required of whichever row's text is handed in.
    zv::testkit::expectGridReadableInEveryPalette(*control->fgData, [](int, const zv::testkit::RowText &text) {
        EXPECT_TRUE(zv::testkit::blueInk(text.ink)) << text.ink.name().toStdString();
    });
}
