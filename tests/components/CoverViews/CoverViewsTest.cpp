/*
 * Runs the cover sheet views against a fake host and a scripted server, and checks what a user
 * would see and which calls the server gets. A test puts raw caret-separated lines in
 * answers.lists, opens a view by ProgID, waits until loaded() holds, then clicks, presses keys or
 * fires host events and compares rows, status, detail and call arguments. The lines have to be in
 * place before the view opens, since opening it starts the first load. Views opened one after
 * another in a test share the host and server, so changes to those carry over.
 */
#include "common/components/FrameworkClassIds.h"
#include "common/components/IzvCoverX.h"
#include "common/help/HelpWindow.h"
#include "common/session/zvInit.h"
#include "platform/com/ClassRegistry.h"
#include "platform/Error.h"
#include "platform/com/OleControl.h"
#include "testkit/LocaleGuard.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/WaitFor.h"
#include "testkit/controls/DateControlLibraries.h"
#include "testkit/host/FakeHost.h"
#include "testkit/host/FrameworkAnswers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace zv;

namespace {

// Joins the build's component directory, the name and ".so": "JOVVisits" becomes JOVVisits.so in
// ZV_COMPONENT_DIR.
QString library(const char *name)
{
    return QStringLiteral(ZV_COMPONENT_DIR "/") + QString::fromLatin1(name) + QStringLiteral(".so");
}

// One view of the host's cover sheet, made by its ProgID and placed on a window.
class CoverViewsTest : public ::testing::Test
{
protected:
    // Sets the patient and location that the expected call arguments are built from: 7 alone for
    // most lists, "7^23" for the reminders.
    void SetUp() override
    {
        ReleaseAll();
        for (const char *name : {"JOVAlerts", "JOVMedList", "JOVVisits", "JOVCrises", "JOVReminders", "JOVLabOrders",
                                 "JOVConsultOrders"})
            testkit::registerComponentFile(library(name));
        host.patient()->setDFN(7);
        host.encounter()->setLocationIEN(23);
    }
    void TearDown() override
    {
        // The view goes first, while the host and server it was opened against still exist; the
        // fixture's members are destroyed only after TearDown.
        close();
        ReleaseAll();
    }

    // Replaces whatever view was open, so a test can call this in a loop. The returned widget
    // lives until the next open() or close(), and so do the objects found below it.
    QWidget &open(const QString &progId)
    {
        close();
        control = com::ClassRegistry::instance().create<com::IOleControl>(progId);
        window = new QWidget;
        QWidget *view = control->controlWidget(window);
        view->resize(400, 300);
        window->show();
        return *view;
    }
    // Ends the control before its window: it is told to terminate, then released, and only then is
    // the window deleted. A second call does nothing, since control is null by then and the
    // QPointer has cleared itself.
    void close()
    {
        if (control)
            control->controlTerminate();
        control.reset();
        delete window.data();
    }
    // Looked up anew on each call, because every open() makes another window. A view has to be
    // open, as the result is dereferenced unchecked.
    QTreeWidget &list() const { return *window->findChild<QTreeWidget *>(QStringLiteral("lvItems")); }
    // Tells that no load is running, not that it went well: a failure text in the status counts as
    // loaded too, so tests of failures read the status afterwards.
    bool loaded() const { return window->findChild<QLabel *>(QStringLiteral("pnlStatus"))->text() != QStringLiteral("Loading..."); }
    // One string for each row in display order, its cells joined with a bar, such as
    // "LAB|10-Feb-2004|FUTURE".
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < list().topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < list().columnCount(); ++c)
                cells << list().topLevelItem(i)->text(c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    QStringList headers() const
    {
        QStringList out;
        for (int c = 0; c < list().columnCount(); ++c)
            out << list().headerItem()->text(c);
        return out;
    }
    // Selects row i as a click does; the detail memo's text afterwards.
    QString select(int i)
    {
        // Whatever the focus chose before is forgotten, with its calls.
        list().setCurrentItem(nullptr);
        // From here the log holds the calls of this click alone. Calls made before it, the list's
        // own among them, are gone, so they have to be checked before select().
        server.clearLog();
        // The rectangle is in viewport coordinates, which is why the click goes to the viewport
        // and not to the tree widget.
        const QRect r = list().visualItemRect(list().topLevelItem(i));
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, r.center());
        // Read without waiting, so the detail has to be in place by the time the click returns.
        return window->findChild<QPlainTextEdit *>(QStringLiteral("DetailView"))->toPlainText();
    }

    // The expected dates carry English month names such as "Feb", so the locale is fixed for the
    // whole test.
    testkit::LocaleGuard locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    // Keep this order: server is built on the host's session and answers on server. Destruction
    // runs the other way, so the control's pointer goes before the objects it works with.
    testkit::FakeHost host;
    testkit::VisitFixture server{*host.session()};
    testkit::FrameworkAnswers answers{server};
    std::shared_ptr<com::IOleControl> control;
    QPointer<QWidget> window;
};

} // namespace

