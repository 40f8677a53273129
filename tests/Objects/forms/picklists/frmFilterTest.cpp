#include "../FakeDateControl.h"
#include "../FormsFixture.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/picklists/frmFilter.h"
#include "testkit/FakeClock.h"
#include "testkit/controls/DateControlLibraries.h"
#include "testkit/WaitFor.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <utility>

using namespace zv;
using modShared::frmFilter;
using testkit::FakeReply;

class DatabaseQuery : public FormsFixture
{
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        host.user()->setHandle(42);
        reply("TAVICDPR GETCATS", QStringLiteral("^^^42^0"), {QStringLiteral("Diabetes^5"), QStringLiteral("Asthma^6")});
    }

    // Shows the form and runs script on it; the dates come from the fake clock.
    void open(frmFilter &form, std::function<void(QDialog &)> script)
    {
        prompts.onForm(QStringLiteral("frmFilter"), std::move(script));
        ui::runModal(form);
    }
    static QString queryArgument() { return QStringLiteral("5^^44^^^3230302^3240301"); }
    // Shows Form for a background query into pick list 5 and sends it for clinic 44.
    void startInBackground(frmFilter &form)
    {
        form.m_iTo = 5;
        form.m_bUseAsync = true;
        open(form, [&](QDialog &dialog) {
            form.setClinic(QStringLiteral("DIABETES CLINIC"), QStringLiteral("44"));
            click(dialog, "cmdOK");
        });
    }

    testkit::FakeClock clock{QDateTime(QDate(2024, 3, 1), QTime(10, 0))};
    FakeDateClass dates;
};

TEST_F(DatabaseQuery, AWaitedQuerySendsTargetClinicAndTheLastYearAsFileManDates)
{
    replyText("TAVICDPR QUERY", queryArgument(), QStringLiteral("1"));
    frmFilter form;
    form.m_iTo = 5;
    open(form, [&](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Database Query"));
        EXPECT_EQ(form.cboTo->currentText(), QStringLiteral("Diabetes"));
        // 365 days back across 29 February, written as the control reads dates.
        EXPECT_EQ(form.pvDatFrom->value(), QStringLiteral("03/02/2023"));
        EXPECT_EQ(form.pvDatTo->value(), QStringLiteral("03/01/2024"));
        form.setClinic(QStringLiteral("DIABETES CLINIC"), QStringLiteral("44"));
        click(dialog, "cmdOK");
    });
    EXPECT_EQ(argumentsOf("TAVICDPR QUERY"), QStringList{queryArgument()});
    EXPECT_TRUE(form.m_bCloned);
    EXPECT_FALSE(form.m_bAsync);
    EXPECT_EQ(form.m_iTo, 5);

    ASSERT_EQ(dates.made.size(), 2u);
    for (const auto &control : dates.made) {
        EXPECT_EQ(control->BackColor(), QStringLiteral("-2147483643"));
        EXPECT_TRUE(control->DateOnly());
        EXPECT_TRUE(control->ExactOnly());
        EXPECT_FALSE(control->RequireTime());
        EXPECT_FALSE(control->PastOnly());
        EXPECT_TRUE(control->Enabled());
        EXPECT_EQ(control->shown, 1);
        EXPECT_TRUE(control->refused.isEmpty());
    }
}

TEST_F(DatabaseQuery, OkNeedsATargetAndAProviderOrClinic)
{
    replyText("TAVICDPR QUERY", QStringLiteral("6^9^^^^3230302^3240301"), QStringLiteral("1"));
    prompts.answer(ui::IDOK, QStringLiteral("You must first select the category that you wish to be updated with the query results."),
                   QStringLiteral("Select Category"));
    prompts.answer(ui::IDOK, QStringLiteral("To run a query, you must first select either a provider or clinic."),
                   QStringLiteral("Select Provider or Clinic"));
    frmFilter form;
    form.m_iTo = 99; // not among the targets: nothing preselected
    open(form, [&](QDialog &dialog) {
        EXPECT_EQ(form.cboTo->currentIndex(), -1);
        click(dialog, "cmdOK");
        form.cboTo->setCurrentIndex(1);
        click(dialog, "cmdOK");
        // Typed but never looked up: OK looks it up first, and a cancelled lookup runs nothing.
        reply("TAVUTL DICLKUP", QStringLiteral("200^SMITH^^^250^^I $$ACTPRV(Y)^^.01"), {QStringLiteral("9^^SMITH,ANN")});
        prompts.onForm(QStringLiteral("frmLookup"), [](QDialog &lookup) { click(lookup, "cmdCancel"); });
        QTest::keyClicks(form.txtPrv, QStringLiteral("smith"));
        click(dialog, "cmdOK");
        EXPECT_TRUE(argumentsOf("TAVICDPR QUERY").isEmpty());
        EXPECT_TRUE(dialog.isVisible());
        form.setProvider(QStringLiteral("SMITH,ANN"), QStringLiteral("9"));
        click(dialog, "cmdOK");
    });
    EXPECT_EQ(argumentsOf("TAVICDPR QUERY"), QStringList{QStringLiteral("6^9^^^^3230302^3240301")});
    EXPECT_EQ(form.m_iTo, 6);
}

