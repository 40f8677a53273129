/*
 * Drives the manager's monitor page through its own widgets, against virtual workstations that log
 * each request they receive. SetUp() registers sessions 1501 and 1502, then a test calls
 * openMonitor(), which sets the frame and uid that the other helpers rely on, and attach() to pick
 * a session. Requests are in the log as soon as the triggering click or key returns, whereas
 * pages, rows and trace entries come back later as server events. That is why tests compare
 * requestLog() at once but wait with waitForEvent() before they look at data. Most checks pair
 * what the widgets show with what was sent and who owns the session.
 */
#include "LostReplyFixture.h"
#include "SessionFixture.h"

#include "common/session/zvPrinter.h"

#include "manager/TfrMonitor.h"
#include "manager/TfrTraceLog.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/FakeClock.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

namespace zvManager::test {
namespace {

using zv::testkit::MonitorRequest;
using zv::ui::IDNO;
using zv::ui::IDOK;
using zv::ui::IDYES;

// Shown in the first cell when a refresh is refused. In a two-column table rowsOf() gives it with
// one trailing bar.
const QString kDenied = QStringLiteral("Data request denied - monitoring session was terminated.");

// Two workstations with different pages, so that a change of session shows in the tab captions.
// Session 1501 offers two data pages and a trace, 1502 a single page.
class MonitorTest : public SessionTest
{
protected:
    // The workstations are added before any test starts the main form, so the first reading of the
    // session list already finds them.
    void SetUp() override
    {
        SessionTest::SetUp();
        zv::testkit::VirtualWorkstation first = workstation(1501, QStringLiteral("NURSE,ONE"));
        // A page definition is split at carets into caption, request verb, hint and column names.
        // The first one gives a tab "Environment", requests with the verb ENV, the hint
        // "Environment variables" for tooltip and print title, and the columns Name and Value.
        first.pages = {QStringLiteral("Environment^ENV^Environment variables^Name^Value"),
                       QStringLiteral("Users^USERS^Signed-on users^User^Division^Role")};
        // The second row has more fields than the page has columns. The last column takes the
        // rest, so "MODE^a^b^c" is shown as "MODE" and "a^b^c".
        first.rows[QStringLiteral("ENV")] = {QStringLiteral("PATH^/usr/bin"), QStringLiteral("MODE^a^b^c")};
        first.rows[QStringLiteral("USERS")] = {QStringLiteral("NURSE,ONE^North^Nurse")};
        // These two entries arrive once the trace is started, which is why the trace tests wait
        // for an entry count of 2.
        first.traces = {QStringLiteral("RPC: XANQ GET PATIENT\r\nParams: 42\r\n____Result\r\nok"),
                        QStringLiteral("EVENT: PATIENT CHANGED")};
        sessions.addWorkstation(first);
        zv::testkit::VirtualWorkstation second = workstation(1502, QStringLiteral("DOCTOR,TWO"));
        second.pages = {QStringLiteral("Locks^LOCKS^Locks held^Lock")};
        second.rows[QStringLiteral("LOCKS")] = {QStringLiteral("^PATIENT(42)")};
        sessions.addWorkstation(second);
    }

    // Has to run before the other helpers, since they dereference frame. A test that loops may
    // call it again, and it then looks up the frame of the main form in use at that time.
    void openMonitor()
    {
        startOn(QStringLiteral("Monitor"));
        frame = main->findChild<TfrMonitor *>();
        ASSERT_TRUE(frame);
        ASSERT_EQ(main->currentFrame(), static_cast<IManagerFrame *>(frame));
        ASSERT_TRUE(frame->sessionsLoaded());
        // A copy taken at this sign-on. After a reconnect ownSession() returns another number
        // while uid keeps the old one, so requestLog() fits only requests sent under this sign-on.
        uid = ownSession();
    }

    // Clicks the session's row and waits until the page control shows its pages.
    void attach(int session)
    {
        // Making the row current is enough to attach: the session counts as monitored when the
        // call returns, but its pages come with a later reply, hence the wait at the end.
        QTreeWidgetItem *row = rowOf(frame->lvSessions, session);
        ASSERT_TRUE(row);
        frame->lvSessions->setCurrentItem(row);
        ASSERT_EQ(frame->monitoredSession(), session);
        ASSERT_TRUE(waitForEvent([&] { return !frame->pgMonitor->isHidden(); }));
    }

    // Clicks the tab, as a user opens it (also the one shown already).
    void openTab(int index)
    {
        // A real click is needed because setCurrentIndex() with the index already current signals
        // no change, while the frame must also react to a click on the tab being shown.
        QTabBar *bar = frame->pgMonitor->tabBar();
        ASSERT_GE(index, 0);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        ASSERT_EQ(frame->pgMonitor->currentIndex(), index);
    }

    // Opens the tab and waits for its data.
    void openAndFill(int index)
    {
        // Meant for a tab not filled yet. One that already carries imgData meets the condition
        // without a new reply.
        openTab(index);
        ASSERT_TRUE(waitForEvent([&] { return frame->tabImage(index) == TfrMonitor::imgData; }));
    }

