/*
 * Drives the problem list control against a fake server, session and host, and checks the rows,
 * sorting, stripes, filter, calls and event registrations that result. A test first sets up the
 * server's records or scripted replies, then calls create(), which also shows the control and so
 * starts the first load. Tests of background loading call create(false), turn on SetRunAsync and
 * only then show the window and site, because the load starts at the first show. Held replies let
 * a test act between request and answer. Answers to message boxes are queued before the step that
 * raises the box.
 */
#include "ProblemFixture.h"

#include "testkit/Contrast.h"

#include <QHeaderView>
#include <QTest>

using namespace KepTavProblem;
using zv::testkit::FakeReply;
using zv::testkit::waitFor;

namespace {

// The header scrolls with the grid, so sectionViewportPosition turns the column into an x position
// in the header's viewport, the widget that takes the mouse events. The 4 pixels put the click
// just inside the section.
void clickHeading(zv::grid::Grid &grid, int col)
{
    QHeaderView *header = grid.horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(col) + 4, 4));
}

} // namespace

using ProblemLoad = ProblemFixture;

// IDs sort by their number, not as text: as text B-10 would come before B-4. Row 0 is the heading,
// so row 1 is B-4, whose row data is its record number, 103.
TEST_F(ProblemLoad, ShowRegistersEventsAndLoadsSortedById)
{
    create();
    EXPECT_EQ(session().registeredEvents(), QStringList({"REFRESH", "TKC.7.PRB"}));
    EXPECT_EQ(column(colID), QStringList({"B-4", "B-9", "B-10"}));
    EXPECT_EQ(column(colStatus), QStringList({"Active", "Inactive", "Active"}));
    EXPECT_EQ(grid().textMatrix(1, colProvider), QStringLiteral("Smith, John"));
    EXPECT_EQ(grid().rowData(1).toString(), QStringLiteral("103"));
    EXPECT_TRUE(ctl->cmd[0]->isEnabled());
    EXPECT_FALSE(ctl->cmd[1]->isEnabled()); // nothing selected
    EXPECT_TRUE(grid().selectedRows().isEmpty());
    EXPECT_TRUE(session().statusText().isEmpty());
    EXPECT_EQ(server.argumentsOf(QStringLiteral("TAVPROB GET")), QStringList{QStringLiteral("7")});
}

// Feeds reply text straight to LoadGrid. Fields are parted by carets: in the B-1 record piece 6 is
// the narrative, piece 8 the status, piece 10 the record number and piece 11 the note.
TEST_F(ProblemLoad, ReplyEdgesFillWhatTheRecordsHold)
{
    create();
    // The text after the last CR LF is no record; short records leave empty cells.
    ctl->LoadGrid(QStringLiteral("B-1^^250.00^^^DIABETES^^A^^11^Left knee since fall, no NSAIDs\r\nB-2\r\nB-3^^^^^LOST"));
    EXPECT_EQ(column(colID), QStringList({"B-1", "B-2"}));
    EXPECT_EQ(grid().textMatrix(1, colNotes), QStringLiteral("Left knee since fall, no NSAIDs")) << "a note as typed";
    EXPECT_EQ(grid().textMatrix(2, colNarrative), QString());
    // B-2 has no status piece at all, and a missing status reads as Inactive rather than as an
    // empty cell.
    EXPECT_EQ(grid().textMatrix(2, colStatus), QStringLiteral("Inactive"));
    EXPECT_EQ(grid().textMatrix(1, colIen), QStringLiteral("11"));

    ctl->LoadGrid(QString()); // empty: header only, no box
    EXPECT_EQ(grid().rows(), 1);

    // A reply starting with -1 is an error: its second piece becomes the text of the box, and no
    // row is made from it.
    prompts.answer(zv::ui::IDOK, QStringLiteral("No such patient"), QStringLiteral("Error"));
    ctl->LoadGrid(QStringLiteral("-1^No such patient"));
    EXPECT_EQ(grid().rows(), 1);
}

