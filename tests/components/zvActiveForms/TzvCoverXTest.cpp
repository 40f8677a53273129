/*
 * Tests the base class of the list-with-detail views through a small subclass, against a fake host
 * and a scripted server. A load starts an asynchronous list call; loadingHandle() is nonzero until
 * its reply or failure has been handled, so the tests wait for 0 before they look at rows.
 * FormatItem turns a reply line into a row or leaves it out, and selecting a row passes its kept
 * line to LoadDetail. The patient's DFN selects the scripted list, and a patient commit starts a
 * new load.
 */
#include "common/mstrings/MFunctions.h"
#include "common/session/zvInit.h"
#include "platform/Error.h"
#include "components/zvActiveForms/TzvCoverX.h"
#include "testkit/LocaleGuard.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/SortArrow.h"
#include "testkit/WaitFor.h"
#include "testkit/host/FakeHost.h"
#include "testkit/host/VisitFixture.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace zv;
using testkit::FakeReply;

namespace {

// A view as the cover views are made: the list call "TEST LIST" (DFN), rows of pieces 2-3
// for lines with a piece 1, the detail "TEST DETAIL" (DFN, id).
class TestView : public zvActiveForms::TzvCoverX
{
public:
    // Counts columns from 1; a negative number sorts descending and 0 keeps the reply's order. It
    // has to be set before Initialize(), which hands it to SetUp.
    int sortColumn = 1;

    // The base Initialize() comes last because it starts the first load, which needs the columns
    // and the sort order already set.
    void Initialize() override
    {
        SetUp(QStringLiteral("Tests"), QStringLiteral("Tests.chm"), {QStringLiteral("Name"), QStringLiteral("Date")},
              sortColumn);
        setDetailTitle(QStringLiteral("Test Detail"));
        TzvCoverX::Initialize();
    }

protected:
    RpcHandle StartLoad() override
    {
        // Only starts the call. The reply comes later through sessionSink(), and the returned
        // handle lets the base class tell this load from an earlier one.
        return CallRPCAsync(QStringLiteral("TEST LIST"), {zvPatient()->DFN()}, sessionSink());
    }
    QString FormatItem(const QString &Line) override
    {
        // "1^beta^05-Jan-2004" gives the row "beta^05-Jan-2004"; "^hidden^01-Jan-2004" has no
        // piece 1 and gives an empty text, so it gets no row.
        return Piece(Line, u'^', 1).isEmpty() ? QString() : Piece(Line, u'^', 2, 3);
    }
    void LoadDetail(int Index) override
    {
        QStringList lines;
        // The id is not among the shown columns, so it is taken from the row's kept line. This
        // call waits for its answer, and if it throws, the text below is not set.
        CallRPCList(QStringLiteral("TEST DETAIL"), {zvPatient()->DFN(), Piece(ItemLine(Index), u'^', 1)}, &lines);
        DetailView->setPlainText(lines.join(QLatin1Char('\n')));
    }
};

class TzvCoverXTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReleaseAll();
        host.patient()->setDFN(7);
        // Looks the list up when the call arrives, so a test can change lists between two loads; a
        // DFN without an entry gets an empty list.
        server.on(QStringLiteral("TEST LIST"), [this](const testkit::FakeCall &call) {
            return FakeReply::list(lists.value(testkit::VisitFixture::argumentText(call.params)));
        });
        server.on(QStringLiteral("TEST DETAIL"), [](const testkit::FakeCall &call) {
            // Echoes the arguments, so the detail text itself tells which patient and row were
            // asked for: "detail of 7^2".
            return FakeReply::list({QStringLiteral("detail of ") + testkit::VisitFixture::argumentText(call.params)});
        });
    }
    void TearDown() override
    {
        // The view goes before the framework and the host it is attached to; if a test already
        // deleted it, the QPointer is null.
        delete view.data();
        ReleaseAll();
    }

    TestView &make(int sortColumn = 1)
    {
        delete view.data(); // a test may make a second view
        view = new TestView;
        view->sortColumn = sortColumn;
        view->Initialize();
        return *view;
    }
    // Reads the rows from top to bottom as they are displayed, so it shows the sort order as well
    // as the contents.
    QStringList shown(int column = 0) const
    {
        QStringList out;
        for (int i = 0; i < view->lvItems->topLevelItemCount(); ++i)
            out << view->lvItems->topLevelItem(i)->text(column);
        return out;
    }
    // Says only that no load is running, which is also the case after a failure.
    bool loaded() const { return view->loadingHandle() == 0; }

    testkit::LocaleGuard locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    testkit::FakeHost host;
    testkit::VisitFixture server{*host.session()};
    // Patient 7 has four lines, of which three become rows; patient 8 has one line whose name does
    // not occur in the other list.
    QHash<QString, QStringList> lists{
        {QStringLiteral("7"),
         {QStringLiteral("1^beta^05-Jan-2004"), QStringLiteral("^hidden^01-Jan-2004"),
          QStringLiteral("2^Alpha^28-Feb-2003"), QStringLiteral("3^gamma^10-Mar-2004 08:15")}},
        {QStringLiteral("8"), {QStringLiteral("9^other patient^01-Jan-2000")}},
    };
    QPointer<TestView> view;
};

} // namespace

