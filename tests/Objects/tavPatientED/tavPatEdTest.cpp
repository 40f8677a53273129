/*
 * Drives a patient education grid against a scripted server session and checks what it loads,
 * shows, enables and reloads. A test takes its control from makeControl, makes a row current
 * through rowOf and setRow, and compares keys(), enabling() or loads() with what the reply
 * implies. Replies are held by call name and argument, so a special reply or a scripted box has to
 * be in place before the step that loads: makeControl, LoadEd or a committed patient.
 * makeControl(false) stops short of Show, which is where the first load and the event registration
 * happen.
 */
#include "PatEdFixture.h"

#include "../PressEveryCommand.h"

#include "platform/grid/Grid.h"
#include "testkit/Contrast.h"
#include "testkit/WaitFor.h"

#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

using namespace zv;
using KepTavPatientED::tavPatEd;
using testkit::FakeReply;
namespace education = testkit::education;

class PatientEducationControl : public PatEdFixture
{
};

TEST_F(PatientEducationControl, ShowChecksThePermissionRegistersItsEventsAndLoadsNewestFirst)
{
    // Stopping before Show separates the two stages: the permission check has already gone out,
    // while nothing is loaded or registered yet. The one row counted below is the header, so a
    // grid of n events has n + 1 rows.
    tavPatEd &c = makeControl(false);
    EXPECT_EQ(argumentsOf("TAVUTL CHKSEC"), QStringList{"PROVIDER|TAVZ CAC|TAVZ VIEW ONLY|^TAV DISABLE PAT EDU EDITING"});
    EXPECT_EQ(loads(), 0);
    EXPECT_EQ(c.fgData->rows(), 1);
    EXPECT_TRUE(session().registeredEvents().isEmpty());

    c.Show();
    // The 7 in the event name is the patient's DFN, the same number that is sent to the load, so
    // both have to change together when the patient does.
    EXPECT_EQ(session().registeredEvents(c.sessionSink()), (QStringList{"REFRESH", "TKC.7.PED"}));
    EXPECT_EQ(argumentsOf("TAVVPED GET"), QStringList{"7"});
    EXPECT_EQ(keys(), (QStringList{"103", "101", "102"}));
    EXPECT_EQ(c.fgData->row(), -1);
    const int first = rowOf("101");
    EXPECT_EQ(c.fgData->textMatrix(first, tavPatEd::ColTopic), QStringLiteral("Dm-Diet And Exercise"));
    EXPECT_EQ(c.fgData->textMatrix(rowOf("102"), tavPatEd::ColTopic), QStringLiteral("Htn"));
    // Compared by position, so a column inserted or moved in the grid shifts these texts and fails
    // here.
    EXPECT_EQ(rowTexts(*c.fgData, first),
              (QStringList{"03/01/2024", "Dm-Diet And Exercise", "GOOD", "GOAL SET", "Eat vegetables", "Plate method",
                           "DEMO,USER", "15", "INDIVIDUAL", "DEMO CLINIC", "101", "456", "11", "12", "9", "A", "",
                           "Walk|Eat well|Rest", "", "", "", "0"}));
    EXPECT_EQ(c.fgData->rowData(first).toString(), QStringLiteral("101"));
    // The loop relies on the order of the column constants: from ColVpedIen to the end all are
    // hidden, so a new column meant for the user has to be placed before ColVpedIen.
    for (int col = tavPatEd::ColVpedIen; col < tavPatEd::ColumnCount; ++col)
        EXPECT_TRUE(c.fgData->colHidden(col)) << col;
    // The active visit's row is blue, the others black.
    EXPECT_EQ(c.fgData->cellForeColor(first, 0), QColor(0, 0, 255));
    // An invalid QColor means the cell has no colour of its own and takes the palette's text
    // colour. A fixed black would pass for the same on a light palette and be lost on a dark one.
    EXPECT_EQ(c.fgData->cellForeColor(rowOf("102"), 3), QColor());
    EXPECT_TRUE(c.fgData->cellBold(first, 3)) << "and in bold, not by its colour alone";
    EXPECT_FALSE(c.fgData->cellBold(rowOf("102"), 3));
    // No row is current after a load, so just the two commands that need no row, Add and Web
    // References, are enabled.
    EXPECT_EQ(enabling(), QStringLiteral("100001"));
    EXPECT_EQ(session().statusText(), QString());
}