    // Compares the text as the tab bar holds it, so an ampersand must be given doubled. Returns -1
    // if no tab matches; an index found here holds until the session's pages are replaced.
    int tabOfCaption(const QString &caption) const
    {
        for (int i = 0; i < frame->pgMonitor->count(); ++i) {
            if (frame->pgMonitor->tabText(i) == caption)
                return i;
        }
        return -1;
    }

    // Captions in the order shown, with the trace tab among them.
    QStringList monitorTabs() const
    {
        QStringList captions;
        for (int i = 0; i < frame->pgMonitor->count(); ++i)
            captions << frame->pgMonitor->tabText(i);
        return captions;
    }

    // Joins all columns of a row with bars, so empty cells stay visible: one text in a
    // three-column table ends in two bars.
    static QStringList rowsOf(QTreeWidget *table)
    {
        QStringList rows;
        for (int i = 0; i < table->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int k = 0; k < table->columnCount(); ++k)
                cells << table->topLevelItem(i)->text(k);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    // "VERB data @workstation" for each request the workstations received.
    QStringList requestLog() const
    {
        // Each entry is also checked to come from this manager's session, so a test that compares
        // the log proves the sender too. Trace requests carry "1" to start and "0" to stop.
        QStringList log;
        for (const MonitorRequest &r : sessions.monitorRequests()) {
            EXPECT_EQ(r.manager, uid);
            log << QStringLiteral("%1 \"%2\" @%3").arg(r.verb, r.data).arg(r.workstation);
        }
        return log;
    }

    // Belongs to the main form, where it is looked up as a child; it must not be used after that
    // form is gone.
    TfrMonitor *frame = nullptr;
    QString uid; // the utility's session
};

// Starts from the command line instead of openMonitor(), so the test finds the frame itself and
// uid stays empty.
TEST_F(MonitorTest, IsTheLastPageAndTheTabArgumentOpensIt)
{
    start(hostArguments() << QStringLiteral("-tab=5"));
    ASSERT_TRUE(signedOn());
    frame = main->findChild<TfrMonitor *>();
    ASSERT_TRUE(frame);
    EXPECT_EQ(main->currentFrame(), static_cast<IManagerFrame *>(frame));
    EXPECT_EQ(main->pgMain->tabText(main->pgMain->count() - 1), QStringLiteral("Monitor"));
    EXPECT_EQ(main->pgMain->currentIndex(), main->pgMain->count() - 1);
    // The help topic and the hidden New, Import and Export items show that the main form has
    // adapted to the page, beyond merely bringing its tab to the front.
    EXPECT_EQ(main->property("helpContext").toInt(), 1541);
    EXPECT_FALSE(main->mnuFileNew->isVisible());
    EXPECT_FALSE(main->mnuFileImport->isVisible());
    EXPECT_FALSE(main->mnuFileExport->isVisible());
}

// Follows the list through three states: as first read, after a workstation joins, and after the
// monitored one leaves. The last two changes arrive as events, with no refresh by the test.
TEST_F(MonitorTest, ListsTheListeningWorkstationsAndFollowsTheirSubscriptions)
{
    // The subscribe and unsubscribe events of the request event tell the frame when a workstation
    // starts or stops listening; the response event brings the answers.
    openMonitor();
    for (const char *event : {"SUBSCRIBE.ZVMANAGER.REQUEST", "UNSUBSCRIBE.ZVMANAGER.REQUEST", "ZVMANAGER.RESPONSE"})
        EXPECT_TRUE(server.subscriptions(uid).contains(QString::fromLatin1(event))) << event;
    // The utility's own session does not listen for requests, so it is not listed.
    EXPECT_EQ(sessionsListed(frame->lvSessions), (QStringList{QStringLiteral("1501"), QStringLiteral("1502")}));
    EXPECT_EQ(frame->gboxSessions->title(), QStringLiteral(" Monitored Sessions (2): "));
    QTreeWidgetItem *row = rowOf(frame->lvSessions, 1501);
    EXPECT_EQ(row->text(0), QStringLiteral("NURSE,ONE"));
    EXPECT_EQ(row->text(1), QStringLiteral("WS-1501"));
    EXPECT_EQ(row->text(2), QStringLiteral("1501"));
    EXPECT_EQ(row->text(3), QStringLiteral("8501"));
    EXPECT_FALSE(row->text(4).isEmpty());
    EXPECT_TRUE(frame->pgMonitor->isHidden());
    EXPECT_FALSE(frame->btnRefresh->isEnabled());

    // Added after the list was read, so the new row and the count going from 2 to 3 must come from
    // the subscription event.
    sessions.addWorkstation(workstation(1503, QStringLiteral("CLERK,THREE")));
    ASSERT_TRUE(waitForEvent([&] { return rowOf(frame->lvSessions, 1503) != nullptr; }));
    EXPECT_EQ(frame->gboxSessions->title(), QStringLiteral(" Monitored Sessions (3): "));

    // A session that stops listening loses its row, but stays monitored until it answers
    // a detach or another row is chosen.
    attach(1502);
    // Selection and monitoring part here: the row and the selection go and Refresh is disabled,
    // yet monitoredSession() still gives 1502.
    sessions.removeWorkstation(1502);
    ASSERT_TRUE(waitForEvent([&] { return rowOf(frame->lvSessions, 1502) == nullptr; }));
    EXPECT_EQ(frame->monitoredSession(), 1502);
    EXPECT_TRUE(frame->lvSessions->selectedItems().isEmpty());
    EXPECT_FALSE(frame->btnRefresh->isEnabled());
}

// Covers the three ways a data page gets asked for: a click on its tab, a change of the current
// tab, and Refresh All.
TEST_F(MonitorTest, AttachingShowsTheSessionsPagesInCaptionOrderAndFillsThoseOpened)
{
    openMonitor();
    attach(1501);
    EXPECT_EQ(requestLog().first(), QStringLiteral("ATTACH \"\" @1501"));
    // Two definitions but three tabs, because the trace tab belongs to the frame and not to the
    // session. It is sorted in by caption, between "Environment" and "Users".
    EXPECT_EQ(frame->pageDefinitions().size(), 2);
    EXPECT_EQ(monitorTabs(), (QStringList{QStringLiteral("Environment"), QStringLiteral("Trace Log"), QStringLiteral("Users")}));
    EXPECT_EQ(frame->pgMonitor->tabToolTip(tabOfCaption(QStringLiteral("Users"))),
              QStringLiteral("<p style='white-space:pre'>Signed-on users for remote session.</p>"));

    // A data page is asked for when the user opens it.
    const int env = tabOfCaption(QStringLiteral("Environment"));
    QTreeWidget *table = frame->pageTable(env);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->columnCount(), 2);
    EXPECT_EQ(table->headerItem()->text(0), QStringLiteral("Name"));
    EXPECT_EQ(frame->tabImage(env), TfrMonitor::imgIdle);
    openAndFill(env);
    EXPECT_EQ(rowsOf(table), (QStringList{QStringLiteral("PATH|/usr/bin"), QStringLiteral("MODE|a^b^c")}));
    EXPECT_FALSE(frame->pnlButtons->isHidden());
    EXPECT_TRUE(frame->btnPrint->isEnabled());
    EXPECT_TRUE(frame->btnRefresh->isEnabled());
    EXPECT_TRUE(frame->btnRefreshAll->isEnabled());
    // Another tab is asked for when it is first shown.
    const int users = tabOfCaption(QStringLiteral("Users"));
    EXPECT_EQ(frame->tabImage(users), TfrMonitor::imgIdle);
    frame->pgMonitor->setCurrentIndex(users);
    // No event is handled between the tab change and these checks, so the placeholder row and the
    // waiting image are seen before the reply replaces them.
    EXPECT_EQ(rowsOf(frame->pageTable(users)), QStringList{QStringLiteral("Data requested.  Please wait...||")});
    EXPECT_EQ(frame->tabImage(users), TfrMonitor::imgWaiting);
    ASSERT_TRUE(waitForEvent([&] { return frame->tabImage(users) == TfrMonitor::imgData; }));
    EXPECT_EQ(rowsOf(frame->pageTable(users)), QStringList{QStringLiteral("NURSE,ONE|North|Nurse")});
    EXPECT_EQ(requestLog(), (QStringList{QStringLiteral("ATTACH \"\" @1501"), QStringLiteral("ENV \"\" @1501"),
                                         QStringLiteral("USERS \"\" @1501")}));

