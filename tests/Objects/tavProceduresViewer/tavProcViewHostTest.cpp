/*
 * Drives the historical procedures control the way a host program does: its library is registered,
 * the control is made from its class name inside a site, shown, sent a server event and
 * terminated. The first test follows one control through that life and checks when it registers
 * for events and when it loads. The second keeps a table of cases that call terminate() while a
 * form, a question or the host's Prepare is still under way, and hands the table to the fixture to
 * run. Results are read from the session, the load count and the control's child widgets.
 */
#include "ProcViewFixture.h"

#include "Objects/tavProceduresViewer/ProcViewClassIds.h"
#include "Objects/tavProceduresViewer/_tavProcView.h"
#include "platform/com/OleControl.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/UserInput.h"
#include "testkit/host/ProcedureAnswers.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <functional>

// The library has its own copy of the shared services: everything is seen through the host.
TEST_F(ProcViewFixture, TheHostCreatesTheControlByItsClassNameAndItFollowsThePatient)
{
    // Has to come before create(), which is given nothing but the class name to find the control
    // by.
    RegisterControlLibrary(QStringLiteral(ZV_KEPTAVPROCEDURESVIEWER_FILE));
    server.services = {service("7001", "05/02/2023", "99213", "OFFICE VISIT EST", "", "301"),
                       service("7002", "11/20/2023", "71020", "CHEST X-RAY", "", "456")};
    QWidget window;
    // Declared after the window, so it is destroyed first, while the control's parent still
    // exists.
    zv::com::OleControlSite site;
    QWidget *widget = site.create(KepTavProceduresViewer::ids::tavProcViewProgId(), &window);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->objectName(), "tavProcView");
    auto properties = site.as<KepTavProceduresViewer::_tavProcView>();
    ASSERT_TRUE(properties);
    // Creation alone neither registers a name nor loads; both wait for show().
    EXPECT_TRUE(session().registeredEvents().isEmpty());
    EXPECT_EQ(loads(), 0);
    EXPECT_TRUE(widget->findChild<QLabel *>(QStringLiteral("AppIcon"))->toolTip().endsWith("  tav Historical Procedures"));

    site.show();
    EXPECT_EQ(session().registeredEvents(), (QStringList{"REFRESH", "TKC.42.CPT", "TKC.42.TC", "TKC.42.PRC", "TKC.42.DEN"}));
    auto *grid = widget->findChild<zv::grid::Grid *>(QStringLiteral("fgData"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->rows(), 3);
    // The server lists 7001 first, but 11/20/2023 is newer than 05/02/2023, so 7002 takes row 1.
    // Row 0 holds the titles, which is why two services make three rows.
    EXPECT_EQ(grid->textMatrix(1, tavProcView::ColVCptIen), "7002");

    // Its own command reloads nothing; the server's event does.
    grid->setRow(2);
    // Still the one load from show(): moving the selection does not ask the server again.
    EXPECT_EQ(loads(), 1);
    session().fireServerEvent(QStringLiteral("TKC.42.CPT"));
    // Runs what the event left waiting in the event loop before the loads are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(loads(), 2);
    // The reload fills the grid afresh, yet the entry picked in row 2 is still the selected one.
    EXPECT_EQ(grid->rowData(grid->row()).toString(), "7001");

    EXPECT_TRUE(properties->AllowAddProcedure());
    properties->SetAllowAddProcedure(false);
    EXPECT_FALSE(properties->AllowAddProcedure());
    properties->SetHideButtons(true);
    EXPECT_TRUE(properties->HideButtons());
    // The window is never shown, so isVisible() would be false in any case; isVisibleTo() tells
    // whether the button itself was hidden.
    EXPECT_FALSE(widget->findChild<QPushButton *>(QStringLiteral("cmd(0)"))->isVisibleTo(widget));

    site.terminate();
    EXPECT_TRUE(session().registeredEvents().isEmpty());
}

