// The control as a host meets it: the built library, its class created by ProgID, driven
// through its window's controls only.

#include "../LetGoBehindADoor.h"

#include "Objects/tavProblem/ProblemClassIds.h"
#include "Objects/tavProblem/_tavProblem.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComponentLibrary.h"
#include "platform/com/OleControl.h"
#include "platform/com/OleDate.h"
#include "platform/grid/Grid.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/WaitFor.h"
#include "testkit/controls/DateControlLibraries.h"
#include "testkit/host/FakeHost.h"
#include "testkit/host/FakeProblemServer.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace zv;
using testkit::FakeProblemServer;

namespace {

// Registers the built library's classes so that the site can create the control by ProgID. The
// static reference keeps the library held between tests, though the registration itself is
// repeated in each SetUp.
void registerProblemLibrary()
{
    static std::shared_ptr<com::ComponentLibrary> library = com::ComponentLibrary::load(QStringLiteral(ZV_KEPTAVPROBLEM_FILE));
    for (const com::LibraryClass &c : library->classes())
        com::ClassRegistry::instance().registerClass(c.clsid, c.progId, c.factory);
}

// Fills in what the listed problems share: active, modified on 11/20/2026 and belonging to
// facility 500, the same facility that SetUp gives the site.
FakeProblemServer::Problem listedProblem(const QString &ien, const QString &id, const QString &narrative)
{
    FakeProblemServer::Problem p;
    p.ien = ien;
    p.id = id;
    p.narrative = narrative;
    p.status = QStringLiteral("A");
    p.modified = QStringLiteral("11/20/2026");
    p.facilityIen = QStringLiteral("500");
    return p;
}

} // namespace

// Holds a fake host, a problem server answering through it, and a site that puts the control into
// a window. Member order matters: the server is built on the host, and the site, declared last, is
// destroyed first, while the window, prompts and host still exist.
class KepTavProblemLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fixes the default locale, so that dates and numbers do not follow the settings of the
        // machine running the tests.
        QLocale::setDefault(QLocale::c());
        testkit::registerDateControl();
        registerProblemLibrary();
        host.patient()->setDFN(7);
        host.site()->setFacilityIEN(500);
        host.session()->setServerNow(com::toOleDate(QDateTime(QDate(2026, 12, 15), QTime(9, 0))));
        // B-10 is deliberately listed before B-9, so the grid's order can be told from the
        // server's.
        server.problems(7) = {listedProblem(QStringLiteral("101"), QStringLiteral("B-10"), QStringLiteral("HYPERTENSION")),
                              listedProblem(QStringLiteral("102"), QStringLiteral("B-9"), QStringLiteral("DIABETES"))};
        window.resize(620, 300);
    }
    void TearDown() override
    {
        // Ends the control before the prompts are checked. A test may have terminated the site
        // already, so this can be a second call.
        site.terminate();
        // A scripted answer that was not asked for fails the test, which catches a question or
        // form that did not appear.
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(QStringLiteral(" | ")).toStdString();
    }

    // Finds a control by object name below the site's widget. It needs a created control, and
    // gives null when the name or the type does not match.
    template <class T>
    T *child(const char *name)
    {
        return site.widget()->findChild<T *>(QString::fromLatin1(name));
    }
    grid::Grid &grid() { return *child<grid::Grid>("fgData"); }
    // The IDs in displayed order, from the first column; row 0 is the header and is skipped.
    QStringList ids()
    {
        QStringList out;
        for (int r = 1; r < grid().rows(); ++r)
            out << grid().textMatrix(r, 0);
        return out;
    }
    int count(const QString &name) { return int(host.session()->callsOf(name).size()); }

    testkit::FakeHost host;
    FakeProblemServer server{host};
    testkit::ScriptedPrompts prompts;
    QWidget window;
    com::OleControlSite site;
};