    // Refresh All asks for every data tab in tab order.
    sessions.clearLog();
    // The trace tab lies between the two data tabs, but Refresh All sends nothing for it.
    frame->btnRefreshAll->click();
    EXPECT_EQ(requestLog(), (QStringList{QStringLiteral("ENV \"\" @1501"), QStringLiteral("USERS \"\" @1501")}));
}

// Whichever tab a session's pages put first, attaching asks for nothing more: neither a
// page's data nor the trace. The trace tab is shown, suspended, and opening a tab (the shown
// one too) asks for what it holds.
TEST_F(MonitorTest, AttachingAsksForNothingUntilATabIsOpened)
{
    // "Users" sorts after "Trace Log" and "Environment" before it, so the two sessions put the
    // trace tab in different places: index 1 for session 1501, index 0 for 1510.
    zv::testkit::VirtualWorkstation late = workstation(1510, QStringLiteral("LATE,PAGES"));
    late.pages = {QStringLiteral("Users^USERS^Signed-on users^User")};
    late.traces = {QStringLiteral("RPC: FIRST")};
    sessions.addWorkstation(late);
    const struct
    {
        const char *name;
        int session;
        const char *page;
        const char *asked;
    } rows[] = {{"a data page before the trace", 1501, "Environment", "ENV \"\" @1501"},
                {"a data page after the trace", 1510, "Users", "USERS \"\" @1510"}};
    openMonitor();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // On the second round this also leaves session 1501, which logs a detach and a trace stop
        // ahead of the attach. For that reason the check below looks at the last entry instead of
        // the whole log.
        attach(row.session);
        // Looked up by its widget, as the index differs between the two sessions.
        const int trace = frame->pgMonitor->indexOf(frame->tbTraceLog);
        ASSERT_EQ(frame->pgMonitor->currentIndex(), trace);
        EXPECT_TRUE(frame->pnlButtons->isHidden());
        EXPECT_TRUE(frame->frTraceLog->isSuspended());
        EXPECT_FALSE(frame->frTraceLog->isStarted());
        const int page = tabOfCaption(QString::fromLatin1(row.page));
        EXPECT_EQ(frame->tabImage(page), TfrMonitor::imgIdle);
        // Requests are calls the frame waits for: what it sent is in the log already.
        EXPECT_EQ(requestLog().last(), QStringLiteral("ATTACH \"\" @%1").arg(row.session));
        // Emptied before each click, so that the comparison with a one-entry list proves the click
        // sent exactly one request.
        sessions.clearLog();
        openTab(trace);
        EXPECT_EQ(requestLog(), QStringList{QStringLiteral("TRACE \"1\" @%1").arg(row.session)});
        sessions.clearLog();
        openTab(page);
        EXPECT_EQ(requestLog(), QStringList{QString::fromLatin1(row.asked)});
        EXPECT_FALSE(frame->pnlButtons->isHidden());
        // Waiting and filled are both accepted, since the test does not wait for the reply.
        EXPECT_NE(frame->tabImage(page), TfrMonitor::imgIdle);
        sessions.clearLog();
    }
}

// The order matters because both stop requests concern the old session and must go out before the
// new one is claimed. The trace stop is sent even though no trace was started here.
TEST_F(MonitorTest, ChoosingAnotherSessionDetachesStopsTheTraceAndAttachesInThatOrder)
{
    openMonitor();
    attach(1501);
    sessions.clearLog();
    // The session already monitored: nothing is sent.
    frame->SelectSession(1501);
    EXPECT_TRUE(sessions.monitorRequests().empty());

    frame->lvSessions->setCurrentItem(rowOf(frame->lvSessions, 1502));
    EXPECT_EQ(requestLog(), (QStringList{QStringLiteral("DETACH \"\" @1501"), QStringLiteral("TRACE \"0\" @1501"),
                                         QStringLiteral("ATTACH \"\" @1502")}));
    // The old session's pages are gone at once. The trace tab remains, and the page control stays
    // hidden until the pages of 1502 arrive.
    EXPECT_TRUE(frame->pgMonitor->isHidden());
    EXPECT_EQ(monitorTabs(), QStringList{QStringLiteral("Trace Log")});
    ASSERT_TRUE(waitForEvent([&] { return !frame->pgMonitor->isHidden(); }));
    EXPECT_EQ(monitorTabs(), (QStringList{QStringLiteral("Locks"), QStringLiteral("Trace Log")}));
    EXPECT_TRUE(sessions.owner(1501).isEmpty());
    EXPECT_EQ(sessions.owner(1502), ownSession());

    // Esc counts as choosing no session.
    sessions.clearLog();
    // The same two stop requests as for a change of session, but no attach follows.
    QTest::keyClick(frame->lvSessions, Qt::Key_Escape);
    EXPECT_EQ(frame->monitoredSession(), 0);
    EXPECT_EQ(requestLog(), (QStringList{QStringLiteral("DETACH \"\" @1502"), QStringLiteral("TRACE \"0\" @1502")}));
}

// The first attach carries empty data and is answered with the current holder. After a yes the
// frame attaches again with "1", which takes the session over; after a no it sends nothing more.
TEST_F(MonitorTest, ASessionHeldByAnotherManagerIsTakenOverOnlyWhenConfirmed)
{
    // The confirmed row leaves owner empty, because the new owner is a session number not known
    // until the round has signed on; it is compared with ownSession() instead.
    const struct
    {
        const char *name;
        int answer;
        int monitored;
        QString owner;
    } rows[] = {{"declined", IDNO, 0, QStringLiteral("999")}, {"confirmed", IDYES, 1501, QString()}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        sessions.setOwner(1501, QStringLiteral("999"));
        sessions.clearLog();
        // Queued before the row is chosen, because the question appears while the test waits. The
        // wait below ends when the answer has been used.
        prompts.answer(row.answer, QStringLiteral("The remote session is already being monitored by another manager (#999)."),
                       QStringLiteral("Confirm"));
        openMonitor();
        frame->lvSessions->setCurrentItem(rowOf(frame->lvSessions, 1501));
        ASSERT_TRUE(waitForEvent([&] { return prompts.unused().isEmpty(); }));
        EXPECT_EQ(frame->monitoredSession(), row.monitored);
        // The row stays selected either way.
        EXPECT_EQ(frame->lvSessions->currentItem(), rowOf(frame->lvSessions, 1501));
        if (row.answer == IDYES) {
            ASSERT_TRUE(waitForEvent([&] { return !frame->pgMonitor->isHidden(); }));
            EXPECT_EQ(sessions.owner(1501), ownSession());
            // Just the first two requests are compared: the plain attach, then the one that takes
            // over.
            EXPECT_EQ(requestLog().mid(0, 2), (QStringList{QStringLiteral("ATTACH \"\" @1501"), QStringLiteral("ATTACH \"1\" @1501")}));
        } else {
            EXPECT_TRUE(frame->pgMonitor->isHidden());
            EXPECT_EQ(sessions.owner(1501), row.owner);
            EXPECT_EQ(requestLog(), QStringList{QStringLiteral("ATTACH \"\" @1501")});
        }
    }
    // The queued answers match the opening of the question; this checks its end, trailing space
    // included.
    EXPECT_TRUE(prompts.messages().first().endsWith(QStringLiteral("Do you wish to take control? ")));
}

// Sends one session whose pages, columns and rows all exceed the frame's limits and whose texts
// contain markup. What lies beyond a limit is dropped and the rest is shown literally.
TEST_F(MonitorTest, RemotePagesAreShownAsPlainTextWithBoundedPagesColumnsAndRows)
{
    zv::testkit::VirtualWorkstation odd = workstation(1509, QStringLiteral("ODD,ONE"));
    // The number of names has to be above kMaxColumns, or the column check would not show a cut.
    QStringList many;
    for (int i = 0; i < 500; ++i)
        many << QStringLiteral("C%1").arg(i);
    odd.pages = {QStringLiteral("R&D <b>x</b>^RD^<i>hint</i> & more^One^Two"),
                 QStringLiteral("Wide^WIDE^Wide page^") + many.join(QLatin1Char('^')),
                 QStringLiteral("Bare^BARE^No columns"), QStringLiteral("Long^LONG^Long page^Row")};
    // Together with the four pages above this makes kMaxPages + 4 definitions, so the last four
    // must be left out.
    for (int i = 0; i < TfrMonitor::kMaxPages; ++i)
        odd.pages << QStringLiteral("Z%1^Z%1^Extra page^Value").arg(i, 3, 10, QLatin1Char('0'));
    odd.rows[QStringLiteral("RD")] = {QStringLiteral("<b>a</b>^b^c"), QStringLiteral("<script>x</script>")};
    for (int i = 0; i < TfrMonitor::kMaxRows + 50; ++i)
        odd.rows[QStringLiteral("LONG")] << QString::number(i);
    sessions.addWorkstation(odd);
    openMonitor();
    attach(1509);

    // The pages beyond the cap are left out, in the order the session sent them.
    EXPECT_EQ(frame->pageDefinitions().size(), TfrMonitor::kMaxPages);
    // One more than the cap, for the trace tab, which does not count towards it.
    EXPECT_EQ(frame->pgMonitor->count(), TfrMonitor::kMaxPages + 1);
    // Four named pages plus Z000 to Z059 make 64 accepted pages, so Z060 is the first one dropped.
    EXPECT_GE(tabOfCaption(QStringLiteral("Z059")), 0);
    EXPECT_LT(tabOfCaption(QStringLiteral("Z060")), 0);
    // Qt reads a single ampersand in a tab caption as a shortcut mark, so it is doubled to be
    // displayed. The tooltip is rich text and needs HTML escaping instead.
    const int rd = tabOfCaption(QStringLiteral("R&&D <b>x</b>"));
    ASSERT_GE(rd, 0);
    EXPECT_EQ(frame->pgMonitor->tabToolTip(rd),
              QStringLiteral("<p style='white-space:pre'>&lt;i&gt;hint&lt;/i&gt; &amp; more for remote session.</p>"));
    EXPECT_EQ(frame->pageTable(tabOfCaption(QStringLiteral("Wide")))->columnCount(), TfrMonitor::kMaxColumns);
    EXPECT_EQ(frame->pageTable(tabOfCaption(QStringLiteral("Bare")))->columnCount(), 0);

    frame->pgMonitor->setCurrentIndex(rd);
    ASSERT_TRUE(waitForEvent([&] { return frame->tabImage(rd) == TfrMonitor::imgData; }));
    // With two columns, "b^c" stays together in the last one, and the row with a single field
    // leaves its second cell empty.
    EXPECT_EQ(rowsOf(frame->pageTable(rd)), (QStringList{QStringLiteral("<b>a</b>|b^c"), QStringLiteral("<script>x</script>|")}));

    const int longPage = tabOfCaption(QStringLiteral("Long"));
    frame->pgMonitor->setCurrentIndex(longPage);
    ASSERT_TRUE(waitForEvent([&] { return frame->tabImage(longPage) == TfrMonitor::imgData; }));
    QTreeWidget *table = frame->pageTable(longPage);
    // The first kMaxRows rows are kept. They are numbered from 0, so the last one shown reads
    // kMaxRows - 1.
    ASSERT_EQ(table->topLevelItemCount(), TfrMonitor::kMaxRows);
    EXPECT_EQ(table->topLevelItem(TfrMonitor::kMaxRows - 1)->text(0), QString::number(TfrMonitor::kMaxRows - 1));
}

TEST_F(MonitorTest, TheTraceTabStartsTheRemoteTraceAndShowsItsStream)
{
    openMonitor();
    attach(1501);
    TfrTraceLog *log = frame->frTraceLog;
    EXPECT_TRUE(log->isSuspended());
    sessions.clearLog();
    openTab(frame->pgMonitor->indexOf(frame->tbTraceLog));
    EXPECT_TRUE(frame->pnlButtons->isHidden());
    EXPECT_TRUE(log->isStarted());
    EXPECT_FALSE(log->isSuspended());
    EXPECT_EQ(requestLog(), QStringList{QStringLiteral("TRACE \"1\" @1501")});
    EXPECT_TRUE(sessions.isTracing(1501));

    // The two entries prepared in SetUp(); the one sent next by hand makes three.
    ASSERT_TRUE(waitForEvent([&] { return log->EntryCount() == 2; }));
    EXPECT_EQ(frame->tabImage(frame->pgMonitor->indexOf(frame->tbTraceLog)), TfrMonitor::imgData);
    ASSERT_TRUE(sessions.sendTrace(1501, QStringLiteral("RPC: XANQ SAVE NOTE\r\n<b>not markup</b>")));
    ASSERT_TRUE(waitForEvent([&] { return log->EntryCount() == 3; }));
    // The text is read after refresh() and Last(), so that edtTrace holds the newest entry.
    log->refresh();
    log->Last();
    // Had the tags been taken as HTML, the plain text would have lost them.
    EXPECT_TRUE(log->edtTrace->toPlainText().endsWith(QStringLiteral("<b>not markup</b>")));

    // Suspending tells the session to stop.
    sessions.clearLog();
    log->btnSuspend->click();
    EXPECT_EQ(requestLog(), QStringList{QStringLiteral("TRACE \"0\" @1501")});
    EXPECT_FALSE(sessions.isTracing(1501));
    // sendTrace() succeeded while the trace ran and returns false now, so the workstation itself
    // has stopped.
    EXPECT_FALSE(sessions.sendTrace(1501, QStringLiteral("RPC: LATE")));
}

// The page is filled first, so the test can show that a refused refresh replaces the old data
// instead of leaving it on display.
TEST_F(MonitorTest, AfterTheSessionDetachedARefreshIsDeniedAndSendsNothing)
{
    openMonitor();
    attach(1501);
    const int env = tabOfCaption(QStringLiteral("Environment"));
    openAndFill(env);

    // The session says it was detached (another manager took it over).
    server.postEvent(QStringLiteral("ZVMANAGER.RESPONSE.DETACH.1501"), QString(), QStringList{ownSession()});
    ASSERT_TRUE(waitForEvent([&] { return frame->monitoredSession() == 0; }));
    EXPECT_TRUE(frame->lvSessions->selectedItems().isEmpty());
    EXPECT_FALSE(frame->btnRefresh->isEnabled());
    EXPECT_FALSE(frame->btnRefreshAll->isEnabled());

    sessions.clearLog();
    // A second log, kept by the server for all calls: the loop at the end searches it for a
    // broadcast, the call that carries requests to workstations.
    server.clearLog();
    frame->RefreshCurrent();
    EXPECT_EQ(rowsOf(frame->pageTable(env)), QStringList{kDenied + QLatin1Char('|')});
    // The tab goes back to the waiting image because the denial row is not data, and Print is
    // disabled with it.
    EXPECT_EQ(frame->tabImage(env), TfrMonitor::imgWaiting);
    EXPECT_FALSE(frame->btnPrint->isEnabled());
    for (const auto &logged : server.requests())
        EXPECT_NE(logged.request.rpcName(), QStringLiteral("XANNBEVT BCAST"));
}

// Events are handed straight to ServerEvent(), so their effect can be checked without waiting. An
// event name ends in the page's verb and the session number, and both must fit the monitored
// session.
TEST_F(MonitorTest, RepliesForOtherSessionsAndUnknownPagesAreIgnored)
{
    openMonitor();
    attach(1501);
    const int env = tabOfCaption(QStringLiteral("Environment"));
    openAndFill(env);
    const QStringList before = rowsOf(frame->pageTable(env));
    // In turn: a known page of another session, an unknown page of this one, a detach whose
    // session is not a number, and a name with the wrong beginning.
    frame->ServerEvent(QStringLiteral("ZVMANAGER.RESPONSE.ENV.1502"), QStringLiteral("X^Y"));
    frame->ServerEvent(QStringLiteral("ZVMANAGER.RESPONSE.NOSUCH.1501"), QStringLiteral("X^Y"));
    frame->ServerEvent(QStringLiteral("ZVMANAGER.RESPONSE.DETACH.abc"), QString());
    frame->ServerEvent(QStringLiteral("OTHER.ZVMANAGER.ENV.1501"), QStringLiteral("X^Y"));
    EXPECT_EQ(rowsOf(frame->pageTable(env)), before);
    EXPECT_EQ(frame->monitoredSession(), 1501);
    // The event kind is read without regard to case.
    frame->ServerEvent(QStringLiteral("zvmanager.response.ENV.1501"), QStringLiteral("X^Y"));
    // The reply replaces the page's rows and does not add to them: two rows before, one now.
    EXPECT_EQ(rowsOf(frame->pageTable(env)), QStringList{QStringLiteral("X|Y")});
}

TEST_F(MonitorTest, PrintsTheShownPageAndTheTraceEntryTitledWithTheSession)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QPdfWriter writer(folder.filePath(QStringLiteral("out.pdf")));
    // Printing goes into a PDF in the temporary folder, so the test needs no printer.
    zv::zvPrinter::setCurrentPrinter(&writer);
    openMonitor();
    attach(1501);
    const int env = tabOfCaption(QStringLiteral("Environment"));
    openAndFill(env);
    prompts.onPrint(zv::ui::PrintRange::All);
    frame->btnPrint->click();