TEST_F(PatientEducationControl, TheVisitsTopicsAndTheOthersReadInLightAndDarkPalettes)
{
    tavPatEd &c = makeControl();
    c.resize(900, 300);
    const int visits = rowOf("101");
    // Both marks of the active visit are checked for the same row, the blue ink and the bold
    // topic, so a palette that changes one without the other fails.
    zv::testkit::expectGridReadableInEveryPalette(*c.fgData, [&](int row, const zv::testkit::RowText &text) {
        EXPECT_EQ(zv::testkit::blueInk(text.ink), row == visits) << text.ink.name().toStdString();
        EXPECT_EQ(c.fgData->cellBold(row, tavPatEd::ColTopic), row == visits);
    });
}

// The topic is drawn on its row's line as the texts beside it are, not at the row's top edge.
TEST_F(PatientEducationControl, TheTopicIsDrawnOnTheLineOfTheTextsBesideIt)
{
    tavPatEd &c = makeControl();
    c.resize(900, 300);
    c.show();
    // Lets the pending show and layout events run, so that the picture below holds the painted
    // rows.
    QCoreApplication::processEvents();
    const int row = rowOf("102"); // black text: no row of the active visit
    const QImage shot = c.fgData->viewport()->grab().toImage();
    // The first line of a cell, from its top, that holds any ink.
    const auto inkTop = [&](int col) {
        // Grid rows count the header as row 0 and model rows do not: event 102, third in date
        // order, is grid row 3 and model row 2. visualRect answers in viewport coordinates, which
        // fit the picture because it was taken of the viewport.
        const QRect cell = c.fgData->visualRect(c.fgData->model()->index(row - 1, col));
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            // Two pixels are left out on either side so that a line drawn at the cell's edge is
            // not taken for text.
            for (int x = cell.left() + 2; x < cell.right() - 2; ++x) {
                // qGray runs from 0 for black to 255 for white, so pale smoothing at the rim of a
                // letter does not count as ink.
                if (qGray(shot.pixel(x, y)) < 128)
                    return y - cell.top();
            }
        }
        return -1;
    };
    const int beside = inkTop(tavPatEd::ColComprehension);
    // Rejects the -1 of a cell without ink as well; otherwise two blank cells would compare equal
    // below and the test would pass on an empty picture.
    ASSERT_GT(beside, 0);
    EXPECT_EQ(inkTop(tavPatEd::ColTopic), beside);
}

TEST_F(PatientEducationControl, TopicNamesShowInProperCaseUpToNineParts)
{
    // Piece 14 is the event's key, the one rowOf looks for, so these short records need it beside
    // the topic in piece 1.
    session().reply(QStringLiteral("TAVVPED GET"), com::Variant(QStringLiteral("7")),
                    FakeReply::list({education::record({{1, "A-B-C-D-E-F-G-H-I-J-K"}, {14, "1"}}),
                                     education::record({{1, "A--B"}, {14, "2"}}),
                                     education::record({{1, "wound care (post-op)/dressing"}, {14, "3"}})}));
    tavPatEd &c = makeControl();
    // Eleven parts come in and nine are kept, so J and K are dropped.
    EXPECT_EQ(c.fgData->textMatrix(rowOf("1"), tavPatEd::ColTopic), QStringLiteral("A-B-C-D-E-F-G-H-I"));
    // The empty part between the two hyphens ends the name, so B is not shown even though it is
    // well within nine parts.
    EXPECT_EQ(c.fgData->textMatrix(rowOf("2"), tavPatEd::ColTopic), QStringLiteral("A"));
    // A capital starts after a space, an opening bracket, a hyphen and a slash. The hyphen also
    // splits this name into two parts, which are joined again unchanged.
    EXPECT_EQ(c.fgData->textMatrix(rowOf("3"), tavPatEd::ColTopic), QStringLiteral("Wound Care (Post-Op)/Dressing"));
}

TEST_F(PatientEducationControl, ARecordWithoutItsClosingLineEndIsNotLoaded)
{
    const QStringList events = education::threeEvents();
    // The first two records end in CR LF and the third does not, so event 103 is taken for cut off
    // and left out.
    session().reply(QStringLiteral("TAVVPED GET"), com::Variant(QStringLiteral("7")),
                    FakeReply::text(events[0] + "\r\n" + events[1] + "\r\n" + events[2]));
    makeControl();
    EXPECT_EQ(keys(), (QStringList{"101", "102"}));
}

TEST_F(PatientEducationControl, NoPatientLoadsNothingAndRegistersTheZeroPatient)
{
    host.patient()->setDFN(0);
    tavPatEd &c = makeControl();
    EXPECT_EQ(loads(), 0);
    EXPECT_EQ(c.fgData->rows(), 1);
    // The event is registered even without a patient, under DFN 0. Add is off as well in this
    // state, unlike a grid that is merely empty.
    EXPECT_EQ(c.eventName(), QStringLiteral("TKC.0.PED"));
    EXPECT_EQ(enabling(), QStringLiteral("000001"));
}