TEST_F(DatabaseQuery, AWaitedQueryThatFailsKeepsTheFormOpen)
{
    session().reply(QStringLiteral("TAVICDPR QUERY"), com::Variant(queryArgument()), FakeReply::failure(QStringLiteral("link down")));
    prompts.answer(ui::IDOK, QStringLiteral("link down"), QStringLiteral("System Error"));
    prompts.answer(ui::IDOK, QStringLiteral("Query refused"), QStringLiteral("Error"));
    frmFilter form;
    form.m_iTo = 5;
    open(form, [&](QDialog &dialog) {
        form.setClinic(QStringLiteral("DIABETES CLINIC"), QStringLiteral("44"));
        click(dialog, "cmdOK");
        EXPECT_TRUE(dialog.isVisible());
        replyText("TAVICDPR QUERY", queryArgument(), QStringLiteral("-1^Query refused"));
        click(dialog, "cmdOK");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(form.clinicIen(), QStringLiteral("44"));
        click(dialog, "cmdCancel");
    });
    EXPECT_FALSE(form.m_bCloned);
    EXPECT_FALSE(form.m_bAsync);
}

TEST_F(DatabaseQuery, CancelWithNothingStartedLeavesBothFlagsFalse)
{
    frmFilter form;
    open(form, [&](QDialog &dialog) { dialog.close(); });
    EXPECT_FALSE(form.m_bCloned);
    EXPECT_FALSE(form.m_bAsync);
    EXPECT_TRUE(session().callsOf(QStringLiteral("TAVICDPR QUERY")).isEmpty());
}