    openTab(frame->pgMonitor->indexOf(frame->tbTraceLog));
    TfrTraceLog *log = frame->frTraceLog;
    ASSERT_TRUE(waitForEvent([&] { return log->EntryCount() == 2; }));
    log->refresh();
    ASSERT_TRUE(log->btnPrint->isEnabled());
    // The title is recorded when the print dialog is shown, so cancelling is enough to check it.
    prompts.onPrint(zv::ui::PrintRange::Cancelled);
    log->btnPrint->click();
    // The current printer is shared state and the writer a local of this test, so the pointer is
    // taken back before the writer is destroyed.
    zv::zvPrinter::setCurrentPrinter(nullptr);

    QStringList titles;
    for (const auto &shown : prompts.shown()) {
        if (shown.kind == QLatin1String("print"))
            titles << shown.caption;
    }
    // The page title is built from the hint, "Environment variables", and not from the tab caption
    // "Environment".
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Environment variables for session #1501"),
                                   QStringLiteral("Trace log for session #1501")}));
}

TEST_F(MonitorTest, ALostConnectionLeavesNothingMonitoredAndTheListIsReadAgain)
{
    const zv::testkit::FakeClock clock; // the broker's pauses between empty reads pass at once
    server.setPollInterval(1);
    openMonitor();
    attach(1501);
    // Kept to recognise the new sign-on, which gets another session number.
    const QString before = ownSession();
    // The answers and the sign-on are prepared before the connections are closed, because the
    // dialogs appear during the wait.
    prompts.answer(IDNO, QStringLiteral("Do you wish to reconnect"));
    prompts.answer(IDOK);
    expectSignonDialog();
    server.closeAllConnections();
    // signedOn() alone may still be true before the loss is noticed. A changed session number
    // proves a new sign-on, and sessionsLoaded() that its list has been read.
    ASSERT_TRUE(waitForEvent([&] { return signedOn() && ownSession() != before && frame->sessionsLoaded(); }, 15000));
    EXPECT_EQ(frame->monitoredSession(), 0);
    EXPECT_TRUE(frame->pgMonitor->isHidden());
    EXPECT_EQ(monitorTabs(), QStringList{QStringLiteral("Trace Log")});
    EXPECT_EQ(sessionsListed(frame->lvSessions), (QStringList{QStringLiteral("1501"), QStringLiteral("1502")}));
    EXPECT_TRUE(frame->lvSessions->selectedItems().isEmpty());
}