TEST_F(PatientEducationControl, AnErrorReplyOrAFailedCallLeavesTheGridEmpty)
{
    session().reply(QStringLiteral("TAVVPED GET"), com::Variant(QStringLiteral("7")), FakeReply::text("-1^Patient is locked"));
    // The box opens inside makeControl, during the first load, so its answer has to be scripted
    // beforehand. Its text is what follows the caret in the reply.
    prompts.answer(ui::IDOK, QStringLiteral("Patient is locked"));
    tavPatEd &c = makeControl();
    EXPECT_EQ(c.fgData->rows(), 1);
    EXPECT_EQ(enabling(), QStringLiteral("100001"));

    session().reply(QStringLiteral("TAVVPED GET"), com::Variant(QStringLiteral("7")), FakeReply::failure("link down"));
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVVPED GET"));
    c.LoadEd();
    EXPECT_EQ(c.fgData->rows(), 1);
}

TEST_F(PatientEducationControl, EnablingFollowsTheCurrentRow)
{
    tavPatEd &c = makeControl();
    // Two conditions act independently: a locked visit takes away Edit and Delete, and a missing
    // visit takes away Visit Detail. Neither touches Standard or the commands that need no row.
    struct Case
    {
        const char *name;
        const char *vped;
        const char *expected; // Add, Edit, Delete, Standard, Visit Detail, Web References
    } cases[] = {
        {"an open visit's event", "101", "111111"},
        {"a locked visit's event", "102", "100111"},
        {"an event without visit", "103", "111101"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        c.fgData->setRow(rowOf(row.vped));
        EXPECT_EQ(enabling(), QString::fromLatin1(row.expected));
        // Each menu entry has to follow its button, or a command refused by the button could still
        // be started from the menu.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c.mnuCmd[i]->isEnabled(), c.cmd[i]->isEnabled());
        EXPECT_EQ(c.mnuStandard->isEnabled(), c.cmdStandard->isEnabled());
    }
}

TEST_F(PatientEducationControl, ARefusedPermissionDisablesEditingWithoutAMessage)
{
    // The reply is found by its argument, so this text must equal the one the control sends, keys
    // and order included.
    session().reply(QStringLiteral("TAVUTL CHKSEC"),
                    com::Variant(QStringLiteral("PROVIDER|TAVZ CAC|TAVZ VIEW ONLY|^TAV DISABLE PAT EDU EDITING")),
                    FakeReply::text("1|0|0|0^1~"));
    tavPatEd &c = makeControl();
    c.fgData->setRow(rowOf("101"));
    // Event 101 would give 111111 with the permission; the refusal clears the three editing
    // commands and leaves the viewing ones.
    EXPECT_EQ(enabling(), QStringLiteral("000111"));
    EXPECT_TRUE(c.AppIcon->toolTip().endsWith(
        QStringLiteral("You have been assigned the 'TAV DISABLE PAT EDU EDITING' parameter, thus you cannot make modifications.")));
    // The command routine refuses too, should it be reached.
    prompts.answer(ui::IDOK, QStringLiteral("thus you cannot make modifications"), QStringLiteral("Insufficient Permissions"));
    // Called directly because a disabled menu entry does not trigger, so this is the way to reach
    // the routine's own check.
    c.mnuCmd_Click(0);
}

TEST_F(PatientEducationControl, ServerEventsReloadByTheirName)
{
    tavPatEd &c = makeControl();
    // The two names are matched differently. REFRESH is a prefix in any case, so Refresh_All
    // reloads and REFRES does not; the patient's event must match exactly, so tkc.7.ped and
    // TKC.7.PEDX are ignored.
    struct Case
    {
        const char *event;
        bool reloads;
    } cases[] = {
        {"TKC.7.PED", true},  {"REFRESH", true},     {"refresh", true},  {"Refresh_All", true},
        {"TKC.8.PED", false}, {"tkc.7.ped", false}, {"TKC.7.PEDX", false}, {"REFRES", false},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.event);
        const int before = loads();
        c.sessionSink()->EventCallback(QString::fromLatin1(row.event), QString());
        EXPECT_EQ(loads() - before, row.reloads ? 1 : 0);
    }
}