TEST_F(TzvCoverXTest, ListsTheLinesWithARowTextSortedAsSetUp)
{
    // In the date rows the order follows the year: Alpha is from 2003, beta from January and gamma
    // from March 2004. Sorted as text, the days 05, 10 and 28 would give beta, gamma, Alpha.
    const struct
    {
        const char *name;
        int sort;
        QStringList names;
        testkit::ShownArrow arrow; // up while the column sorts ascending
    } rows[] = {
        {"text ascending, without case", 1, {"Alpha", "beta", "gamma"}, testkit::ShownArrow::Up},
        {"text descending", -1, {"gamma", "beta", "Alpha"}, testkit::ShownArrow::Down},
        {"dates by date, not by text", 2, {"Alpha", "beta", "gamma"}, testkit::ShownArrow::Up},
        {"dates descending: newest first", -2, {"gamma", "beta", "Alpha"}, testkit::ShownArrow::Down},
        {"the reply's order", 0, {"beta", "Alpha", "gamma"}, testkit::ShownArrow::None},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        delete view.data();
        make(row.sort);
        ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
        EXPECT_EQ(shown(), row.names);
        EXPECT_EQ(view->SortColumn(), row.sort);
        view->resize(400, 300);
        view->show();
        EXPECT_EQ(view->lvItems->header()->isSortIndicatorShown(), row.sort != 0);
        if (row.sort != 0) {
            // The header counts sections from 0 and has no sign, so a sort of -2 is section 1.
            EXPECT_EQ(view->lvItems->header()->sortIndicatorSection(), qAbs(row.sort) - 1);
            EXPECT_EQ(testkit::shownSortArrow(view->lvItems->header()), row.arrow);
        }
    }
}

TEST_F(TzvCoverXTest, LoadsTheDetailOfTheSelectedRowByItsKeptLineAfterASort)
{
    make(-2);
    ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
    EXPECT_EQ(view->gboxCaptionFrame->title(), QStringLiteral("Test Detail"));
    // A click on the name column's header sorts by name: the rows move, their lines with them.
    Q_EMIT view->lvItems->header()->sectionClicked(0);
    ASSERT_EQ(shown(), (QStringList{"Alpha", "beta", "gamma"}));
    view->lvItems->setCurrentItem(view->lvItems->topLevelItem(0));
    // Alpha was last under the date sort and second in the reply. Finding its line at row 0 shows
    // that the line moved with the row and is not looked up by an old position.
    EXPECT_EQ(view->ItemLine(0), QStringLiteral("2^Alpha^28-Feb-2003"));
    EXPECT_EQ(server.lastArgument(QStringLiteral("TEST DETAIL")), QStringLiteral("7^2"));
    EXPECT_EQ(view->DetailView->toPlainText(), QStringLiteral("detail of 7^2"));
}