// A request to a session whose reply is lost is told in plain words, as one that may have
// gone, and is not sent again; with the connection given up, the main form's one box says it.
TEST_F(MonitorTest, ARequestWhoseReplyIsLostIsToldInPlainWordsAndNotSentAgain)
{
    const QString told = QStringLiteral("The server did not answer, and it cannot be told whether the request to monitor "
                                        "session #1501 went out; it may well have. It was not sent again.");
    // Both rounds lose the same reply. Reconnecting gives the request a box of its own; otherwise
    // its text is included in the main form's message.
    for (const bool reconnect : {true, false}) {
        SCOPED_TRACE(reconnect ? "reconnected" : "not reconnected");
        const zv::testkit::FakeClock clock;
        server.setPollInterval(1);
        // Opened before the fault is set, so start-up calls cannot trigger it. The server log is
        // cleared as well, so the later count covers this attach alone.
        openMonitor();
        prompts.clearShown();
        server.clearLog();
        server.injectFault({'R', QStringLiteral("XANNBEVT BCAST")}, zv::testkit::Fault::dropping(Drop::CloseAfterRead));
        prompts.answer(reconnect ? IDYES : IDNO, QStringLiteral("Do you wish to reconnect"));
        if (reconnect)
            prompts.answer(IDOK, told, kLostTitle);
        else
            prompts.answer(IDOK, QStringLiteral("you chose not to reconnect"));
        expectSignonDialog();
        // Taken before the row is chosen, so that a higher count shows a new sign-on; signedOn()
        // could still be true from the old one.
        const int auths = signon.authCount();
        frame->lvSessions->setCurrentItem(rowOf(frame->lvSessions, 1501));
        ASSERT_TRUE(waitForEvent([&] { return signon.authCount() > auths && signedOn(); }, 15000));
        // Counted after the new sign-on, when a repeated request would show as a second call.
        EXPECT_EQ(callCount(server, QStringLiteral("XANNBEVT BCAST")), 1);
        const QString last = prompts.messages().last();
        if (reconnect) {
            EXPECT_EQ(last, told);
        } else {
            EXPECT_TRUE(last.contains(QLatin1String("had reached the server"))) << qPrintable(last);
            EXPECT_TRUE(last.contains(QStringLiteral("The request:  ") + told)) << qPrintable(last);
        }
        for (const QString &message : prompts.messages())
            EXPECT_FALSE(message.contains(QLatin1String("An error was encountered"))) << qPrintable(message);
        // Ends this round's main form, as the next round opens the monitor anew.
        main->close();
    }
}