TEST_F(PatientEducationControl, ARefreshKeepsTheUsersSortAndSelectedEventEvenWhenItMoves)
{
    tavPatEd &c = makeControl();
    // The user sorts by topic (a header click) and selects the smoking event.
    c.fgData->sort(tavPatEd::ColTopic, grid::SortOrder::GenericAscending);
    // Emitted by hand to report the sort to the control, which has to remember it in order to put
    // it back after the reload.
    Q_EMIT c.fgData->afterSort(tavPatEd::ColTopic, grid::SortOrder::GenericAscending);
    c.fgData->setRow(rowOf("103"));
    ASSERT_EQ(keys(), (QStringList{"101", "102", "103"}));

    // The server now has a new event that sorts first by topic.
    QStringList events = education::threeEvents();
    events << education::record({{1, "AAA-FIRST"}, {2, "01/01/2020"}, {14, "104"}, {15, "456"}});
    session().reply(QStringLiteral("TAVVPED GET"), com::Variant(QStringLiteral("7")), FakeReply::list(events));
    session().fireServerEvent(QStringLiteral("TKC.7.PED"));
    ASSERT_TRUE(testkit::waitFor([&] { return c.fgData->rows() == 5; }));
    EXPECT_EQ(keys(), (QStringList{"104", "101", "102", "103"}));
    // Event 103 was row 3 and the new event pushes it to row 4, so the selection has to be found
    // again by key and not by row number.
    EXPECT_EQ(c.fgData->row(), 4);
    EXPECT_EQ(enabling(), QStringLiteral("111101"));

    // A patient change reloads in the date order with nothing selected.
    host.patient()->fireCommitted();
    // The patient is still 7, yet the commit drops the user's sort and selection: event 104, dated
    // 2020, goes from first by topic to last by date.
    EXPECT_EQ(keys(), (QStringList{"103", "101", "102", "104"}));
    EXPECT_EQ(c.fgData->row(), -1);
}

TEST_F(PatientEducationControl, PatientAndEncounterChangesReloadOrOnlyRecolour)
{
    tavPatEd &c = makeControl(false);
    host.patient()->fireCommitted(); // before the first showing: ignored
    EXPECT_EQ(loads(), 0);
    c.Show();
    EXPECT_TRUE(host.patient()->firePending().isEmpty());
    EXPECT_TRUE(host.encounter()->firePending().isEmpty());

    host.patient()->setDFN(8);
    session().reply(QStringLiteral("TAVVPED GET"), com::Variant(QStringLiteral("8")), FakeReply::list({}));
    host.patient()->fireCommitted();
    EXPECT_EQ(argumentsOf("TAVVPED GET"), (QStringList{"7", "8"}));
    EXPECT_EQ(session().registeredEvents(c.sessionSink()), (QStringList{"REFRESH", "TKC.8.PED"}));
    EXPECT_EQ(c.fgData->rows(), 1);

    host.patient()->setDFN(7);
    host.patient()->fireCommitted();
    host.encounter()->setVisitIEN(300);
    host.encounter()->fireCommitted();
    // The three loads are for patients 7, 8 and 7 again. The encounter change adds none; it just
    // moves the blue from event 101 to 102, whose visit is 300.
    EXPECT_EQ(loads(), 3);
    EXPECT_EQ(c.fgData->cellForeColor(rowOf("102"), 0), QColor(0, 0, 255));
    EXPECT_EQ(c.fgData->cellForeColor(rowOf("101"), 0), QColor());
}

TEST_F(PatientEducationControl, RefreshIsRegisteredOnceAndTerminateUnregistersEverything)
{
    tavPatEd &c = makeControl();
    // makeControl has shown the control once already, so this makes three showings, and none after
    // the first may add a registration or a sink.
    c.Show();
    c.Show();
    EXPECT_EQ(session().registeredEvents(c.sessionSink()), (QStringList{"REFRESH", "TKC.7.PED"}));
    EXPECT_EQ(host.patient()->sinkCount(), 1);
    EXPECT_EQ(host.encounter()->sinkCount(), 1);

    c.Terminate();
    EXPECT_EQ(session().registrationCount(), 0);
    EXPECT_EQ(host.patient()->sinkCount(), 0);
    EXPECT_EQ(host.encounter()->sinkCount(), 0);
    // A late event for the terminated control is dropped.
    const int before = loads();
    c.sessionSink()->EventCallback(QStringLiteral("REFRESH"), QString());
    EXPECT_EQ(loads(), before);
}