TEST_F(KepTavProblemLibrary, TheRoadThroughTheHost)
{
    site.create(KepTavProblem::tavProblemProgId(), &window);
    auto properties = site.as<KepTavProblem::_tavProblem>();
    ASSERT_TRUE(properties);
    EXPECT_FALSE(properties->RunAsync());
    EXPECT_TRUE(properties->AllowAddPOV());
    EXPECT_TRUE(properties->UseLexicon());
    // Must be set before the first showing, because that is when the list is loaded.
    properties->SetRunAsync(true);
    EXPECT_TRUE(child<QLabel>("AppIcon")->toolTip().endsWith(QStringLiteral("  tav Problem List")))
        << child<QLabel>("AppIcon")->toolTip().toStdString();
    window.show();
    site.show();
    EXPECT_EQ(host.session()->registeredEvents(), QStringList({"REFRESH", "TKC.7.PRB"}));
    ASSERT_EQ(count(QStringLiteral("TAVPROB GET")), 1);
    EXPECT_EQ(host.session()->callsOf(QStringLiteral("TAVPROB GET")).first().method, QStringLiteral("RPCAsync"));
    // The first load is asynchronous, so its rows arrive later: the header and two problems make
    // three.
    ASSERT_TRUE(testkit::waitFor([&] { return grid().rows() == 3; }));
    // IDs are ordered by number: compared as text, B-10 would come before B-9.
    EXPECT_EQ(ids(), QStringList({"B-9", "B-10"}));

    // Add under "Inactive Only": the new active problem widens the filter.
    auto *filter = child<QComboBox>("cboProblems");
    filter->setCurrentIndex(2);
    // The form's script is queued before the click, because the form opens and closes within it.
    prompts.onForm(QStringLiteral("frmAddProblem"), [](QDialog &d) {
        d.findChild<QPlainTextEdit *>(QStringLiteral("txtNarrative"))->setPlainText(QStringLiteral("GOUT"));
        d.findChild<QPlainTextEdit *>(QStringLiteral("txtNotes"))->setPlainText(QStringLiteral("DIET"));
        d.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    child<QPushButton>("cmd(0)")->click();
    // 901 is the new problem's number at the server, the one the deletion below sends; 500 is the
    // site's facility and DIET the note typed into the form.
    EXPECT_EQ(server.argumentsOf(QStringLiteral("TAVPRBN SET")), QStringList{QStringLiteral("901^^500^^DIET")});
    EXPECT_EQ(filter->currentIndex(), 0);

    // The patient's event refreshes, synchronously, keeping the selection.
    grid().setRowSelected(2, true); // B-10
    host.session()->fireServerEvent(QStringLiteral("TKC.7.PRB"));
    ASSERT_TRUE(testkit::waitFor([&] { return count(QStringLiteral("TAVPROB GET")) == 2; }));
    EXPECT_EQ(ids(), QStringList({"B-9", "B-10", "B-12"}));
    EXPECT_EQ(grid().selectedRows(), QList<int>{2});
    // RunAsync is still on, yet only the first load used RPCAsync; a refresh goes through RPCText.
    EXPECT_EQ(host.session()->callsOf(QStringLiteral("TAVPROB GET")).last().method, QStringLiteral("RPCText"));

    // Delete the new one; one refresh follows.
    grid().selectNone();
    // The refresh kept B-10 selected. The selection is cleared first so that the deletion concerns
    // row 3, B-12, alone.
    grid().setRowSelected(3, true);
    prompts.answer(ui::IDYES, QStringLiteral("B-12 - GOUT"), QStringLiteral("Delete Problem?"));
    child<QPushButton>("cmd(2)")->click();
    EXPECT_EQ(server.argumentsOf(QStringLiteral("TAVPROB DEL")), QStringList{QStringLiteral("901")});
    // Read without waiting, as the refresh after a deletion is finished when the click returns.
    EXPECT_EQ(ids(), QStringList({"B-9", "B-10"}));

    site.terminate();
    EXPECT_TRUE(host.session()->registeredEvents().isEmpty());
    // Ending the control must also detach it from the patient, or a later patient event would
    // still reach it.
    EXPECT_EQ(host.patient()->sinkCount(), 0);
}

// The host lets the control go behind the first question of each command or form: what runs
// under the question stops when it closes, sends nothing and shows nothing more.
TEST_F(KepTavProblemLibrary, LetGoBehindACommandsFirstQuestionItStopsQuietly)
{
    server.notes(QStringLiteral("101")) = {{QStringLiteral("500"), QStringLiteral("61"), QStringLiteral("1"), QStringLiteral("FIRST NOTE")}};
    // Shared by the add and edit cases: enters a narrative and presses OK, so the form closes as
    // if there were something to save.
    const auto save = [](QDialog &d) {
        d.findChild<QPlainTextEdit *>(QStringLiteral("txtNarrative"))->setPlainText(QStringLiteral("GOUT"));
        d.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    };
    struct Command
    {
        const char *name;
        int row; // the row selected (0 none)
        const char *button;
        // Takes the step that lets the control go and attaches it to the scripted question or
        // form, to run while that is open.
        std::function<void(std::function<void()>)> door;
    } commands[] = {
        {"add: the form", 0, "cmd(0)",
         [&](std::function<void()> step) { prompts.onForm(QStringLiteral("frmAddProblem"), save).during(step); }},
        {"edit: the form", 2, "cmd(1)",
         [&](std::function<void()> step) { prompts.onForm(QStringLiteral("frmAddProblem"), save).during(step); }},
        {"edit: its note form", 2, "cmd(1)",
         [&](std::function<void()> step) {
             prompts.onForm(QStringLiteral("frmAddProblem"), [](QDialog &d) {
                 d.findChild<QPushButton *>(QStringLiteral("cmdNote(0)"))->click();
                 // The step runs under the inner note form and may already have closed this one,
                 // so it is rejected only if it is still showing.
                 if (d.isVisible())
                     d.reject();
             });
             prompts.onForm(QStringLiteral("frmAddNote"), [](QDialog &n) {
                 n.findChild<QPlainTextEdit *>(QStringLiteral("txtNote"))->setPlainText(QStringLiteral("RECHECK IN MAY"));
                 n.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
             }).during(step);
         }},
        {"delete: the question", 2, "cmd(2)",
         [&](std::function<void()> step) { prompts.answer(ui::IDYES, QStringLiteral("B-10 - HYPERTENSION")).during(step); }},
        {"set as today's POV: a family history's question", 3, "cmdPOV",
         [&](std::function<void()> step) { prompts.answer(ui::IDYES, QStringLiteral("B-11 - FATHER: GOUT is family history")).during(step); }},
    };
    // History class F makes the command ask before using the problem as today's POV. B-11 sorts
    // after B-9 and B-10, which puts it at row 3, the row that case selects.
    FakeProblemServer::Problem family = listedProblem(QStringLiteral("103"), QStringLiteral("B-11"), QStringLiteral("FATHER: GOUT"));
    family.historyClass = QStringLiteral("F");
    server.problems(7) << family;
    for (const Command &command : commands) {
        SCOPED_TRACE(command.name);
        // The previous pass let its control go, so each command starts with a new one in the same
        // site and window.
        QWidget *widget = site.create(KepTavProblem::tavProblemProgId(), &window);
        ASSERT_NE(widget, nullptr);
        window.show();
        // RunAsync is left at its default of false here, so the rows are present when show returns
        // and can be selected without waiting.
        site.show();
        if (command.row) {
            // Clears the selection first, so the command works on the one row named by its case; a
            // case with row 0 skips this.
            grid().selectNone();
            grid().setRowSelected(command.row, true);
        }
        // The helper gets the door to attach its step to and the click that opens it, then checks
        // that nothing more is sent or shown.
        ExpectQuietWhenLetGoBehindADoor(site, *host.session(), prompts, command.door,
                                        [&] { ClickEnabled(widget, command.button); });
    }
}