TEST_F(MonitorTest, TheKeyboardChoosesASessionAndMovesThroughItsPages)
{
    openMonitor();
    // Tabbing into the list chooses no row; Down, the first key pressed, chooses the first.
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    frame->lvSessions->setFocus(Qt::TabFocusReason);
    ASSERT_FALSE(frame->lvSessions->currentItem());
    ASSERT_TRUE(frame->lvSessions->selectedItems().isEmpty());
    EXPECT_EQ(frame->monitoredSession(), 0);
    // With no current row, Down goes to index 0 and attaches it; the second Down moves on to index
    // 1.
    QTest::keyClick(frame->lvSessions, Qt::Key_Down);
    // Each row carries its session number as user data in column 0.
    const int first = frame->lvSessions->currentItem()->data(0, Qt::UserRole).toInt();
    ASSERT_EQ(frame->lvSessions->indexOfTopLevelItem(frame->lvSessions->currentItem()), 0);
    ASSERT_EQ(frame->monitoredSession(), first);
    QTest::keyClick(frame->lvSessions, Qt::Key_Down);
    const int second = frame->lvSessions->currentItem()->data(0, Qt::UserRole).toInt();
    ASSERT_NE(second, first);
    EXPECT_EQ(frame->monitoredSession(), second);
    ASSERT_TRUE(waitForEvent([&] { return !frame->pgMonitor->isHidden(); }));
    // Ctrl+Tab reaches every tab; a data tab shown asks for its data.
    const int tabs = frame->pgMonitor->count();
    for (int i = 0; i < tabs; ++i)
        QTest::keyClick(frame->pgMonitor, Qt::Key_Tab, Qt::ControlModifier);
    for (int i = 0; i < tabs; ++i) {
        // The trace tab has no table and is skipped.
        if (frame->pageTable(i)) {
            EXPECT_NE(frame->tabImage(i), TfrMonitor::imgIdle) << i;
        }
    }
}