// The host lets the control go behind the first question of each of its forms and commands
// (from a timer or an event, while the question is open): once the question closes the code
// under it stops quietly, sending nothing and asking nothing more, and the window is freed
// only after that.
TEST_F(ProcViewFixture, AControlLetGoBehindAnyQuestionStopsQuietly)
{
    zv::testkit::ProcedureAnswers procedures{visit};
    procedures.cptLookups.insert(QStringLiteral("CHEST"), {QStringLiteral("CHEST X-RAY^71020^71020^RADIOLOGIC EXAM CHEST")});
    server.services = {service("7001", "05/02/2023", "99213", "OFFICE VISIT EST", "", "301")};
    const auto chooseFirst = [](QDialog &d) { d.findChild<QPushButton *>(QStringLiteral("cmdSelect"))->click(); };
    // The form on its procedure page with a date and a place.
    const auto onProcedurePage = [this](QDialog &d) {
        d.findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(1);
        // Takes the date entry made last, so it has to run once the add form has made its own.
        dates.made.back()->enter(QStringLiteral("02/01/2024"));
        d.findChild<QLineEdit *>(QStringLiteral("txtLocation"))->setText(QStringLiteral("St Mary"));
    };
    using Hosted = SiteControl;
    // The lambdas hold the locals above by reference, so the table must be run before this
    // function returns.
    const LetGoCase cases[] = {
        {"the add form",
         [&](Hosted &c) {
             // The handler must not be reached: terminate() runs during the opening and the form
             // has to be gone by then.
             prompts.onForm(QStringLiteral("frmAddProcedure"), [](QDialog &) { ADD_FAILURE() << "the form stayed open"; })
                 .during([&] { c.terminate(); });
             c.click("cmd(0)");
         }},
        {"the procedure lookup",
         [&](Hosted &c) {
             prompts.onForm(QStringLiteral("frmAddProcedure"), [&](QDialog &d) {
                 onProcedurePage(d);
                 d.findChild<QLineEdit *>(QStringLiteral("txtCPT"))->setText(QStringLiteral("chest"));
                 d.findChild<QPushButton *>(QStringLiteral("cmdCPT"))->click();
                 // click() returns only after the lookup has closed, and by then terminate() has
                 // taken the add form down as well.
                 EXPECT_FALSE(d.isVisible());
             });
             prompts.onForm(QStringLiteral("frmLookupProcedure"), chooseFirst).during([&] { c.terminate(); });
             c.click("cmd(0)");
         }},
        {"the save's lookup",
         [&](Hosted &c) {
             prompts.onForm(QStringLiteral("frmAddProcedure"), [&](QDialog &d) {
                 onProcedurePage(d);
                 // cmdCPT is not pressed here: the text is still unresolved when cmdOK is clicked,
                 // so the lookup comes up on the way to the save.
                 zv::testkit::typeInto(d.findChild<QLineEdit *>(QStringLiteral("txtCPT")), QStringLiteral("chest"));
                 zv::testkit::clickWithMouse(d.findChild<QPushButton *>(QStringLiteral("cmdOK")));
             });
             prompts.onForm(QStringLiteral("frmLookupProcedure"), chooseFirst).during([&] { c.terminate(); });
             c.click("cmd(0)");
         }},
        {"the save's narrative question",
         [&](Hosted &c) {
             prompts.onForm(QStringLiteral("frmAddProcedure"), [&](QDialog &d) {
                 onProcedurePage(d);
                 // 81 characters are enough to bring up the question about the length.
                 d.findChild<QPlainTextEdit *>(QStringLiteral("txtNarrative"))->setPlainText(QString(81, QLatin1Char('n')));
                 d.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
             });
             // Answered with Yes, which would let the save go on; if nothing is sent, that is due
             // to terminate() and not to the answer.
             prompts.answer(zv::ui::IDYES, QStringLiteral("Narrative is longer")).during([&] { c.terminate(); });
             c.click("cmd(0)");
         }},
        {"the delete question",
         [&](Hosted &c) {
             c.select("7001");
             prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure")).during([&] { c.terminate(); });
             c.click("cmd(2)");
         }},
        {"the host's Prepare of Add to Current Visit",
         [&](Hosted &c) {
             c.select("7001");
             // No dialog is open in this case: the control goes while its own call into the host
             // has yet to return.
             host.encounter()->duringPrepare([&] { c.terminate(); }, 44);
             c.click("cmdAddProcedure");
         }},
    };
    expectStopsQuietly(QStringLiteral(ZV_KEPTAVPROCEDURESVIEWER_FILE), KepTavProceduresViewer::ids::tavProcViewProgId(),
                       cases, {QStringLiteral("TAVVCPT SET"), QStringLiteral("TAVVCPT DEL")});
}
