/*
 * Tests a panel that tracks a query form's remote call while it runs in the background, using a
 * fake clock and a session that holds back asynchronous replies. A form goes into the panel with
 * hold, runHeld shows it modally, and start then shows the panel and sets its one-second timer
 * going. After that, ticks and released replies arrive independently, and a run can end through an
 * answer, Cancel, letRunOn or the destruction of the owner. Boxes and forms are scripted in
 * prompts before the step that raises them.
 */
#include "../FakeDateControl.h"
#include "../FormsFixture.h"

#include "Objects/shared/forms/picklists/AsyncQueryPanel.h"
#include "Objects/shared/forms/picklists/frmFilter.h"
#include "platform/ui/Timer.h"
#include "testkit/FakeClock.h"
#include "testkit/WaitFor.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTest>

#include <memory>
#include <string>

using namespace zv;
using modShared::AsyncQueryPanel;
using modShared::frmFilter;

class QueryPanel : public FormsFixture
{
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        host.user()->setHandle(42);
        reply("TAVICDPR GETCATS", QStringLiteral("^^^42^0"), {QStringLiteral("Diabetes^5"), QStringLiteral("Asthma^6")});
        replyText("TAVICDPR QUERY", QStringLiteral("5^^44^^^3230302^3240301"), QStringLiteral("1"));
        // Replies stay pending until releaseAsyncReplies, so a test decides whether a tick, Cancel
        // or the answer comes first.
        session().setHoldAsyncReplies(true);
        makeOwner();
    }
    // The owner with its Query button and the panel; again after a test let the owner go.
    void makeOwner()
    {
        // cmdQuery is a Qt child of owner, so its raw pointer dangles after owner.reset() until
        // this runs again.
        owner = std::make_unique<QWidget>();
        cmdQuery = new QPushButton(QStringLiteral("&Query"), owner.get());
        panel = new AsyncQueryPanel({.frame = "fraQuery",
                                     .label = "lblQuery",
                                     .caption = "Active Query",
                                     .progressBar = "prgQuery",
                                     .cancelButton = "cmdCancelQuery"},
                                    cmdQuery, owner.get());
        // Starts each rebuilt owner with an empty list, which the loops rely on when they expect
        // exactly one 5 per run.
        due.clear();
        QObject::connect(panel, &AsyncQueryPanel::targetDue, panel, [this](int target) { due << target; });
    }
    void TearDown() override
    {
        owner.reset(); // before the shared services go
        FormsFixture::TearDown();
    }

    // Holds a query form and sends its query into the background, as a manager does.
    frmFilter *startQuery()
    {
        // Target 5 is the entry "Diabetes^5" of the GETCATS reply, hence the Diabetes expected in
        // the combo and the 5 that targetDue carries later.
        frmFilter *query = panel->hold<frmFilter>(owner.get(), 5);
        prompts.onForm(QStringLiteral("frmFilter"), [query](QDialog &dialog) {
            EXPECT_EQ(query->cboTo->currentText(), QStringLiteral("Diabetes")); // the target proposed
            query->setClinic(QStringLiteral("DIABETES CLINIC"), QStringLiteral("44"));
            click(dialog, "cmdOK");
        });
        // Returns only once the modal form has closed, so the script that presses cmdOK has to be
        // registered before it.
        EXPECT_TRUE(panel->runHeld());
        EXPECT_TRUE(query->m_bAsync);
        panel->start(query->m_iTo);
        return query;
    }
    // Asks isHidden rather than isVisible: the owner window is not shown here, so isVisible would
    // be false even during a run. The panel must still exist when this is called.
    bool isIdle() const
    {
        return panel->isHidden() && cmdQuery->isEnabled() && !panel->timer()->isActive() && !panel->query();
    }

    testkit::FakeClock clock{QDateTime(QDate(2024, 3, 1), QTime(10, 0))};
    FakeDateClass dates;
    std::unique_ptr<QWidget> owner;
    QPushButton *cmdQuery = nullptr;
    AsyncQueryPanel *panel = nullptr;
    QList<int> due; // the targets asked for, in order
};