TEST_F(PatientEducationControl, TheRightButtonClearsTheRowOutsideTheDataBeforeTheMenuOpens)
{
    tavPatEd &c = makeControl();
    c.fgData->setRow(rowOf("101"));
    // Row 0 is the header, so the click lies outside the data and the current row is given up; the
    // menu then offers no command for a row the user did not point at.
    Q_EMIT c.fgData->mouseReleased(Qt::RightButton, 0, 0);
    EXPECT_EQ(c.fgData->row(), -1);
    EXPECT_EQ(enabling(), QStringLiteral("100001"));
    c.mnuContextPopup->hide();
    Q_EMIT c.fgData->mouseReleased(Qt::RightButton, rowOf("102"), 1);
    EXPECT_EQ(c.fgData->row(), rowOf("102"));
    EXPECT_EQ(enabling(), QStringLiteral("100111"));
    c.mnuContextPopup->hide();
}

TEST_F(PatientEducationControl, TheGridTooltipIsTheRowsDiagnosis)
{
    tavPatEd &c = makeControl();
    Q_EMIT c.fgData->mouseMoved(rowOf("102"), 2);
    EXPECT_EQ(c.fgData->toolTip(), QStringLiteral("HYPERTENSION"));
    // Event 101 has no diagnosis, so the text of the row the mouse left has to be cleared.
    Q_EMIT c.fgData->mouseMoved(rowOf("101"), 2);
    EXPECT_EQ(c.fgData->toolTip(), QString());
    Q_EMIT c.fgData->mouseMoved(0, 2); // the header changes nothing
    EXPECT_EQ(c.fgData->toolTip(), QString());
}

TEST_F(PatientEducationControl, HideButtonsAndANarrowControlHideTheButtons)
{
    tavPatEd &c = makeControl();
    c.resize(c.fgData->twipsToPixels(7575), c.fgData->twipsToPixels(1815));
    c.show();
    EXPECT_TRUE(c.cmdStandard->isVisible());
    c.resize(c.fgData->twipsToPixels(5000), c.fgData->twipsToPixels(1815));
    EXPECT_FALSE(c.cmdStandard->isVisible());
    // The control does not shrink below 4100 twips. At 96 dpi a pixel is 15 twips, which makes
    // 273.3 pixels, and the 1 allows for the rounding.
    EXPECT_GE(c.width(), c.fgData->twipsToPixels(4100) - 1);
    c.resize(c.fgData->twipsToPixels(7575), c.fgData->twipsToPixels(1815));
    EXPECT_TRUE(c.cmdStandard->isVisible());

    c.setHideButtons(true);
    EXPECT_TRUE(c.HideButtons());
    for (QWidget *w : {static_cast<QWidget *>(c.cmd[0]), static_cast<QWidget *>(c.cmd[1]), static_cast<QWidget *>(c.cmd[2]),
                       static_cast<QWidget *>(c.cmdStandard), static_cast<QWidget *>(c.cmdWebRef)})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_TRUE(c.fgData->isVisible());
    // The commands stay within reach from the menu when their buttons are hidden.
    EXPECT_TRUE(c.mnuWebRef->isEnabled());
    c.hide();
}

TEST_F(PatientEducationControl, TheLookupOptionComesFromTheUserParameter)
{
    // Text that is no number gives 0, a fraction is rounded with a half going to the even number
    // (2.5 to 2, 2.6 to 3), and what follows a caret is ignored.
    struct Case
    {
        const char *value;
        int option;
    } cases[] = {{"", 0}, {"abc", 0}, {"3", 3}, {"2.6", 3}, {"2.5", 2}, {"4^x", 4}};
    for (const Case &row : cases) {
        SCOPED_TRACE(row.value);
        params.insert(QStringLiteral("VPatED-LookupOpt"), QString::fromLatin1(row.value));
        // Clears the value the session keeps for this parameter, so that the next control reads
        // the new one instead of the previous case's.
        session().SetProperty(modShared::UserParamKey(QStringLiteral("VPatED-LookupOpt")), com::Variant::null());
        tavPatEd &c = makeControl(false);
        EXPECT_EQ(c.lastLookupOpt(), row.option);
        c.Terminate();
    }
}

TEST_F(PatientEducationControl, AnEndedControlRunsNoCommandAndOpensNoMenu)
{
    tavPatEd &c = makeControl();
    c.Terminate();
    // Counted after Terminate, so that calls made while ending do not hide or imitate a call made
    // by a command.
    const qsizetype calls = session().calls().size();
    PressEveryCommand(c.fgData, c.cmd, c.mnuCmd);
    EXPECT_FALSE(c.mnuContextPopup->isVisible());
    EXPECT_EQ(session().calls().size(), calls);
}