TEST_F(DatabaseQuery, EachOutcomeOfABackgroundQueryEndsTheWait)
{
    struct Row
    {
        const char *name;
        FakeReply answer;
        const char *message;
        const char *title;
    };
    const Row rows[] = {
        {"finished", FakeReply::text(QStringLiteral("1")), "The pick list query has finished.", "Information"},
        {"error reply", FakeReply::text(QStringLiteral("-3^Pick list locked")), "Pick list locked", "Asynchronous Query Error"},
        {"failure", FakeReply::failure(QStringLiteral("Server gone")),
         "The data query has aborted with the following error:\r\n\r\nServer gone", "Error"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        session().reply(QStringLiteral("TAVICDPR QUERY"), com::Variant(queryArgument()), row.answer);
        prompts.answer(ui::IDOK, QString::fromUtf8(row.message), QString::fromUtf8(row.title));
        frmFilter form;
        startInBackground(form);
        EXPECT_TRUE(form.m_bAsync);
        EXPECT_FALSE(form.m_bCloned);
        EXPECT_NE(form.pendingHandle(), 0);
        EXPECT_TRUE(testkit::waitFor([&] { return form.m_bCloned; }));
        EXPECT_FALSE(form.m_bAsync);
        EXPECT_EQ(form.pendingHandle(), 0);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join('|').toStdString();
        const testkit::FakeCall call = session().callsOf(QStringLiteral("TAVICDPR QUERY")).last();
        EXPECT_EQ(call.method, QStringLiteral("RPCAsync"));
        EXPECT_TRUE(call.flag);
    }
}

TEST_F(DatabaseQuery, AbortAsyncAbandonsTheCallOnceAndItsLateAnswerIsDropped)
{
    replyText("TAVICDPR QUERY", queryArgument(), QStringLiteral("1"));
    session().setHoldAsyncReplies(true);
    session().setDeliverRepliesAfterAbort(true);
    frmFilter form;
    startInBackground(form);
    const RpcHandle handle = form.pendingHandle();
    form.AbortAsync();
    form.AbortAsync(); // nothing pending any more
    EXPECT_EQ(session().abortedHandles(), QList<RpcHandle>{handle});
    // Abandoned: still "running" for the owner, who gave up the wait itself.
    EXPECT_TRUE(form.m_bAsync);
    EXPECT_FALSE(form.m_bCloned);
    session().releaseAsyncReplies();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(form.m_bCloned); // no box either: the script expects none
}

TEST_F(DatabaseQuery, ANewStartAbandonsThePreviousCall)
{
    replyText("TAVICDPR QUERY", queryArgument(), QStringLiteral("1"));
    session().setHoldAsyncReplies(true);
    frmFilter form;
    startInBackground(form);
    const RpcHandle first = form.pendingHandle();
    open(form, [&](QDialog &dialog) { click(dialog, "cmdOK"); }); // shown again: entries kept
    EXPECT_EQ(session().abortedHandles(), QList<RpcHandle>{first});
    EXPECT_NE(form.pendingHandle(), first);
    EXPECT_EQ(argumentsOf("TAVICDPR GETCATS").size(), 1); // loaded once
}

TEST_F(DatabaseQuery, DestroyingTheFormAbandonsItsCallAndTheAnswerFindsNobody)
{
    replyText("TAVICDPR QUERY", queryArgument(), QStringLiteral("1"));
    session().setDeliverRepliesAfterAbort(true);
    RpcHandle handle = 0;
    {
        frmFilter form;
        startInBackground(form);
        handle = form.pendingHandle();
    }
    EXPECT_EQ(session().abortedHandles(), QList<RpcHandle>{handle});
    QCoreApplication::processEvents(); // the late answer: no box, no crash
    QCoreApplication::processEvents();
    for (const auto &control : dates.made) {
        EXPECT_EQ(control->terminated, 1);
        EXPECT_EQ(control->sinkCount(), 0);
    }
}

// The start of a background query fails each way in turn: never sent (the host could not
// send it), turned down by the server (its answer an error), and run with its handle lost. The
// user is told in words what stands, nothing waits for an answer that cannot come, and the
// second OK starts the query only where the first one counted nothing.
TEST_F(DatabaseQuery, EachFailedStartOfABackgroundQuerySaysWhatStandsAndCountsOnce)
{
    const struct
    {
        const char *name;
        bool notSent;      // the host raises an error at the call
        FakeReply answer;  // what the query answers when it runs
        bool lost;         // run, then its handle lost
        QString told;
        QString title;
        bool stays;        // the form stays open for another OK
    } rows[] = {
        {"never sent", true, FakeReply::text(QStringLiteral("1")), false,
         QStringLiteral("The query into Diabetes could not be started:\r\n\r\nBroker busy\r\n\r\nNothing was counted; the query "
                        "may be run again."),
         QStringLiteral("Error"), true},
        {"turned down", false, FakeReply::failure(QStringLiteral("Pick list locked")), false,
         QStringLiteral("The data query has aborted with the following error:\r\n\r\nPick list locked"), QStringLiteral("Error"),
         false},
        {"run, its handle lost", false, FakeReply::text(QStringLiteral("1")), true,
         QStringLiteral("The server did not answer, but the query into Diabetes has run"), modShared::LostReplyTitle(), false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        session().clearCalls();
        auto frequency = std::make_shared<int>(4);
        serve("TAVICDPR GETITEMS", [frequency](const testkit::FakeCall &) {
            return FakeReply::list({QStringLiteral("250.00^DM-DIET^%1").arg(*frequency)});
        });
        const FakeReply answer = row.answer;
        serve("TAVICDPR QUERY", [frequency, answer](const testkit::FakeCall &) {
            if (!answer.isFailure())
                ++*frequency;
            return answer;
        });
        if (row.notSent)
            session().failNext(QStringLiteral("RPCAsync"), QStringLiteral("Broker busy"));
        if (row.lost)
            session().loseReplies(QStringLiteral("TAVICDPR QUERY"));
        prompts.answer(ui::IDOK, row.told, row.title);
        frmFilter form;
        form.m_iTo = 5;
        form.m_bUseAsync = true;
        open(form, [&](QDialog &dialog) {
            form.setClinic(QStringLiteral("DIABETES CLINIC"), QStringLiteral("44"));
            click(dialog, "cmdOK");
            // A refusal is the query's answer, which comes in the background.
            EXPECT_TRUE(testkit::waitFor([&] { return prompts.unused().isEmpty(); }));
            EXPECT_EQ(dialog.isVisible(), row.stays);
            EXPECT_EQ(form.pendingHandle(), 0);
            EXPECT_FALSE(form.m_bAsync);
            if (!row.stays)
                return;
            // Nothing was counted: the second OK starts it, once.
            prompts.answer(ui::IDOK, QStringLiteral("The pick list query has finished."), QStringLiteral("Information"));
            click(dialog, "cmdOK");
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_TRUE(testkit::waitFor([&] { return form.m_bCloned; }));
        });
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join('|').toStdString();
        // Sent once: the host records no call it could not send.
        EXPECT_EQ(session().callsOf(QStringLiteral("TAVICDPR QUERY")).size(), 1);
        EXPECT_EQ(*frequency, row.answer.isFailure() ? 4 : 5);
    }
}

// The server took the query (in the background, or waited for) and the reply was lost: the
// target's items, read before and after, say what stands and the form ends as after a query.
// While that cannot be told, the next query into the target is looked for first: it runs
// only when the user says so, so its visits are not counted twice unawares.
TEST_F(DatabaseQuery, AQueryWhoseStartIsLostIsToldByTheTargetsItemsAndLookedForBeforeItRunsAgain)
{
    const QString since = QStringLiteral("The server did not confirm the last query into Diabetes, and ");
    const QString untold = QStringLiteral("its items could not be read before it, so it cannot be told whether it has run or "
                                          "still runs.");
    const struct
    {
        const char *name;
        bool async;
        bool counts;    // the lost query counted before its reply was lost
        int failedRead; // the read of the target's items that fails: 1 before the query, 2 after
        QString told;
        QStringList asked; // the question before the next query, answered No then Yes; none: it just runs
    } cases[] = {
        {"background, counted", true, true, 0,
         QStringLiteral("The server did not answer, but the query into Diabetes has run: the pick list's items have changed."), {}},
        {"background, nothing counted yet", true, false, 0,
         QStringLiteral("the items of Diabetes have not changed: it cannot be told whether the query was started"),
         {since + QStringLiteral("its items have not changed since: it may not have run, or may still run.")}},
        {"waited for, counted", false, true, 0, QStringLiteral("but the query into Diabetes has run"), {}},
        {"waited for, target unread after", false, true, 2,
         QStringLiteral("it cannot be told whether the query into Diabetes was started."),
         {since + QStringLiteral("its items have changed since, so it has most likely run.")}},
        // Read only after the query, the list tells nothing of what it counted.
        {"waited for, target unread before, counted", false, true, 1,
         QStringLiteral("it cannot be told whether the query into Diabetes was started."), {since + untold}},
        {"background, target unread before, nothing counted yet", true, false, 1,
         QStringLiteral("it cannot be told whether the query into Diabetes was started."), {since + untold}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session().clearCalls();
        auto frequency = std::make_shared<int>(4);
        auto reads = std::make_shared<int>(0);
        const int failedRead = c.failedRead;
        serve("TAVICDPR GETITEMS", [frequency, reads, failedRead](const testkit::FakeCall &call) {
            EXPECT_EQ(call.params.toString(), QStringLiteral("5"));
            if (++*reads == failedRead)
                return FakeReply::failure(QStringLiteral("link down"));
            return FakeReply::list({QStringLiteral("250.00^DM-DIET^%1").arg(*frequency)});
        });
        auto counts = std::make_shared<bool>(c.counts);
        serve("TAVICDPR QUERY", [frequency, counts](const testkit::FakeCall &call) {
            EXPECT_EQ(call.params.toString(), queryArgument());
            // The lost query does as the case says; a later one counts.
            if (std::exchange(*counts, true))
                ++*frequency;
            return FakeReply::text(QStringLiteral("1"));
        });
        session().setHoldAsyncReplies(true); // nothing comes back while the forms are up
        prompts.answer(ui::IDOK, c.told, modShared::LostReplyTitle());
        {
            frmFilter form;
            form.m_iTo = 5;
            form.m_bUseAsync = c.async;
            open(form, [&](QDialog &dialog) {
                form.setClinic(QStringLiteral("DIABETES CLINIC"), QStringLiteral("44"));
                session().loseReplies(QStringLiteral("TAVICDPR QUERY"));
                click(dialog, "cmdOK");
                EXPECT_FALSE(dialog.isVisible());
            });
            // Ended for its owner: the target is read again and nothing waited for.
            EXPECT_TRUE(form.m_bCloned);
            EXPECT_FALSE(form.m_bAsync);
            EXPECT_EQ(form.pendingHandle(), 0);
        }
        EXPECT_EQ(argumentsOf("TAVICDPR QUERY").size(), 1);

        // The next query into the same target, in a new form as the manager opens it.
        for (const QString &question : c.asked) {
            prompts.answer(ui::IDNO, question, QStringLiteral("Run the Query Again?"));
            prompts.answer(ui::IDYES, question, QStringLiteral("Run the Query Again?"));
        }
        {
            frmFilter form;
            form.m_iTo = 5;
            open(form, [&](QDialog &dialog) {
                form.setClinic(QStringLiteral("DIABETES CLINIC"), QStringLiteral("44"));
                click(dialog, "cmdOK");
                if (!c.asked.isEmpty()) {
                    EXPECT_TRUE(dialog.isVisible()); // No: nothing sent
                    EXPECT_EQ(argumentsOf("TAVICDPR QUERY").size(), 1);
                    click(dialog, "cmdOK");
                }
            });
            EXPECT_TRUE(form.m_bCloned);
        }
        EXPECT_EQ(argumentsOf("TAVICDPR QUERY").size(), 2);
        session().setHoldAsyncReplies(false);
    }
}

TEST_F(DatabaseQuery, TheClinicAndProviderLookupsFillTheirBoxes)
{
    reply("TAVUTL DICLKUP", QStringLiteral("40.7^DIAB^^^250^^^^.01"), {QStringLiteral("44^^DIABETES CLINIC")});
    reply("TAVUTL DICLKUP", QStringLiteral("200^X^^^250^^I $$ACTPRV(Y)^^.01"), {QStringLiteral("9^^XU,XI")});
    prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &lookup) { click(lookup, "cmdSelect"); });
    prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &lookup) { click(lookup, "cmdCancel"); });
    frmFilter form;
    open(form, [&](QDialog &dialog) {
        QTest::keyClicks(form.txtClinic, QStringLiteral("diab"));
        EXPECT_TRUE(form.cmdClinic->isDefault());
        click(dialog, "cmdClinic");
        EXPECT_EQ(form.txtClinic->text(), QStringLiteral("Diabetes Clinic"));
        EXPECT_EQ(form.clinicIen(), QStringLiteral("44"));
        QTest::keyClicks(form.txtPrv, QStringLiteral("x"));
        click(dialog, "cmdPrv"); // cancelled: nothing changes
        EXPECT_EQ(form.txtPrv->text(), QStringLiteral("x"));
        EXPECT_TRUE(form.providerIen().isEmpty());
        click(dialog, "cmdCancel");
    });
}