// Whatever the first key is, on a current row nobody chose it attaches a session.
TEST_F(MonitorTest, TheFirstNavigationKeyOnAnUnchosenRowAttachesASession)
{
    openMonitor();
    QTreeWidget *list = frame->lvSessions;
    // With two sessions listed the last row is also the second, so Down and End from row 0 lead to
    // the same session.
    const int first = list->topLevelItem(0)->data(0, Qt::UserRole).toInt();
    const int last = list->topLevelItem(list->topLevelItemCount() - 1)->data(0, Qt::UserRole).toInt();
    const struct
    {
        const char *name;
        Qt::Key key;
        int session;
    } rows[] = {{"Home", Qt::Key_Home, first}, {"Up", Qt::Key_Up, first}, {"Page Up", Qt::Key_PageUp, first},
                {"Down", Qt::Key_Down, last},  {"End", Qt::Key_End, last}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Undoes the previous round, so each key starts with no session monitored.
        QTest::keyClick(list, Qt::Key_Escape);
        ASSERT_EQ(frame->monitoredSession(), 0);
        // NoUpdate makes row 0 current without selecting it. Home, Up and Page Up then leave the
        // current row where it is, so attaching cannot depend on a change of current row.
        list->selectionModel()->setCurrentIndex(list->model()->index(0, 0), QItemSelectionModel::NoUpdate);
        ASSERT_TRUE(list->selectedItems().isEmpty());
        QTest::keyClick(list, row.key);
        EXPECT_EQ(frame->monitoredSession(), row.session);
        EXPECT_EQ(list->selectedItems().size(), 1);
    }
}