// A row shows its cells from its line's text, and a text set on it afterwards wins: it is
// what the row shows and what a header click sorts it by.
TEST_F(TzvCoverXTest, ATextSetOnARowIsShownAndSortedBy)
{
    make(-2);
    ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
    ASSERT_EQ(shown(), (QStringList{"gamma", "beta", "Alpha"}));
    EXPECT_EQ(shown(1), (QStringList{"10-Mar-2004 08:15", "05-Jan-2004", "28-Feb-2003"}));
    // Changes what the row displays, not the line kept for it.
    view->lvItems->topLevelItem(2)->setText(0, QStringLiteral("zeta"));
    EXPECT_EQ(shown(), (QStringList{"gamma", "beta", "zeta"}));
    Q_EMIT view->lvItems->header()->sectionClicked(0);
    // Sorted by its original text, this row would come first; with the new text it comes last.
    EXPECT_EQ(shown(), (QStringList{"beta", "gamma", "zeta"}));
    EXPECT_EQ(view->ItemLine(2), QStringLiteral("2^Alpha^28-Feb-2003"));
}

TEST_F(TzvCoverXTest, APatientCommitReloadsAndAReplyForAnEarlierLoadIsDropped)
{
    make();
    ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
    // Keeps the reply of the next load back, so the patient can change while that load is still
    // running.
    host.session()->setHoldAsyncReplies(true);
    view->RefreshList();
    const RpcHandle first = view->loadingHandle();
    ASSERT_NE(first, 0);

    // The patient changes while the first reply is held: it belongs to patient 7.
    host.patient()->setDFN(8);
    host.patient()->fireCommitted();
    EXPECT_NE(view->loadingHandle(), first);
    EXPECT_TRUE(host.session()->abortedHandles().contains(first));
    // Makes the fake deliver the aborted call's reply anyway, so the view itself has to recognise
    // and drop it.
    host.session()->setDeliverRepliesAfterAbort(true);
    host.session()->releaseAsyncReplies();
    ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
    // Gives a late reply the chance to arrive before the rows are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), QStringList{"other patient"});
    // One request from make(), one from RefreshList() and one from the commit for patient 8.
    EXPECT_EQ(server.argumentsOf(QStringLiteral("TEST LIST")), (QStringList{"7", "7", "8"}));
}