// Takes the views through one cycle: load, headings, rows, then the detail of the first row. Each
// table entry pairs the raw server lines with the exact rows and arguments expected from them.
TEST_F(CoverViewsTest, EachViewListsItsRowsAndLoadsTheDetailOfTheSelectedOne)
{
    const struct
    {
        QString progId;
        // Prefix of the view's server calls: "JOVOENCV" gives "JOVOENCV LIST" and "JOVOENCV
        // DETAIL".
        const char *space;
        QString caption;
        QStringList columns;
        QString detailTitle;
        // Lines as the server sends them. Dates count years from 1700, so 3040105.093 is year 304
        // + 1700 = 2004, January 5, 09:30.
        QStringList lines;
        // Rows in display order, which is often not the server's: visits come newest first, so V2
        // of February precedes V1 of January. Alerts, crises and lab orders drop a line without an
        // id, while visits still list it. The consult view shows its date unconverted, as 3040105.
        QStringList rows;
        // The patient's number, followed for the reminders by the encounter's location.
        QString listArguments;
        QString detailArguments; // of the first row shown
    } views[] = {
        {frameworkids::alertsProgId(), "JOVOXQCV", "Alerts", {"Alert"}, "Alert Detail",
         {"11^Abnormal lab result", "^no id, not listed", "12^Consult resulted"},
         {"Abnormal lab result", "Consult resulted"}, "7", "7^11"},
        {frameworkids::visitsProgId(), "JOVOENCV", "Appointments/Visits", {"Appointment/Visit", "Date", "Status"},
         "Appointment/Visit Detail",
         {"V1^GENERAL CLINIC^3040105.093^CHECKED OUT", "V2^LAB^3040210^FUTURE", "^NO ID^3031201^NO ACTION"},
         {"LAB|10-Feb-2004|FUTURE", "GENERAL CLINIC|05-Jan-2004 09:30|CHECKED OUT", "NO ID|01-Dec-2003|NO ACTION"},
         "7", "7^V2"},
        {frameworkids::crisesProgId(), "JOVOCACV", "Crisis Alerts", {"Crisis Alert", "Date"}, "Crisis Detail",
         {"501^C^Crisis note^^3040105", "^W^not listed^^3040106"}, {"Crisis note|05-Jan-2004"}, "7", "501"},
        {frameworkids::remindersProgId(), "JOVORMCV", "Reminders", {"Reminder", "Date"}, "Reminder Detail",
         {"R1^Flu shot^DUE NOW", "R2^Colon screen^3040301"}, {"Colon screen|01-Mar-2004", "Flu shot|DUE NOW"},
         "7^23", "7^R2"},
        {frameworkids::labOrdersProgId(), "JOVOLRCV", "Lab Orders", {"Lab Order", "Status", "Date"},
         "Lab Order Detail", {"L1^GLUCOSE^3040105^PENDING", "^CBC^3040105^ACTIVE"},
         {"GLUCOSE|PENDING|05-Jan-2004"}, "7", "7^L1^L1"},
        {frameworkids::consultOrdersProgId(), "JOVOCNCV", "Consult Orders", {"Service", "Date", "Status"},
         "Consult Order Detail", {"C1^CARDIOLOGY^3040105^PENDING", "C2^NEUROLOGY^3031202^COMPLETE"},
         {"CARDIOLOGY|3040105|PENDING", "NEUROLOGY|3031202|COMPLETE"}, "7", "7^C1"},
        {frameworkids::medListProgId(), "JOVORXCV", "Medications", {"Medication", "Status", "Issue Date"},
         "Medication Detail",
         {"M1;O^METFORMIN 500MG^^^^^^^ACTIVE^^^^^^3040105", "M2;I^INSULIN^^^^^^^EXPIRED^^^^^^3040210"},
         {"INSULIN|EXPIRED|10-Feb-2004", "METFORMIN 500MG|ACTIVE|05-Jan-2004"}, "7", "7^M2;I"},
    };
    for (const auto &view : views) {
        SCOPED_TRACE(view.progId.toStdString());
        const QString space = QString::fromLatin1(view.space);
        // The view asks for its list on opening, so the answer is set first.
        answers.lists[space] = view.lines;
        server.clearLog();
        QWidget &widget = open(view.progId);
        ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
        EXPECT_EQ(widget.findChild<QLabel *>(QStringLiteral("pnlCaptionBar"))->text(), view.caption);
        EXPECT_EQ(headers(), view.columns);
        EXPECT_EQ(widget.findChild<QGroupBox *>(QStringLiteral("gboxCaptionFrame"))->title(), view.detailTitle);
        EXPECT_EQ(com::requireInterface<IzvCoverX>(control)->DetailTitle(), view.detailTitle);
        // Comparing with a one-element list also proves that opening the view asked for the list
        // once, not twice. This has to come before select(), which empties the log.
        EXPECT_EQ(server.argumentsOf(space + QStringLiteral(" LIST")), QStringList{view.listArguments});
        EXPECT_EQ(rows(), view.rows);
        const QString detail = select(0);
        // The crisis sample is of type C, whose text is fetched as a note by its id alone, hence
        // the argument "501" without the patient.
        const QString detailRpc = space == QLatin1String("JOVOCACV") ? QStringLiteral("TIU GET RECORD TEXT")
                                                                     : space + QStringLiteral(" DETAIL");
        EXPECT_EQ(server.argumentsOf(detailRpc), QStringList{view.detailArguments});
        EXPECT_FALSE(detail.isEmpty());
    }
}