TEST_F(QueryPanel, StartsHiddenWithTheOwnersNamesAndIdle)
{
    EXPECT_EQ(panel->objectName(), QStringLiteral("fraQuery"));
    EXPECT_EQ(panel->label()->objectName(), QStringLiteral("lblQuery"));
    EXPECT_EQ(panel->label()->text(), QStringLiteral("Active Query"));
    EXPECT_EQ(panel->progressBar()->objectName(), QStringLiteral("prgQuery"));
    EXPECT_EQ(panel->progressBar()->maximum(), 20);
    EXPECT_EQ(panel->cancelButton()->objectName(), QStringLiteral("cmdCancelQuery"));
    EXPECT_EQ(panel->cancelButton()->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(panel->timer()->objectName(), QStringLiteral("tmrQuery"));
    // The interval is 0 while idle; start sets it to 1000 ms and the end of a run puts it back to
    // 0.
    EXPECT_EQ(panel->timer()->interval(), 0);
    EXPECT_TRUE(isIdle());
}

TEST_F(QueryPanel, CountsTheSecondsAndAsksForTheTargetEveryTwentyTicks)
{
    startQuery();
    EXPECT_FALSE(panel->isHidden());
    EXPECT_FALSE(cmdQuery->isEnabled());
    EXPECT_EQ(panel->progressBar()->value(), 0);
    EXPECT_EQ(panel->timer()->interval(), 1000);
    // Nineteen ticks bring the bar to 19 of 20. The twentieth wraps it to 0 and emits
    // targetDue(5), and twenty more emit it a second time.
    clock.advance(19000);
    EXPECT_EQ(panel->progressBar()->value(), 19);
    EXPECT_TRUE(due.isEmpty());
    clock.advance(1000);
    EXPECT_EQ(panel->progressBar()->value(), 0);
    EXPECT_EQ(due, QList<int>{5});
    clock.advance(20000);
    EXPECT_EQ(due, (QList<int>{5, 5}));
    EXPECT_FALSE(panel->isHidden());
}

TEST_F(QueryPanel, AnAnswerEndsTheRunAtTheNextTickWhichAsksForTheTargetOnceMore)
{
    startQuery();
    clock.advance(3000);
    // Scripted before the release, because delivering the reply is what brings up the box.
    prompts.answer(ui::IDOK, QStringLiteral("The pick list query has finished."), QStringLiteral("Information"));
    session().releaseAsyncReplies();
    ASSERT_TRUE(testkit::waitFor([&] { return panel->query()->m_bCloned; }));
    EXPECT_FALSE(panel->isHidden()); // only the timer looks
    clock.advance(1000);
    EXPECT_TRUE(isIdle());
    EXPECT_EQ(panel->timer()->interval(), 0);
    // Only four ticks have passed, so this 5 comes from the end of the run and not from the
    // twenty-tick count.
    EXPECT_EQ(due, QList<int>{5});
    EXPECT_EQ(clock.activeTimers(), 0);
    EXPECT_TRUE(session().abortedHandles().isEmpty());
}

TEST_F(QueryPanel, CancelAbandonsTheCallAndItsLateAnswerFindsNobody)
{
    // Makes the session deliver the answer even though the call was aborted, so the test also
    // covers a reply that arrives after Cancel.
    session().setDeliverRepliesAfterAbort(true);
    // The handle is read before Cancel, since the panel no longer holds the form afterwards.
    const RpcHandle handle = startQuery()->pendingHandle();
    panel->cancelButton()->click();
    EXPECT_EQ(session().abortedHandles(), QList<RpcHandle>{handle});
    EXPECT_TRUE(isIdle());
    EXPECT_TRUE(due.isEmpty());
    session().releaseAsyncReplies();
    QCoreApplication::processEvents(); // no box: the script expects none
    QCoreApplication::processEvents();
    clock.advance(5000);
    EXPECT_TRUE(due.isEmpty());
}

TEST_F(QueryPanel, RunHeldTellsWhenTheOwnerLetGoOfTheFormMeanwhile)
{
    // A QPointer turns null when the form is destroyed, so its end can be checked without touching
    // a dead object.
    QPointer<frmFilter> query = panel->hold<frmFilter>(owner.get(), 5);
    prompts.onForm(QStringLiteral("frmFilter"), [&](QDialog &) { panel->cancel(); }); // the owner closing
    EXPECT_FALSE(panel->runHeld());
    EXPECT_TRUE(query.isNull());
    EXPECT_TRUE(isIdle());
    EXPECT_FALSE(panel->runHeld()); // nothing held
}

TEST_F(QueryPanel, ReleaseLetsGoOnlyOfAQueryThatDidNotGoToTheBackground)
{
    QPointer<frmFilter> declined = panel->hold<frmFilter>(owner.get(), 5); // as after Cancel in the query form
    // Disabled by hand, as no run has started; release has to enable it again for isIdle to hold.
    cmdQuery->setEnabled(false);
    panel->release();
    EXPECT_TRUE(declined.isNull());
    EXPECT_TRUE(isIdle());

    // The same panel takes a new query after a release. This one has been started, so the second
    // release must leave the form, the disabled button and the call as they are.
    frmFilter *running = startQuery();
    panel->release();
    EXPECT_EQ(panel->query(), running);
    EXPECT_FALSE(cmdQuery->isEnabled());
    EXPECT_TRUE(session().abortedHandles().isEmpty());
}

TEST_F(QueryPanel, TheOwnerGoingTakesTheQueryFormAndItsCallDown)
{
    QPointer<frmFilter> query = startQuery();
    const RpcHandle handle = query->pendingHandle();
    // Without letRunOn beforehand, destroying the owner aborts the pending call; compare the test
    // where the query is left to run on.
    owner.reset();
    EXPECT_TRUE(query.isNull());
    EXPECT_EQ(session().abortedHandles(), QList<RpcHandle>{handle});
    EXPECT_EQ(clock.activeTimers(), 0);
}

namespace {

// How a background run can end, and the box that tells of it.
struct QueryOutcome
{
    const char *name;
    testkit::FakeReply answer;
    const char *message;
    const char *title;
};

// A reply of "1" means success, "-3^Pick list locked" shows only the text after the caret, and a
// failed call puts its error below a fixed sentence. The rows of the next test pick these by
// index, so their order matters.
const QueryOutcome queryOutcomes[] = {
    {"finished", testkit::FakeReply::text(QStringLiteral("1")), "The pick list query has finished.", "Information"},
    {"error reply", testkit::FakeReply::text(QStringLiteral("-3^Pick list locked")), "Pick list locked",
     "Asynchronous Query Error"},
    {"failure", testkit::FakeReply::failure(QStringLiteral("Server gone")),
     "The data query has aborted with the following error:\r\n\r\nServer gone", "Error"},
};

} // namespace

// The end of the run is announced in a box; whatever happens behind it, the form that showed
// it is still there when the box closes, and goes afterwards.
TEST_F(QueryPanel, TheQueryFormOutlivesItsOwnBoxWhateverHappensBehindIt)
{
    // The values index the behind[] names below, so both must keep the same order.
    enum Behind { Ticks, Cancel, OwnerCloses };
    struct Row
    {
        const QueryOutcome &outcome;
        Behind behind;
    };
    const Row rows[] = {
        {queryOutcomes[0], Ticks}, {queryOutcomes[1], Ticks}, {queryOutcomes[2], Ticks}, {queryOutcomes[0], Cancel},
        {queryOutcomes[0], OwnerCloses},
    };
    for (const Row &row : rows) {
        const char *behind[] = {"ticks", "Cancel", "the owner closes"};
        SCOPED_TRACE(std::string(row.outcome.name) + ", behind the box: " + behind[row.behind]);
        if (!owner)
            makeOwner();
        // Replaces the answer SetUp gave for the same parameter, before startQuery sends the call.
        session().reply(QStringLiteral("TAVICDPR QUERY"), com::Variant(QStringLiteral("5^^44^^^3230302^3240301")),
                        row.outcome.answer);
        QPointer<frmFilter> query = startQuery();
        bool aliveBehindTheBox = false;
        prompts.answer(ui::IDOK, QString::fromUtf8(row.outcome.message), QString::fromUtf8(row.outcome.title)).during([&] {
            switch (row.behind) {
            case Ticks:
                // Ticks two and three must find the timer stopped: due stays at a single 5 instead
                // of growing with every tick.
                clock.advance(3000); // the first tick ends the run
                EXPECT_TRUE(isIdle());
                EXPECT_EQ(due, QList<int>{5});
                break;
            case Cancel:
                panel->cancelButton()->click();
                EXPECT_TRUE(isIdle());
                break;
            case OwnerCloses:
                // Has to come before the reset, after which panel points to a destroyed object.
                panel->letRunOn();
                owner.reset();
                break;
            }
            // Recorded while the box is still open; once it has closed, the form is free to go and
            // the question could no longer be answered.
            aliveBehindTheBox = !query.isNull();
        });
        session().releaseAsyncReplies();
        ASSERT_TRUE(testkit::waitFor([&] { return prompts.unused().isEmpty(); }));
        EXPECT_TRUE(aliveBehindTheBox);
        EXPECT_TRUE(testkit::waitFor([&] {
            // A form let go with deleteLater is destroyed only when its DeferredDelete event is
            // handled, and plain event processing outside a running event loop may leave that
            // event queued.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return query.isNull();
        }));
        EXPECT_TRUE(session().abortedHandles().isEmpty()); // the call had ended
        EXPECT_EQ(clock.activeTimers(), 0);
        owner.reset();
    }
}

TEST_F(QueryPanel, AQueryLeftToRunOnStillAnnouncesItsEnd)
{
    for (const QueryOutcome &outcome : queryOutcomes) {
        SCOPED_TRACE(outcome.name);
        if (!owner)
            makeOwner();
        session().reply(QStringLiteral("TAVICDPR QUERY"), com::Variant(QStringLiteral("5^^44^^^3230302^3240301")), outcome.answer);
        QPointer<frmFilter> query = startQuery();
        // With no box open, the form is destroyed at once and the panel is idle, yet the call is
        // not aborted: its reply still raises the box after the owner has gone.
        panel->letRunOn();
        EXPECT_TRUE(isIdle());
        EXPECT_TRUE(query.isNull());
        owner.reset(); // the owner is gone too
        prompts.answer(ui::IDOK, QString::fromUtf8(outcome.message), QString::fromUtf8(outcome.title));
        session().releaseAsyncReplies();
        EXPECT_TRUE(testkit::waitFor([&] { return prompts.unused().isEmpty(); }));
        EXPECT_TRUE(session().abortedHandles().isEmpty());
        EXPECT_EQ(clock.activeTimers(), 0);
    }
}

TEST_F(QueryPanel, TheOwnerClosingDuringALookupOfTheQueryFormClosesItOnceTheLookupIsDone)
{
    // The expected request holds DIAB although the script types "diab", so the text is sent in
    // upper case. The single match returned is clinic 44.
    reply("TAVUTL DICLKUP", QStringLiteral("40.7^DIAB^^^250^^^^.01"), {QStringLiteral("44^^DIABETES CLINIC")});
    QPointer<frmFilter> query = panel->hold<frmFilter>(owner.get(), 5);
    bool aliveBehindTheLookup = false;
    // Two modal levels are nested here: runHeld shows frmFilter, whose cmdClinic opens frmLookup.
    // The owner lets go inside the inner one, while code of the query form is still waiting for
    // the lookup to return.
    prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &lookup) { click(lookup, "cmdSelect"); }).during([&] {
        panel->letRunOn(); // the owner closes meanwhile
        aliveBehindTheLookup = !query.isNull();
    });
    prompts.onForm(QStringLiteral("frmFilter"), [&](QDialog &dialog) {
        QTest::keyClicks(query->txtClinic, QStringLiteral("diab"));
        click(dialog, "cmdClinic");
        ASSERT_FALSE(query.isNull());
        EXPECT_EQ(query->clinicIen(), QStringLiteral("44")); // the lookup finished on a live form
        EXPECT_FALSE(dialog.isVisible());                     // closed behind the lookup
    });
    // The form was closed rather than accepted, so nothing may be started, and no QUERY call goes
    // out even though a clinic was chosen.
    EXPECT_FALSE(panel->runHeld());
    EXPECT_TRUE(aliveBehindTheLookup);
    EXPECT_TRUE(isIdle());
    EXPECT_TRUE(testkit::waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return query.isNull();
    }));
    EXPECT_TRUE(session().callsOf(QStringLiteral("TAVICDPR QUERY")).isEmpty());
}