TEST_F(MonitorTest, LoggingOutDetachesAndForgetsTheSessions)
{
    openMonitor();
    attach(1501);
    sessions.clearLog();
    ASSERT_TRUE(main->Logout());
    // Checked as the first entry, since further requests may follow the detach.
    EXPECT_EQ(requestLog().first(), QStringLiteral("DETACH \"\" @1501"));
    EXPECT_EQ(frame->monitoredSession(), 0);
    EXPECT_EQ(frame->lvSessions->topLevelItemCount(), 0);
    EXPECT_FALSE(frame->sessionsLoaded());
    // The workstation has been released too, not merely forgotten by the frame.
    EXPECT_TRUE(sessions.owner(1501).isEmpty());
}

TEST_F(MonitorTest, RefreshWithF5ReadsTheSessionsAgainAndKeepsTheMonitoredOne)
{
    openMonitor();
    attach(1501);
    sessions.addWorkstation(workstation(1504, QStringLiteral("LATE,ONE")));
    sessions.clearLog();
    QTest::keyClick(frame->lvSessions, Qt::Key_F5);
    // Compared right after the key press, with no wait for an event.
    EXPECT_EQ(sessionsListed(frame->lvSessions),
              (QStringList{QStringLiteral("1501"), QStringLiteral("1502"), QStringLiteral("1504")}));
    EXPECT_EQ(frame->lvSessions->currentItem(), rowOf(frame->lvSessions, 1501));
    EXPECT_EQ(frame->monitoredSession(), 1501);
    // Restoring the selection after the reload must not count as a new choice: no detach and no
    // second attach is sent.
    EXPECT_TRUE(sessions.monitorRequests().empty());
}

} // namespace
} // namespace zvManager::test