// Stripes are counted over the rows that show. Rows 2 and 3 are inactive and hidden, so row 4 is
// the second visible row and takes the alternate colour, row 5 is the third and takes the plain
// one, and row 6 the alternate again.
TEST_F(ProblemLoad, VisibleRowsAlternateWhateverTheFilterHides)
{
    auto &list = server.problems(7);
    list.clear();
    const char *statuses[] = {"A", "I", "I", "A", "A", "A"};
    for (int i = 0; i < 6; ++i)
        list << problem(QString::number(200 + i), QStringLiteral("B-%1").arg(i + 1), QStringLiteral("P%1").arg(i + 1),
                        QString::fromLatin1(statuses[i]));
    create();
    // QComboBox emits activated for a user's choice but not for an index set in code, so the key
    // presses that follow go through the path a user takes and end on this same entry.
    ctl->cboProblems->setCurrentIndex(ActiveOnly);
    QTest::keyClick(ctl->cboProblems, Qt::Key_Up); // a choice in the list: "All Problems"
    QTest::keyClick(ctl->cboProblems, Qt::Key_Down); // and back to "Active Only"
    ASSERT_EQ(ctl->cboProblems->currentIndex(), int(ActiveOnly));
    EXPECT_EQ(visibleIds(), QStringList({"B-1", "B-4", "B-5", "B-6"}));
    const QColor back = grid().backColor();
    const QColor alternate = grid().backColorAlternate();
    // Without this check the colour comparisons below would pass even if there were no stripes.
    EXPECT_NE(back, alternate);
    EXPECT_EQ(grid().cellBackColor(1, 0), back);
    EXPECT_EQ(grid().cellBackColor(4, 0), alternate);
    EXPECT_EQ(grid().cellBackColor(5, 0), back);
    EXPECT_EQ(grid().cellBackColor(6, 0), alternate);
}

// Each pass builds the control anew under one palette and terminates it before the next, since the
// colours under test are those in force when it is made. Row 1 must have the palette's base colour
// and row 2 the stripe worked out from it.
TEST_F(ProblemLoad, TheStripesAreOfThePaletteTheControlIsMadeIn)
{
    for (const zv::testkit::NamedPalette &p : zv::testkit::testPalettes()) {
        SCOPED_TRACE(p.name);
        const zv::testkit::PaletteGuard palette(window, p.palette);
        create();
        QCoreApplication::processEvents();
        const QColor base = p.palette.color(QPalette::Base);
        EXPECT_EQ(grid().cellBackColor(1, 0), base);
        EXPECT_EQ(grid().cellBackColor(2, 0), zv::ui::stripeColour(p.palette));
        // The contrast is measured on the pixels really drawn, so a text colour that does not suit
        // the row's background shows up here even when the cell colours are right.
        const QImage shot = grid().viewport()->grab().toImage();
        for (int row = 1; row < grid().rows(); ++row) {
            SCOPED_TRACE(row);
            const zv::testkit::RowText text = zv::testkit::rowText(shot, grid(), row);
            EXPECT_GE(text.contrast, zv::ui::TextContrast);
            // Light rows in a dark window would read, but glare: the stripe stays near the base.
            EXPECT_LT(zv::ui::contrastRatio(grid().cellBackColor(row, 0), base), 1.5);
        }
        site.terminate();
    }
}

// B-4 has priority 1 and B-10 has 3, so they lead in that order. B-9 has none and goes last,
// although by ID it would stand between them.
TEST_F(ProblemLoad, StartUpSortByPriorityWhenAnyHasOne)
{
    auto &list = server.problems(7);
    list[0].priority = QStringLiteral("3");
    list[2].priority = QStringLiteral("1");
    create();
    EXPECT_EQ(column(colID), QStringList({"B-4", "B-10", "B-9"}));
}