TEST_F(TzvCoverXTest, AFailedLoadNeverReadsAsAnEmptyList)
{
    // With Reply the call starts and its failure arrives later; with Start the call cannot even
    // begin and the error is thrown at the caller of RefreshList().
    enum class Fault { Reply, Start };
    const struct
    {
        const char *name;
        int dfn; // the patient of the reload
        Fault fault;
        QStringList names; // what stays listed
        const char *status;
    } rows[] = {
        {"the reply fails: this patient's rows stay", 7, Fault::Reply, {"Alpha", "beta", "gamma"}, "from the earlier load"},
        {"the call is refused (server gone): the rows stay", 7, Fault::Start, {"Alpha", "beta", "gamma"},
         "from the earlier load"},
        {"another patient's reply fails: nothing of patient 7 stays", 8, Fault::Reply, {}, "nothing is listed"},
        {"another patient's call is refused", 8, Fault::Start, {}, "nothing is listed"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        delete view.data();
        host.patient()->setDFN(7);
        // Set again for each row, because the previous one may have left the list call failing.
        server.on(QStringLiteral("TEST LIST"), [this](const testkit::FakeCall &call) {
            return FakeReply::list(lists.value(testkit::VisitFixture::argumentText(call.params)));
        });
        make();
        ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
        ASSERT_EQ(shown().size(), 3);

        // No commit is fired, so the RefreshList() below is the one reload for the new DFN.
        host.patient()->setDFN(row.dfn);
        if (row.fault == Fault::Reply) {
            server.onFailure(QStringLiteral("TEST LIST"), QStringLiteral("The server is down"));
            view->RefreshList();
            ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
        } else {
            // The caller gets the error to show (a click's box, the host's call).
            host.session()->failNext(QStringLiteral("RPCAsync"), QStringLiteral("The server is down"));
            EXPECT_THROW(view->RefreshList(), Error);
            // No wait is needed here: a call that did not start must not leave a handle behind, or
            // the view would seem to load for ever.
            EXPECT_TRUE(loaded());
        }
        // Old rows may stay only if they belong to the patient just asked for; listing patient 7's
        // rows for patient 8 would mislead.
        EXPECT_EQ(shown(), row.names);
        EXPECT_TRUE(view->isLoadFailed());
        const QString status = view->pnlStatus->text();
        EXPECT_TRUE(status.startsWith(QStringLiteral("Loading failed"))) << status.toStdString();
        EXPECT_TRUE(status.contains(QStringLiteral("The server is down."))) << status.toStdString();
        EXPECT_TRUE(status.contains(QString::fromLatin1(row.status))) << status.toStdString();
        EXPECT_TRUE(status.contains(QStringLiteral("Press F5 to try again."))) << status.toStdString();
    }

    // F5 tries again; the failure's text goes with the failure.
    server.on(QStringLiteral("TEST LIST"), [this](const testkit::FakeCall &call) {
        return FakeReply::list(lists.value(testkit::VisitFixture::argumentText(call.params)));
    });
    view->resize(400, 300);
    view->show();
    view->lvItems->setFocus();
    QTest::keyClick(view->lvItems, Qt::Key_F5);
    // The last row left an empty list for patient 8, so the wait asks for rows too and not just
    // for an ended load.
    ASSERT_TRUE(testkit::waitFor([&] { return loaded() && !shown().isEmpty(); }));
    EXPECT_EQ(shown(), QStringList{"other patient"});
    EXPECT_FALSE(view->isLoadFailed());
    EXPECT_TRUE(view->pnlStatus->text().isEmpty());
}

TEST_F(TzvCoverXTest, AnEmptyAnswerSaysSoAndAFailureAfterItStillSaysItFailed)
{
    server.onList(QStringLiteral("TEST LIST"), {});
    make();
    ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
    EXPECT_EQ(view->pnlStatus->text(), QStringLiteral("No data found."));
    EXPECT_FALSE(view->isLoadFailed());

    // The earlier "none" is no answer now: the status must not keep saying it.
    server.onFailure(QStringLiteral("TEST LIST"), QString());
    view->RefreshList();
    ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
    EXPECT_TRUE(view->isLoadFailed());
    EXPECT_TRUE(view->pnlStatus->text().contains(QStringLiteral("nothing is listed"))) << view->pnlStatus->text().toStdString();
    // The failure was scripted with an empty text, and the status says so in words instead of
    // ending without a reason.
    EXPECT_TRUE(view->pnlStatus->text().contains(QStringLiteral("no reason was given."))) << view->pnlStatus->text().toStdString();
}

TEST_F(TzvCoverXTest, AFailedDetailIsShownAndTheViewStaysUsable)
{
    make();
    ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
    server.onFailure(QStringLiteral("TEST DETAIL"), QStringLiteral("No detail today"));
    testkit::ScriptedPrompts prompts;
    // Scripted before the selection, since selecting the row loads the detail at once and shows
    // the box from within setCurrentItem().
    prompts.answer(ui::IDOK, QStringLiteral("No detail today"));
    view->lvItems->setCurrentItem(view->lvItems->topLevelItem(1));
    // LoadDetail sets its text after the call has returned, so a call that throws leaves the pane
    // empty.
    EXPECT_TRUE(view->DetailView->toPlainText().isEmpty());
}

TEST_F(TzvCoverXTest, ADestroyedViewLetsGoOfThePatientAndAbortsItsLoad)
{
    make();
    ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
    EXPECT_EQ(host.patient()->sinkCount(), 1);
    host.session()->setHoldAsyncReplies(true);
    view->RefreshList();
    // Read before the view is deleted, to find the call among the aborted handles afterwards.
    const RpcHandle pending = view->loadingHandle();
    delete view.data();
    EXPECT_EQ(host.patient()->sinkCount(), 0);
    EXPECT_TRUE(host.session()->abortedHandles().contains(pending));
    host.session()->setDeliverRepliesAfterAbort(true);
    host.session()->releaseAsyncReplies();
    QCoreApplication::processEvents(); // the late reply finds no view and is dropped
}

TEST_F(TzvCoverXTest, TheLayoutTextComesBackAndABadOneChangesNothing)
{
    make();
    ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
    // The layout text holds the splitter sizes, the column widths and the signed sort column;
    // setting it sorts the rows already loaded, without another load.
    view->setViewLayout(QStringLiteral("splitter=120,80;columns=150,90;sort=-2"));
    EXPECT_EQ(view->SortColumn(), -2);
    EXPECT_EQ(view->lvItems->columnWidth(0), 150);
    EXPECT_EQ(shown(), (QStringList{"gamma", "beta", "Alpha"}));
    const QString layout = view->Layout();
    EXPECT_TRUE(layout.contains(QStringLiteral("columns=150,90;sort=-2"))) << layout.toStdString();

    // Only the splitter part is malformed. The valid widths and sort behind it must not be applied
    // either, so a layout is taken whole or not at all.
    view->setViewLayout(QStringLiteral("splitter=x;columns=10,10;sort=1"));
    EXPECT_EQ(view->SortColumn(), -2);
    EXPECT_EQ(view->lvItems->columnWidth(0), 150);
}

TEST_F(TzvCoverXTest, WidthsALayoutRestoredOrTheUserDraggedStayThroughLaterLoads)
{
    // Until then each load fits the columns to their texts.
    make();
    ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
    EXPECT_FALSE(view->ColumnsChosen());
    // Longer than the names so far, so a column fitted to its texts has to grow at the next load.
    lists[QStringLiteral("7")] << QStringLiteral("4^a much longer name than any before it^01-Apr-2004");
    view->RefreshList();
    ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
    const int fitted = view->lvItems->columnWidth(0);
    EXPECT_GT(fitted, view->lvItems->fontMetrics().horizontalAdvance(QStringLiteral("a much longer name than any before it")));

    // The host restores the user's layout: the next loads keep its widths.
    view->setViewLayout(QStringLiteral("splitter=120,80;columns=60,90;sort=1"));
    // From here on the widths count as chosen, and 60 stays although the long name would need far
    // more.
    EXPECT_TRUE(view->ColumnsChosen());
    view->RefreshList();
    ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
    EXPECT_EQ(view->lvItems->columnWidth(0), 60);
    // Another patient's rows too.
    host.patient()->setDFN(8);
    host.patient()->fireCommitted();
    // Waits for the other patient's row as well, so the width is checked after the new rows are
    // in.
    ASSERT_TRUE(testkit::waitFor([&] { return loaded() && shown() == QStringList{"other patient"}; }));
    EXPECT_EQ(view->lvItems->columnWidth(0), 60);

    // A width the user drags on a view that fitted its columns is kept as well.
    make();
    view->resize(400, 300);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
    QHeaderView *header = view->lvItems->header();
    // The last pixel of the first column, where a press takes hold of its border: a column at 0
    // that is 100 wide gives 99. The drag then moves it 40 pixels to the right.
    const int edge = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + 40, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 40, y));
    const int dragged = view->lvItems->columnWidth(0);
    // If the dragged width happened to equal the fitted one, the last check could not tell a kept
    // width from a newly fitted one.
    ASSERT_NE(dragged, header->sectionSizeHint(0));
    EXPECT_TRUE(view->ColumnsChosen());
    view->RefreshList();
    ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
    EXPECT_EQ(view->lvItems->columnWidth(0), dragged);
}

TEST_F(TzvCoverXTest, AViewWhoseFirstLoadIsRefusedIsStillMadeAndSaysSo)
{
    host.session()->failNext(QStringLiteral("RPCAsync"), QStringLiteral("No longer connected"));
    {
        testkit::ScriptedPrompts prompts;
        // The first load starts inside Initialize(), so its error is shown in a box there and
        // make() still returns a view.
        prompts.answer(ui::IDOK, QStringLiteral("No longer connected"));
        make();
    }
    EXPECT_TRUE(view->isLoadFailed());
    EXPECT_TRUE(view->pnlStatus->text().contains(QStringLiteral("nothing is listed"))) << view->pnlStatus->text().toStdString();
    EXPECT_EQ(host.patient()->sinkCount(), 1) << "it still follows the patient";
    // The refusal was set for one call only, so the reload that this commit starts goes through,
    // even with the same DFN.
    host.patient()->fireCommitted();
    ASSERT_TRUE(testkit::waitFor([&] { return loaded() && !shown().isEmpty(); }));
    EXPECT_FALSE(view->isLoadFailed());
}