TEST_F(DatabaseQuery, TheBuiltDateControlTakesTheProposedAndTypedDates)
{
    testkit::registerDateControl(); // over the stand-in, for this test only
    replyText("TAVICDPR QUERY", QStringLiteral("5^^44^^^3240105^3240301"), QStringLiteral("1"));
    frmFilter form;
    form.m_iTo = 5;
    open(form, [&](QDialog &dialog) {
        QApplication::setActiveWindow(&dialog);
        auto *from = form.pvDatFrom->findChild<QLineEdit *>(QStringLiteral("txtDate"));
        auto *to = form.pvDatTo->findChild<QLineEdit *>(QStringLiteral("txtDate"));
        ASSERT_NE(from, nullptr);
        ASSERT_NE(to, nullptr);
        EXPECT_EQ(from->text(), QStringLiteral("03/02/2023"));
        EXPECT_EQ(to->text(), QStringLiteral("03/01/2024"));
        from->setFocus();
        from->selectAll();
        QTest::keyClicks(from, QStringLiteral("1-5-24"));
        form.txtClinic->setFocus(); // leaving the box validates it
        QCoreApplication::processEvents();
        EXPECT_EQ(form.pvDatFrom->value(), QStringLiteral("01/05/2024"));
        form.setClinic(QStringLiteral("DIABETES CLINIC"), QStringLiteral("44"));
        click(dialog, "cmdOK");
    });
    EXPECT_TRUE(dates.made.empty());
    EXPECT_EQ(argumentsOf("TAVICDPR QUERY"), QStringList{QStringLiteral("5^^44^^^3240105^3240301")});
    EXPECT_TRUE(form.m_bCloned);
}

TEST_F(DatabaseQuery, TabReachesTheBuiltDateControlsWhereTheyStand)
{
    testkit::registerDateControl();
    frmFilter form;
    open(form, [&](QDialog &dialog) {
        QApplication::setActiveWindow(&dialog);
        form.cboTo->setFocus();
        QStringList order;
        for (int i = 0; i < 10; ++i) {
            QWidget *focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            const QWidget *date = focus->parentWidget() ? focus->parentWidget()->parentWidget() : nullptr;
            order << (date == form.pvDatFrom || date == form.pvDatTo ? date->objectName() + '.' : QString()) + focus->objectName();
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        // Each date box is one stop: its calendar opens from the box.
        EXPECT_EQ(order, (QStringList{"cboTo", "pvDatFrom.txtDate", "pvDatTo.txtDate", "cmdClinic", "txtClinic", "cmdPrv",
                                      "txtPrv", "cmdOK", "cmdCancel", "cboTo"}));
        dialog.close();
    });
}