// Each column keeps its own sort direction: a first click sorts ascending, and later clicks on
// that column turn it round, even after clicks elsewhere. The steps build on each other, so their
// order matters: the last one is ascending only because the second left priority descending.
TEST_F(ProblemLoad, HeadingClicksSortEachColumnItsOwnWay)
{
    auto &list = server.problems(7);
    list[0].priority = QStringLiteral("2"); // B-10
    list[1].priority = QStringLiteral("5"); // B-9
    list[0].modified = QStringLiteral("12/01/2026");
    list[1].modified = QStringLiteral("02/01/2025");
    list[2].modified = QStringLiteral("06/01/2026");
    create();
    ASSERT_EQ(column(colID), QStringList({"B-10", "B-9", "B-4"})); // by priority, B-4 has none

    struct Step
    {
        const char *name;
        int col;
        QStringList ids;
    } steps[] = {
        {"priority again ascending (the start-up sort was no click)", colPriority, {"B-10", "B-9", "B-4"}},
        {"priority descending", colPriority, {"B-4", "B-9", "B-10"}},
        {"ID ascending, its own first click", colID, {"B-4", "B-9", "B-10"}},
        {"ID descending", colID, {"B-10", "B-9", "B-4"}},
        {"Modified as dates", colModified, {"B-9", "B-4", "B-10"}},
        {"priority remembers descending: ascending now", colPriority, {"B-10", "B-9", "B-4"}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        clickHeading(grid(), step.col);
        EXPECT_EQ(column(colID), step.ids);
        // The stripes follow the new order.
        EXPECT_EQ(grid().cellBackColor(2, 0), grid().backColorAlternate());
    }
}

// The selection is kept by record number, not by row. Row 1 was selected as B-10 and now holds the
// new B-11, which must not be selected, while 103 is still B-4 in row 3.
TEST_F(ProblemLoad, RefreshKeepsTheUsersSortAndSelectedProblems)
{
    create();
    clickHeading(grid(), colID);
    clickHeading(grid(), colID); // ID descending
    select({QStringLiteral("101"), QStringLiteral("103")});
    auto &list = server.problems(7);
    list.removeIf([](const Problem &p) { return p.ien == QLatin1String("101"); });
    list << problem(QStringLiteral("104"), QStringLiteral("B-11"), QStringLiteral("GOUT"));
    session().fireServerEvent(QStringLiteral("TKC.7.PRB"));
    // The first call came from create(), so a count of 2 means that the event has caused one
    // reload.
    ASSERT_TRUE(waitFor([&] { return callCount(QStringLiteral("TAVPROB GET")) == 2; }));
    EXPECT_EQ(column(colID), QStringList({"B-11", "B-9", "B-4"}));
    EXPECT_EQ(grid().selectedRows(), QList<int>{3}); // 103; 101 is gone
    EXPECT_TRUE(ctl->cmd[1]->isEnabled());
}

// The patient's own event must match in full: TKC.7.PRB.X is refused although it starts the same.
// A name that begins with "refresh" in upper or lower case reloads whatever follows.
TEST_F(ProblemLoad, EventsRefreshByExactNameOrARefreshPrefix)
{
    create();
    struct Row
    {
        const char *event;
        bool refreshes;
    } rows[] = {
        {"TKC.7.PRB", true},   {"REFRESH", true},     {"refresh.all", true}, {"RefreshNow", true},
        {"TKC.8.PRB", false},  {"TKC.7.PRB.X", false}, {"", false},          {"PRB", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.event);
        // Calls add up over the loop, so each row compares with the count taken just before its
        // own event.
        const int before = callCount(QStringLiteral("TAVPROB GET"));
        ctl->EventCallback(QString::fromLatin1(row.event), QString());
        EXPECT_EQ(callCount(QStringLiteral("TAVPROB GET")) - before, row.refreshes ? 1 : 0);
    }
}

// A new load must abort the one still pending and ignore its reply if that arrives all the same.
// The handle tells them apart: it is nonzero while a load is pending and 0 once it is done.
TEST_F(ProblemLoad, ASecondAsynchronousLoadAbandonsTheFirst)
{
    session().setHoldAsyncReplies(true);
    session().setDeliverRepliesAfterAbort(true); // the host may still send the first reply
    create(false);
    control->SetRunAsync(true);
    window.show();
    site.show();
    const zv::RpcHandle first = ctl->pendingHandle();
    ASSERT_NE(first, 0);
    EXPECT_TRUE(session().statusText().isEmpty()); // cleared right after the request
    // B-4 is taken away between the two requests, so the rows at the end show which reply filled
    // the grid.
    server.problems(7).removeLast();
    host.patient()->fireCommitted();
    const zv::RpcHandle second = ctl->pendingHandle();
    EXPECT_NE(second, first);
    EXPECT_EQ(session().abortedHandles(), QList<zv::RpcHandle>{first});
    session().releaseAsyncReplies();
    ASSERT_TRUE(waitFor([&] { return ctl->pendingHandle() == 0; }));
    // The handle is already 0 here. One more round of events gives a late first reply its chance
    // to arrive before the rows are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(column(colID), QStringList({"B-9", "B-10"})); // the second reply only
    const auto asyncCalls = session().callsOf(QStringLiteral("TAVPROB GET"));
    ASSERT_EQ(asyncCalls.size(), 2);
    EXPECT_EQ(asyncCalls[0].method, QStringLiteral("RPCAsync"));
    EXPECT_TRUE(asyncCalls[0].flag);
}

// The failure is known only when the held reply is released, so the box is expected then and not
// at the show. Nothing was loaded before, which leaves the heading row alone.
TEST_F(ProblemLoad, AFailedAsynchronousLoadSaysSoInsteadOfShowingNoProblems)
{
    session().setHoldAsyncReplies(true);
    create(false);
    control->SetRunAsync(true);
    session().reply(QStringLiteral("TAVPROB GET"), 7, FakeReply::failure(QStringLiteral("link down")));
    window.show();
    site.show();
    ASSERT_NE(ctl->pendingHandle(), 0);
    prompts.answer(zv::ui::IDOK, QStringLiteral("Error in remote procedure call: TAVPROB GET\r\nlink down"),
                   QStringLiteral("System Error"));
    session().releaseAsyncReplies();
    ASSERT_TRUE(waitFor([&] { return ctl->pendingHandle() == 0; }));
    EXPECT_EQ(grid().rows(), 1);
}

// The stored text is read by its leading number, so "2abc" gives 2. Empty text, text without a
// number, a negative number and the too large 7 fall back to 0, all problems.
TEST_F(ProblemLoad, TheStoredDefaultFilterAppliesAtStartAndEveryPatientChange)
{
    struct Row
    {
        const char *stored;
        int index;
    } rows[] = {{"", 0}, {"3", 3}, {"2abc", 2}, {"7", 0}, {"-1", 0}, {"x", 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.stored);
        site.terminate();
        resetShared();
        server.setDefaultFilter(QString::fromLatin1(row.stored));
        // Set to null ahead of create(), so that a value under this name from the pass before
        // cannot decide the next one.
        session().SetProperty(QStringLiteral("XANParam_TAV_PL_DEFAULT_FILTER_1"), zv::com::Variant::null());
        create();
        EXPECT_EQ(ctl->cboProblems->currentIndex(), row.index);
        EXPECT_EQ(ctl->defaultFilter(), row.index);
    }
}

TEST_F(ProblemLoad, SetFilterAsDefaultTakesEffectAtTheNextPatientChange)
{
    create();
    ctl->cboProblems->setCurrentIndex(PersonalHistoryOnly);
    ctl->mnuSetFilter->trigger();
    EXPECT_EQ(server.defaultFilter(), QStringLiteral("3"));
    EXPECT_EQ(ctl->defaultFilter(), 3);
    // Moves the box off the new default, so that finding it back at 3 later can only come from the
    // patient change.
    ctl->cboProblems->setCurrentIndex(AllProblems);
    host.patient()->setDFN(8);
    host.patient()->fireCommitted();
    EXPECT_EQ(ctl->cboProblems->currentIndex(), int(PersonalHistoryOnly));
    EXPECT_EQ(ctl->eventName(), QStringLiteral("TKC.8.PRB"));
    // The event name holds the patient's number, so the registration for patient 7 has to go when
    // 8 comes in. REFRESH does not depend on the patient and stays.
    EXPECT_EQ(session().registeredEvents(), QStringList({"REFRESH", "TKC.8.PRB"}));
}

// A DFN of 0 stands for no patient. REFRESH is still registered, but there is no patient event, no
// read, and the first button is off.
TEST_F(ProblemLoad, NoPatientNoCallsAndNoEditing)
{
    host.patient()->setDFN(0);
    create();
    EXPECT_EQ(callCount(QStringLiteral("TAVPROB GET")), 0);
    EXPECT_EQ(session().registeredEvents(), QStringList({"REFRESH"}));
    EXPECT_FALSE(ctl->cmd[0]->isEnabled());
    EXPECT_EQ(grid().rows(), 1);
}

// Registration and loading wait for the first show, so a patient committed earlier must cause
// neither.
TEST_F(ProblemLoad, BeforeTheFirstShowPatientChangesDoNothing)
{
    create(false);
    host.patient()->fireCommitted();
    EXPECT_EQ(callCount(QStringLiteral("TAVPROB GET")), 0);
    EXPECT_TRUE(session().registeredEvents().isEmpty());
}

TEST_F(ProblemLoad, TerminateAbortsThePendingLoadAndEndsItsRegistrations)
{
    session().setHoldAsyncReplies(true);
    create(false);
    control->SetRunAsync(true);
    window.show();
    site.show();
    const zv::RpcHandle pending = ctl->pendingHandle();
    ASSERT_NE(pending, 0);
    site.terminate();
    EXPECT_EQ(session().abortedHandles(), QList<zv::RpcHandle>{pending});
    EXPECT_TRUE(session().registeredEvents().isEmpty());
    EXPECT_EQ(host.patient()->sinkCount(), 0);
    EXPECT_EQ(modShared::ObjectRefCount, 0);
    // The reply is released after the control has ended. Nothing is checked afterwards: the test
    // passes if handling the late events does no harm.
    session().releaseAsyncReplies();
    QCoreApplication::processEvents();
}

// The ICD name shows whole where the grid has room, and takes no more than the room left.
TEST_F(ProblemLoad, TheIcdNameShowsWholeWhereThereIsRoom)
{
    const QString name = QStringLiteral("493.90 - ASTHMA, UNSPECIFIED TYPE, WITHOUT MENTION OF STATUS ASTHMATICUS");
    for (Problem &p : server.problems(7))
        p.icdName = name;
    window.resize(1900, 300);
    create();
    ctl->resize(window.size());
    QCoreApplication::processEvents();
    // The column must be wider than the bare text, since a cell also needs its margins.
    const int needed = grid().fontMetrics().horizontalAdvance(name);
    EXPECT_GT(grid().columnWidth(colICDName), needed);
    // Adds up the visible columns only. A sum above the viewport's width would mean that the name
    // had pushed other columns out of view.
    int right = 0;
    for (int c = 0; c < grid().cols(); ++c)
        right += grid().isColumnHidden(c) ? 0 : grid().columnWidth(c);
    EXPECT_LE(right, grid().viewport()->width());
}

// A read that fails must leave the old rows, because an emptied grid would look like a patient
// without problems. This is tried first with a direct read, then with a background read whose
// connection drops while the reply is held.
TEST_F(ProblemLoad, AFailedReadOrOneTheConnectionGoesWithKeepsTheRowsShown)
{
    create();
    const QStringList shown{"B-4", "B-9", "B-10"};
    ASSERT_EQ(column(colID), shown);
    session().reply(QStringLiteral("TAVPROB GET"), 7, FakeReply::failure(QStringLiteral("TCP Read")));

    // The REFRESH reads at once: its failure has its box, and the rows stay.
    prompts.answer(zv::ui::IDOK, QStringLiteral("TCP Read"), QStringLiteral("System Error"));
    ctl->EventCallback(QStringLiteral("REFRESH"), QString());
    EXPECT_EQ(column(colID), shown) << "not emptied as if the patient had no problems";

    // Read in the background, the rows stay while the reply is awaited and once the connection
    // went with it.
    control->SetRunAsync(true);
    session().setHoldAsyncReplies(true);
    // The patient is still 7, so the commit reloads the same list and the rows shown remain right
    // while it waits.
    host.patient()->fireCommitted();
    ASSERT_NE(ctl->pendingHandle(), 0);
    EXPECT_EQ(column(colID), shown);
    session().setConnectionState(0);
    prompts.answer(zv::ui::IDOK, QStringLiteral("connection to it is gone"), QStringLiteral("Not Connected"));
    session().releaseAsyncReplies();
    ASSERT_TRUE(waitFor([&] { return ctl->pendingHandle() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(column(colID), shown);
    // Set back so that the fixture's tear-down does not run with the state at 0.
    session().setConnectionState(1);
}