// These three views list a line that has no id. Clicking such a row has to leave the detail empty
// and send no detail call, as there is nothing to ask for.
TEST_F(CoverViewsTest, ARowWithoutAnIdLoadsNoDetail)
{
    for (const char *space : {"JOVOENCV", "JOVORMCV", "JOVOCNCV"}) {
        SCOPED_TRACE(space);
        // The empty first piece is the missing id; the same line serves all three views, since
        // just the row count and the detail matter here.
        answers.lists[QString::fromLatin1(space)] = {QStringLiteral("^NO ID^3040105^X")};
    }
    for (const QString &progId : {frameworkids::visitsProgId(), frameworkids::remindersProgId(),
                                  frameworkids::consultOrdersProgId()}) {
        SCOPED_TRACE(progId.toStdString());
        open(progId);
        ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
        ASSERT_EQ(list().topLevelItemCount(), 1);
        EXPECT_TRUE(select(0).isEmpty());
        for (const QString &name : server.calledNames())
            EXPECT_FALSE(name.endsWith(QStringLiteral(" DETAIL"))) << name.toStdString();
    }
}

// The type letter in the second piece picks the call. A asks with the patient alone, F with
// patient and id, and the others, a missing letter included, fetch a note text by id.
TEST_F(CoverViewsTest, ACrisisDetailFollowsItsTypeLetter)
{
    answers.lists[QStringLiteral("JOVOCACV")] = {
        QStringLiteral("1^A^Adverse reaction^^3040101"), QStringLiteral("2^F^Record flag^^3040102"),
        QStringLiteral("3^W^Warning^^3040103"), QStringLiteral("4^D^Directive^^3040104"),
        QStringLiteral("5^^No letter^^3040105")};
    open(frameworkids::crisesProgId());
    ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
    const struct
    {
        // Index in the list as shown, which is sorted by name: Directive comes fourth from the
        // server but stands at row 1, while Record flag moves from second to row 3.
        int row;
        const char *rpc;
        const char *arguments;
    } rows[] = {{0, "JOVOCACV DETAIL", "7"},       // Adverse reaction
                {1, "TIU GET RECORD TEXT", "4"},   // Directive
                {2, "TIU GET RECORD TEXT", "5"},   // No letter
                {3, "JOVOCACV PRF", "7^2"},        // Record flag
                {4, "TIU GET RECORD TEXT", "3"}};  // Warning
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        select(row.row);
        // select() emptied the log, so this also shows that no second call went out for the row.
        EXPECT_EQ(server.calledNames(), QStringList{QString::fromLatin1(row.rpc)});
        EXPECT_EQ(server.lastArgument(QString::fromLatin1(row.rpc)), QString::fromLatin1(row.arguments));
    }
}

TEST_F(CoverViewsTest, TheMedicationGroupsFilterByStatusAndOrderType)
{
    answers.lists[QStringLiteral("JOVORXCV")] = {
        QStringLiteral("1;O^OUT ACTIVE^^^^^^^ACTIVE^^^^^^3040105"),
        QStringLiteral("2;I^IN ACTIVE^^^^^^^active (on hold)^^^^^^3040104"),
        QStringLiteral("3;E^E PENDING^^^^^^^PENDING^^^^^^3040103"),
        QStringLiteral("4^NO TYPE^^^^^^^ACTIVE^^^^^^3040102"),
        QStringLiteral("5;X^OTHER TYPE^^^^^^^ACTIVE^^^^^^3040101")};
    QWidget &widget = open(frameworkids::medListProgId());
    ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
    const struct
    {
        // Button numbers within the two groups. Status 0 takes all and 1 the active ones, where
        // "active (on hold)" counts as active in spite of its case and ending. For inOut, 0 takes
        // both sides, 1 takes O and E, and 2 takes I.
        int status, inOut;
        QStringList names;
    } rows[] = {
        {0, 0, {"OUT ACTIVE", "IN ACTIVE", "E PENDING"}},
        {0, 1, {"OUT ACTIVE", "E PENDING"}},
        {0, 2, {"IN ACTIVE"}},
        {1, 0, {"OUT ACTIVE", "IN ACTIVE"}},
        {1, 1, {"OUT ACTIVE"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(row.status).arg(row.inOut).toStdString());
        // Counted before the clicks. A pass makes two clicks, so the check below asks for a higher
        // count and not for an exact one.
        const int calls = server.countOf(QStringLiteral("JOVORXCV LIST"));
        QTest::mouseClick(widget.findChild<QRadioButton *>(QStringLiteral("rgrpStatus(%1)").arg(row.status)), Qt::LeftButton);
        QTest::mouseClick(widget.findChild<QRadioButton *>(QStringLiteral("rgrpInOut(%1)").arg(row.inOut)), Qt::LeftButton);
        ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
        EXPECT_GT(server.countOf(QStringLiteral("JOVORXCV LIST")), calls) << "a click reloads";
        QStringList names;
        for (int i = 0; i < list().topLevelItemCount(); ++i)
            names << list().topLevelItem(i)->text(0);
        EXPECT_EQ(names, row.names);
    }
}

// The view registers for a server event named after its patient, and has to move that registration
// along when the patient changes. A leftover TKC.7.VST would make the view reload for a patient it
// no longer shows.
TEST_F(CoverViewsTest, TheVisitsFollowThePatientsVisitEvent)
{
    answers.lists[QStringLiteral("JOVOENCV")] = {QStringLiteral("V1^CLINIC^3040105^DONE")};
    open(frameworkids::visitsProgId());
    ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
    EXPECT_EQ(host.session()->registeredEvents(), QStringList{QStringLiteral("TKC.7.VST")});

    host.patient()->setDFN(8);
    host.patient()->fireCommitted();
    ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
    // Comparing the whole list proves both halves of the change: the new event is registered and
    // the old one is gone.
    EXPECT_EQ(host.session()->registeredEvents(), QStringList{QStringLiteral("TKC.8.VST")});

    answers.lists[QStringLiteral("JOVOENCV")] << QStringLiteral("V2^LAB^3040106^DONE");
    host.session()->fireServerEvent(QStringLiteral("TKC.8.VST"));
    // Waits for the second row and not for loaded(), as the row itself is the proof that the event
    // brought a fresh list.
    ASSERT_TRUE(testkit::waitFor([&] { return list().topLevelItemCount() == 2; }));
    // One call for opening with patient 7, one for the change to patient 8, and one for the server
    // event.
    EXPECT_EQ(server.argumentsOf(QStringLiteral("JOVOENCV LIST")), (QStringList{"7", "8", "8"}));

    close();
    // A closed view must leave nothing behind in the host: a sink or event still registered would
    // call into a control that has ended.
    EXPECT_TRUE(host.session()->registeredEvents().isEmpty());
    EXPECT_EQ(host.patient()->sinkCount(), 0);
}

// Reminders depend on the location as well as on the patient, so a committed encounter has to
// bring a new list with the new location, "7^31" in place of "7^23". The sink has to go when the
// view closes.
TEST_F(CoverViewsTest, TheRemindersReloadForANewEncounter)
{
    open(frameworkids::remindersProgId());
    ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
    host.encounter()->setLocationIEN(31);
    host.encounter()->fireCommitted();
    ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
    EXPECT_EQ(server.argumentsOf(QStringLiteral("JOVORMCV LIST")), (QStringList{"7^23", "7^31"}));
    close();
    EXPECT_EQ(host.encounter()->sinkCount(), 0);
}

// Tells two failures apart. When the same patient's list can't be refreshed, the old rows still
// belong to that patient and stay, marked as from an earlier load. When the patient has changed,
// the old rows would be someone else's and have to go.
TEST_F(CoverViewsTest, EveryViewKeepsOrClearsItsRowsOnAFailedLoadAndSaysItFailed)
{
    const struct
    {
        QString progId;
        const char *space;
        QString line;
    } views[] = {
        {frameworkids::alertsProgId(), "JOVOXQCV", "11^Abnormal lab result"},
        {frameworkids::medListProgId(), "JOVORXCV", "M1;O^METFORMIN 500MG^^^^^^^ACTIVE^^^^^^3040105"},
        {frameworkids::visitsProgId(), "JOVOENCV", "V1^GENERAL CLINIC^3040105.093^CHECKED OUT"},
        {frameworkids::crisesProgId(), "JOVOCACV", "501^C^Crisis note^^3040105"},
        {frameworkids::remindersProgId(), "JOVORMCV", "R1^Flu shot^DUE NOW"},
        {frameworkids::labOrdersProgId(), "JOVOLRCV", "L1^GLUCOSE^3040105^PENDING"},
        {frameworkids::consultOrdersProgId(), "JOVOCNCV", "C1^CARDIOLOGY^3040105^PENDING"},
    };
    for (const auto &view : views) {
        SCOPED_TRACE(view.progId.toStdString());
        const QString space = QString::fromLatin1(view.space);
        // The pass before left the host at patient 8, so it is put back before the next view
        // opens.
        host.patient()->setDFN(7);
        answers.lists[space] = {view.line};
        QWidget &widget = open(view.progId);
        ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
        ASSERT_EQ(list().topLevelItemCount(), 1);
        // Reads the label afresh on each use, since the text changes several times in a pass.
        auto status = [&] { return widget.findChild<QLabel *>(QStringLiteral("pnlStatus"))->text(); };

        // The host asks for the list again while the server is gone: its call gets the error,
        // the patient's rows stay under a status that says they may be out of date.
        host.session()->failNext(QStringLiteral("RPCAsync"), QStringLiteral("The connection was lost."));
        // A call from the host gets the failure as an exception; a user's click, by contrast, gets
        // a message box, as the medication filter test shows.
        EXPECT_THROW(com::requireInterface<IzvCoverX>(control)->RefreshList(), Error);
        EXPECT_EQ(list().topLevelItemCount(), 1);
        EXPECT_TRUE(status().contains(QStringLiteral("The connection was lost."))) << status().toStdString();
        EXPECT_TRUE(status().contains(QStringLiteral("earlier load"))) << status().toStdString();

        // F5 in the list tries again.
        list().setFocus();
        QTest::keyClick(&list(), Qt::Key_F5);
        // The session was told to fail one call only, so this retry gets through and must also
        // clear the warning from the status.
        ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
        EXPECT_EQ(list().topLevelItemCount(), 1);
        EXPECT_TRUE(status().isEmpty()) << status().toStdString();

        // Another patient whose list fails: patient 7's rows go, the status says why.
        server.onFailure(space + QStringLiteral(" LIST"), QStringLiteral("M ERROR=<UNDEFINED>"));
        // This time the failure is the server's answer to the list call itself, and it is set up
        // before the commit that makes the view ask.
        host.patient()->setDFN(8);
        host.patient()->fireCommitted();
        // loaded() holds here although the load failed, because the status then shows the failure
        // and no longer "Loading...".
        ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
        EXPECT_EQ(list().topLevelItemCount(), 0);
        EXPECT_TRUE(status().contains(QStringLiteral("nothing is listed"))) << status().toStdString();
        EXPECT_TRUE(status().contains(QStringLiteral("M ERROR=<UNDEFINED>"))) << status().toStdString();
    }
}

// Unlike a failed refresh, a failed filter change leaves rows that answer a different question, so
// they are removed even though the patient is the same.
TEST_F(CoverViewsTest, AMedicationFilterChosenWhileTheServerIsGoneShowsTheErrorAndListsNothing)
{
    answers.lists[QStringLiteral("JOVORXCV")] = {QStringLiteral("1;O^OUT ACTIVE^^^^^^^ACTIVE^^^^^^3040105"),
                                                 QStringLiteral("2;I^IN EXPIRED^^^^^^^EXPIRED^^^^^^3040104")};
    QWidget &widget = open(frameworkids::medListProgId());
    ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
    ASSERT_EQ(list().topLevelItemCount(), 2);

    // The rows under "All" are not the answer to "Active": they go, and the click's error is shown.
    host.session()->failNext(QStringLiteral("RPCAsync"), QStringLiteral("No longer connected to the server."));
    testkit::ScriptedPrompts prompts;
    // The error box comes up inside the click, so its answer has to be scripted beforehand.
    prompts.answer(ui::IDOK, QStringLiteral("No longer connected to the server."));
    QTest::mouseClick(widget.findChild<QRadioButton *>(QStringLiteral("rgrpStatus(1)")), Qt::LeftButton);
    // Checked without waiting: the rows must be gone by the time the click returns, not at some
    // later load.
    EXPECT_EQ(list().topLevelItemCount(), 0);
    const QString status = widget.findChild<QLabel *>(QStringLiteral("pnlStatus"))->text();
    EXPECT_TRUE(status.startsWith(QStringLiteral("Loading failed, so nothing is listed"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("No longer connected to the server."))) << status.toStdString();

    // Back on the server, F5 lists what "Active" lets through.
    QTest::keyClick(&list(), Qt::Key_F5);
    // The choice of "Active" has to outlive the failure: of the two lines the expired one is
    // filtered out, which leaves one row. A view that fell back to "All" would show two.
    ASSERT_TRUE(testkit::waitFor([&] { return list().topLevelItemCount() == 1; }));
    EXPECT_EQ(list().topLevelItem(0)->text(0), QStringLiteral("OUT ACTIVE"));
}

// Loads a long name, then a longer one, then a short one into the same open view, so that the
// column has to grow on a reload and also shrink again.
TEST_F(CoverViewsTest, EachLoadFitsTheColumnsToTheirLongestText)
{
    const QString longName = QStringLiteral("METFORMIN HCL 500MG TAB TAKE ONE TABLET BY MOUTH TWICE A DAY WITH MEALS");
    // Built from the first name, so a width kept from the first load is sure to be too small for
    // it.
    const QString longer = longName + QStringLiteral(" FOR DIABETES (HOLD IF NOT EATING)");
    const struct
    {
        int dfn;
        QString name;
    } loads[] = {{7, longName}, {8, longer}, {9, QStringLiteral("ASPIRIN")}};
    QWidget &widget = open(frameworkids::medListProgId());
    ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
    widget.resize(300, 200); // narrower than any long name
    for (const auto &load : loads) {
        SCOPED_TRACE(load.name.toStdString());
        answers.lists[QStringLiteral("JOVORXCV")] = {
            QStringLiteral("1;O^%1^^^^^^^ACTIVE (ON HOLD PENDING RENEWAL)^^^^^^3040105").arg(load.name)};
        // The commit makes the view reload. This holds for the first entry too, where the number
        // is the 7 the view already has.
        host.patient()->setDFN(load.dfn);
        host.patient()->fireCommitted();
        ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
        ASSERT_EQ(list().topLevelItemCount(), 1);
        // Measured with the list's own font, as that is what its cells are drawn with.
        const QFontMetrics metrics(list().font());
        for (int c = 0; c < list().columnCount(); ++c) {
            SCOPED_TRACE(c);
            const QString text = list().topLevelItem(0)->text(c);
            // Strictly greater, because a cell also needs margins beside its text; a column just
            // as wide as the text would cut it.
            EXPECT_GT(list().columnWidth(c), metrics.horizontalAdvance(text)) << text.toStdString();
            EXPECT_GT(list().columnWidth(c), metrics.horizontalAdvance(list().headerItem()->text(c)));
        }
        // A short name after a long one gets its column back to size (the next columns move in).
        if (load.name == QLatin1String("ASPIRIN"))
            EXPECT_LT(list().columnWidth(0), metrics.horizontalAdvance(longName));
    }
}

// Each alert shows whole in its column, also when the window's font changes once the list
// is filled (the host gives its controls its own font when it places them).
TEST_F(CoverViewsTest, TheCrisisListShowsEachAlertWhole)
{
    answers.lists[QStringLiteral("JOVOCACV")] = {QStringLiteral("TIU1^C^Crisis note: fall risk^^3241001"),
                                                 QStringLiteral("TIU2^W^Warning: violent behavior^^3240901"),
                                                 QStringLiteral("PRF1^F^High risk for suicide^^3241005")};
    open(frameworkids::crisesProgId());
    ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
    ASSERT_EQ(list().topLevelItemCount(), 3);
    // The room a cell leaves its text: the style's margin on either side.
    const auto whole = [this] {
        // The style's margin plus one pixel, taken off on both sides below. With a style margin of
        // 2, a column of 100 leaves 100 - 2 * 3 = 94 for the text.
        const int margin = list().style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list()) + 1;
        // The fractional metrics avoid rounding a text down to a width that seems to fit.
        const QFontMetricsF metrics(list().font());
        QStringList cut;
        for (int i = 0; i < list().topLevelItemCount(); ++i) {
            for (int c = 0; c < list().columnCount(); ++c) {
                const QString text = list().topLevelItem(i)->text(c);
                if (metrics.horizontalAdvance(text) > list().columnWidth(c) - 2 * margin)
                    cut << text;
            }
        }
        return cut;
    };
    EXPECT_EQ(whole(), QStringList());
    for (const double points : {12.0, 15.5}) {
        SCOPED_TRACE(points);
        QFont font = window->font();
        font.setPointSizeF(points);
        // Setting the font on the window passes it down to the list, as when a host places the
        // control. The columns may be fitted again a little later through the event loop, so the
        // check below polls.
        window->setFont(font);
        EXPECT_TRUE(testkit::waitFor([&] { return whole().isEmpty(); })) << whole().join(QStringLiteral(", ")).toStdString();
    }
}

// Goes through a view by keyboard alone: into the list, down and up, a failed detail, a retry with
// Enter and on to the detail with Tab. At each step the marked row and the detail asked for have
// to agree.
TEST_F(CoverViewsTest, TheKeyboardReachesEachListAndShowsTheDetailOfTheRowItMarks)
{
    // Crisis alerts are not in this table, since their detail call depends on the type letter and
    // is not simply the prefix with " DETAIL".
    const struct
    {
        QString progId;
        const char *space;
        QStringList lines; // listed in this order
        // Arguments for the first and second row as shown. The lines above already stand in
        // display order, so the same index fits both.
        const char *detailArguments[2];
    } views[] = {
        {frameworkids::alertsProgId(), "JOVOXQCV", {"11^Abnormal lab result", "12^Consult resulted"}, {"7^11", "7^12"}},
        {frameworkids::medListProgId(), "JOVORXCV",
         {"M2;I^INSULIN^^^^^^^ACTIVE^^^^^^3040210", "M1;O^METFORMIN^^^^^^^ACTIVE^^^^^^3040105"}, {"7^M2;I", "7^M1;O"}},
        {frameworkids::visitsProgId(), "JOVOENCV", {"V2^LAB^3040210^FUTURE", "V1^CLINIC^3040105^DONE"}, {"7^V2", "7^V1"}},
        {frameworkids::remindersProgId(), "JOVORMCV", {"R1^Colon screen^3040301", "R2^Flu shot^DUE NOW"}, {"7^R1", "7^R2"}},
        {frameworkids::labOrdersProgId(), "JOVOLRCV", {"L1^CBC^3040105^ACTIVE", "L2^GLUCOSE^3040105^PENDING"},
         {"7^L1^L1", "7^L2^L2"}},
        {frameworkids::consultOrdersProgId(), "JOVOCNCV", {"C1^CARDIOLOGY^3040105^PENDING", "C2^NEUROLOGY^3031202^X"},
         {"7^C1", "7^C2"}},
    };
    for (const auto &view : views) {
        SCOPED_TRACE(view.progId.toStdString());
        const QString space = QString::fromLatin1(view.space);
        const QString detailRpc = space + QStringLiteral(" DETAIL");
        answers.lists[space] = view.lines;
        QWidget &widget = open(view.progId);
        ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
        auto *detail = widget.findChild<QPlainTextEdit *>(QStringLiteral("DetailView"));
        ASSERT_EQ(list().topLevelItemCount(), 2);

        // The first Down in a list with no current row marks the first row, with its detail.
        list().setFocus();
        list().setCurrentItem(nullptr);
        // Forgets calls caused by giving the list the focus, so that the comparison below sees
        // those of the Down key alone.
        server.clearLog();
        QTest::keyClick(&list(), Qt::Key_Down);
        ASSERT_EQ(list().currentItem(), list().topLevelItem(0));
        EXPECT_TRUE(list().topLevelItem(0)->isSelected());
        EXPECT_EQ(server.argumentsOf(detailRpc), QStringList{QString::fromLatin1(view.detailArguments[0])});
        EXPECT_FALSE(detail->toPlainText().isEmpty());
        QTest::keyClick(&list(), Qt::Key_Down);
        EXPECT_TRUE(list().topLevelItem(1)->isSelected());
        EXPECT_EQ(server.lastArgument(detailRpc), QString::fromLatin1(view.detailArguments[1]));

        // Tab into a list makes a row current without marking it (Qt's way): the view marks
        // the row whose detail it shows.
        list().setCurrentItem(list().topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
        EXPECT_TRUE(list().topLevelItem(0)->isSelected());
        EXPECT_FALSE(list().topLevelItem(1)->isSelected());
        EXPECT_EQ(server.lastArgument(detailRpc), QString::fromLatin1(view.detailArguments[0]));
        // Goes back to the second row, so that the Up key further down has a move to make and asks
        // for the first row's detail again.
        QTest::keyClick(&list(), Qt::Key_Down);

        // Enter on a row whose detail failed loads it again; on one whose detail shows, nothing.
        const auto answerDetail = server.handler(detailRpc);
        server.onFailure(detailRpc, QStringLiteral("Detail unavailable"));
        {
            // The script lives just for this block, around the one key press that is meant to
            // raise a message.
            testkit::ScriptedPrompts prompts;
            prompts.answer(ui::IDOK, QStringLiteral("Detail unavailable"));
            QTest::keyClick(&list(), Qt::Key_Up);
        }
        // The second row's text was on show until now. It has to go, or it would stand beside the
        // first row as if it belonged there.
        EXPECT_TRUE(detail->toPlainText().isEmpty());
        server.on(detailRpc, answerDetail);
        server.clearLog();
        QTest::keyClick(&list(), Qt::Key_Return);
        EXPECT_EQ(server.argumentsOf(detailRpc), QStringList{QString::fromLatin1(view.detailArguments[0])});
        EXPECT_FALSE(detail->toPlainText().isEmpty());
        // The detail is now on show, so a second Enter must send nothing: the count stays at the
        // one call made by the first.
        QTest::keyClick(&list(), Qt::Key_Return);
        EXPECT_EQ(server.countOf(detailRpc), 1);

        QTest::keyClick(&list(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), detail);
    }
}

// Gaining the focus can make a list choose its first row before the click reaches the row under
// the mouse. That would load a detail nobody asked for, so the log has to hold the clicked row's
// call and no other.
TEST_F(CoverViewsTest, TheFirstClickIntoAnUnfocusedListLoadsOneDetailThatOfTheRowClicked)
{
    answers.lists[QStringLiteral("JOVOENCV")] = {QStringLiteral("V2^LAB^3040210^FUTURE"), QStringLiteral("V1^CLINIC^3040105^DONE"),
                                                 QStringLiteral("V3^EYE^3031105^DONE")};
    open(frameworkids::visitsProgId());
    ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
    // Something else in the same window to hold the focus, so that the click on the list has to
    // move it.
    auto *elsewhere = new QLineEdit(window);
    elsewhere->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Row 2 is EYE, the oldest of the three. The rectangle is used again after the view is
    // reopened, which works because the same rows come back at the same size.
    const QRect r = list().visualItemRect(list().topLevelItem(2));

    // The focus comes from another field of the window.
    elsewhere->setFocus();
    ASSERT_TRUE(elsewhere->hasFocus());
    server.clearLog();
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_TRUE(list().hasFocus());
    // A focus that chose the first row would add "7^V2" in front of this.
    EXPECT_EQ(server.argumentsOf(QStringLiteral("JOVOENCV DETAIL")), QStringList{QStringLiteral("7^V3")});

    // The list took the focus as the host showed it, before its rows came, in a window the user
    // then left: the click that brings the window back gives the list the focus first, then the row.
    open(frameworkids::visitsProgId());
    server.clearLog();
    // Given right after opening and before waiting for the load, so the list has the focus while
    // it may still be empty.
    list().setFocus(Qt::OtherFocusReason);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
    EXPECT_FALSE(list().currentItem()); // the window's coming is no choice of a row
    // A second top-level window, which takes the activation away and so lets the click come as
    // part of a return.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_TRUE(list().hasFocus());
    EXPECT_EQ(server.argumentsOf(QStringLiteral("JOVOENCV DETAIL")), QStringList{QStringLiteral("7^V3")});
}

// Clicking the Date header reverses the dated rows only. An empty date and a word that is no date
// both count as undated and stay at the end in either direction, so they never push real dates out
// of sight at the top.
TEST_F(CoverViewsTest, RowsWithoutADateComeLastWhicheverWayTheDatesSort)
{
    answers.lists[QStringLiteral("JOVOENCV")] = {QStringLiteral("V1^CLINIC^3040105^DONE"), QStringLiteral("V2^NO DATE^^NO ACTION"),
                                                 QStringLiteral("V3^LAB^3040210^FUTURE"), QStringLiteral("V4^WORD^SOON^NO ACTION")};
    open(frameworkids::visitsProgId());
    ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
    const auto names = [&] {
        QStringList out;
        for (int i = 0; i < list().topLevelItemCount(); ++i)
            out << list().topLevelItem(i)->text(0);
        return out;
    };
    // Loaded newest first, then a click on the Date header for oldest first, and back.
    EXPECT_EQ(names(), (QStringList{"LAB", "CLINIC", "NO DATE", "WORD"}));
    const auto clickDate = [&] {
        QHeaderView *header = list().header();
        // Aims at the middle of section 1, the Date column, away from the section's edges, where a
        // press would start resizing it instead of sorting.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2));
    };
    clickDate();
    // LAB and CLINIC change places, while NO DATE and WORD keep both their place and their order.
    EXPECT_EQ(names(), (QStringList{"CLINIC", "LAB", "NO DATE", "WORD"}));
    clickDate();
    EXPECT_EQ(names(), (QStringList{"LAB", "CLINIC", "NO DATE", "WORD"}));
}

// A row counts as the same when its whole line comes back for the same patient. Then the selection
// and the detail stay and nothing is fetched again; a changed line or another patient clears both.
TEST_F(CoverViewsTest, AReloadKeepsTheRowBeingReadWhenItsLineComesBackAndItsDetailWithIt)
{
    answers.lists[QStringLiteral("JOVOENCV")] = {QStringLiteral("V1^CLINIC^3040105^DONE"), QStringLiteral("V2^LAB^3040210^FUTURE")};
    QWidget &widget = open(frameworkids::visitsProgId());
    ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
    auto *detail = widget.findChild<QPlainTextEdit *>(QStringLiteral("DetailView"));
    const QString shown = select(1); // CLINIC, below the future visit
    ASSERT_FALSE(shown.isEmpty());
    // The count to compare with after the reload; select() emptied the log, so it covers the click
    // just made.
    const int details = server.countOf(QStringLiteral("JOVOENCV DETAIL"));

    // A new visit comes in above it: the clinic visit stays the row read, with its detail.
    answers.lists[QStringLiteral("JOVOENCV")].prepend(QStringLiteral("V3^EYE^3040301^FUTURE"));
    host.session()->fireServerEvent(QStringLiteral("TKC.7.VST"));
    ASSERT_TRUE(testkit::waitFor([&] { return list().topLevelItemCount() == 3; }));
    ASSERT_TRUE(list().currentItem());
    // The new visit is dated March 2004 and sorts first, so CLINIC has moved from row 1 to row 2.
    // Following the row number and not the line would mark LAB.
    EXPECT_EQ(list().currentItem()->text(0), QStringLiteral("CLINIC"));
    EXPECT_TRUE(list().currentItem()->isSelected());
    EXPECT_EQ(list().selectedItems().size(), 1);
    EXPECT_EQ(detail->toPlainText(), shown);
    // The detail was kept and not loaded a second time, which a look at the text alone could not
    // tell.
    EXPECT_EQ(server.countOf(QStringLiteral("JOVOENCV DETAIL")), details);

    // Its line changed (checked out now): another entry, so nothing stays chosen.
    answers.lists[QStringLiteral("JOVOENCV")].replace(1, QStringLiteral("V1^CLINIC^3040105^CHECKED OUT"));
    // Index 1 in the replacement above is V1, since V3 was put in front of it.
    host.session()->fireServerEvent(QStringLiteral("TKC.7.VST"));
    ASSERT_TRUE(testkit::waitFor([&] { return rows().contains(QStringLiteral("CLINIC|05-Jan-2004|CHECKED OUT")); }));
    EXPECT_TRUE(list().selectedItems().isEmpty());
    EXPECT_TRUE(detail->toPlainText().isEmpty());

    // Another patient's list never keeps a row, even one whose line reads the same.
    select(0);
    // The server answers go by call and not by patient, so patient 8 gets lines identical to those
    // of patient 7. The row chosen just before could be matched by its text, and the change of
    // patient alone has to prevent it.
    host.patient()->setDFN(8);
    host.patient()->fireCommitted();
    ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
    EXPECT_TRUE(list().selectedItems().isEmpty());
    EXPECT_TRUE(detail->toPlainText().isEmpty());
}

// F1 in the list opens the page that belongs to the view, and a view with no page of its own gets
// index.htm.
TEST_F(CoverViewsTest, F1OpensTheViewsHelpTopicOrItsContents)
{
    QTemporaryDir dir;
    // In this test the help file is a directory of that name with loose pages in it, not a
    // compiled file.
    const QString helpFile = dir.filePath(QStringLiteral("views.chm"));
    ASSERT_TRUE(QDir().mkpath(helpFile));
    for (const char *page : {"index.htm", "_Appointments_and_Visits.htm", "Lab_Orders.htm", "Medications.htm", "Alerts.htm"}) {
        QFile file(QDir(helpFile).filePath(QString::fromLatin1(page)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html><body>" + QByteArray(page) + "</body></html>");
    }
    const struct
    {
        QString progId;
        // Visits, lab orders and medications have pages named after them, while the crisis view
        // opens the general alerts page.
        const char *page;
    } views[] = {
        {frameworkids::visitsProgId(), "_Appointments_and_Visits.htm"},
        {frameworkids::labOrdersProgId(), "Lab_Orders.htm"},
        {frameworkids::medListProgId(), "Medications.htm"},
        {frameworkids::crisesProgId(), "Alerts.htm"},
        {frameworkids::remindersProgId(), "index.htm"}, // no topic of its own: the contents
    };
    testkit::ScriptedPrompts prompts;
    for (const auto &view : views) {
        SCOPED_TRACE(view.progId.toStdString());
        open(view.progId);
        ASSERT_TRUE(testkit::waitFor([&] { return loaded(); }));
        // Set through the control's interface and before the key press, as it decides where the
        // page is looked up.
        com::requireInterface<IzvBaseFormX>(control)->SetHelpFile(helpFile);
        list().setFocus();
        QTest::keyClick(&list(), Qt::Key_F1);
        ASSERT_TRUE(HelpWindow::current());
        // Compares the file name alone, since the directory is a temporary one that differs from
        // run to run.
        EXPECT_EQ(QFileInfo(HelpWindow::current()->page()).fileName(), QString::fromLatin1(view.page));
        // Closed before the next view, so that a page left over from this one can't be taken for
        // the next view's.
        HelpWindow::current()->close();
    }
}
