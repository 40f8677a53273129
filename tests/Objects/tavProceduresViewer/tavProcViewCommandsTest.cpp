#include "ProcViewFixture.h"

#include "../FailingStep.h"

#include "Objects/tavProceduresViewer/frmAddProcedure.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/Mnemonics.h"
#include "testkit/UserInput.h"
#include "testkit/WaitFor.h"

#include <QListWidget>
#include <QTabWidget>

#include <functional>

namespace ui = zv::ui;
using KepTavProceduresViewer::frmAddProcedure;

namespace {

class ProcViewCommands : public ProcViewFixture
{
protected:
    void SetUp() override
    {
        ProcViewFixture::SetUp();
        server.services = {
            service("7001", "05/02/2023", "99213", "OFFICE VISIT EST", "", "301"),
            service("7002", "11/20/2023", "71020", "CHEST X-RAY", "chest 2 VIEWS", "302", {{19, "V CPT"}}),
            service("7003", "01/09/2022", "45.23", "COLONOSCOPY", "", "303", {{19, "V ICD PROCEDURE"}}),
        };
        makeControl();
    }
    int sets() const { return visit.countOf(QStringLiteral("TAVVCPT SET")); }
};

} // namespace

TEST_F(ProcViewCommands, AddToCurrentVisitCopiesTheEntryOrSaysWhyNot)
{
    const struct
    {
        const char *name;
        const char *row; // "" for none
        bool ready;      // Prepare(44)
        const char *box; // the text of the one box shown, "" for none
        const char *sent; // the SET argument, "" for none
    } rows[] = {
        {"no row", "", true, "You must first select the procedure that you wish to add to the current visit.", ""},
        {"ICD procedure", "7003", true, "ICD procedures cannot be added to the visit services.", ""},
        {"no active visit", "7001", false, "Cannot add the procedure because an active visit has not been selected.", ""},
        {"by its name", "7001", true, "", "456^99213^42^^^^^9^^^Office Visit Est^"},
        {"by its narrative", "7002", true, "", "456^71020^42^^^^^9^^^chest 2 VIEWS^"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        visit.clearLog();
        host.encounter()->setPrepareResult(44, row.ready);
        if (*row.row)
            select(row.row);
        else
            control->fgData->setRow(-1);
        if (*row.box)
            prompts.answer(ui::IDOK, QString::fromUtf8(row.box));
        control->cmdAddProcedure_Click();
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVCPT SET")),
                  *row.sent ? QStringList{QString::fromUtf8(row.sent)} : QStringList{});
    }
    // Nothing is reloaded here: the server's event does that.
    EXPECT_EQ(loads(), 0);
}

TEST_F(ProcViewCommands, AddToCurrentVisitShowsTheServersRefusal)
{
    visit.onText(QStringLiteral("TAVVCPT SET"), QStringLiteral("-2^Visit is checked out"));
    prompts.answer(ui::IDOK, QStringLiteral("Visit is checked out"));
    select("7001");
    control->cmdAddProcedure_Click();
    EXPECT_EQ(sets(), 1);
}

TEST_F(ProcViewCommands, AddToCurrentVisitWhoseStepFailsAddsNothingAndSaysSoAndATryAgainAddsOnce)
{
    const struct
    {
        const char *name;
        std::function<void()> fail;
        QStringList told; // the boxes, in order, by a part of their texts
        int sent;         // saves that went out
    } rows[] = {
        {"the visit's Prepare refused", [this] { host.encounter()->setPrepareResult(44, false); },
         {"an active visit has not been selected"}, 0},
        {"the save, no reply", [this] { visit.onFailure(QStringLiteral("TAVVCPT SET"), QStringLiteral("connection lost")); },
         {"TAVVCPT SET", "99213 was not added to the current visit."}, 1},
        {"the save, error reply", [this] { visit.onText(QStringLiteral("TAVVCPT SET"), QStringLiteral("-1^The visit is locked")); },
         {"The visit is locked"}, 1},
    };
    const auto save = visit.handler(QStringLiteral("TAVVCPT SET"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        visit.on(QStringLiteral("TAVVCPT SET"), save);
        host.encounter()->setPrepareResult(44, true);
        row.fail();
        answerTold(prompts, row.told);
        visit.clearLog();
        prompts.clearShown();
        select("7001");
        control->cmdAddProcedure_Click();
        EXPECT_EQ(prompts.messages().size(), row.told.size());
        EXPECT_EQ(sets(), row.sent);
        // Once the visit and the server are back, one more press adds it once.
        visit.on(QStringLiteral("TAVVCPT SET"), save);
        host.encounter()->setPrepareResult(44, true);
        control->cmdAddProcedure_Click();
        EXPECT_EQ(sets(), row.sent + 1);
    }
}

TEST_F(ProcViewCommands, AnEntryGoneWhileTheHostPreparesTheVisitIsNotAdded)
{
    select("7001");
    // The host's question is a door: the list reloads behind it without the entry.
    server.services.removeFirst();
    host.encounter()->duringPrepare([this] { control->RefreshGrid(); }, 44);
    control->cmdAddProcedure_Click();
    EXPECT_EQ(sets(), 0);
}

TEST_F(ProcViewCommands, DeleteAsksThenSendsTheEntryAndItsFile)
{
    select("7003");
    prompts.answer(ui::IDNO, QStringLiteral("Are you sure you want to delete the procedure entry?"), QStringLiteral("Delete Entry?"));
    control->cmd_Click(tavProcView::CmdDelete);
    EXPECT_TRUE(visit.deletedEntries.isEmpty());

    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the procedure entry?"));
    control->cmd[tavProcView::CmdDelete]->click();
    EXPECT_EQ(visit.deletedEntries, QStringList{"TAVVCPT^7003^V ICD PROCEDURE"});
    // The list waits for the server's event.
    EXPECT_EQ(loads(), 1);

    server.deleteReply = QStringLiteral("-4^Entry is locked");
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure"));
    prompts.answer(ui::IDOK, QStringLiteral("Entry is locked"));
    control->cmd_Click(tavProcView::CmdDelete);
    EXPECT_EQ(visit.deletedEntries.size(), 2);
}

TEST_F(ProcViewCommands, AnEntryReloadedAwayDuringTheQuestionIsNotDeleted)
{
    select("7002");
    server.services.removeAt(1);
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure")).during([this] {
        session().fireServerEvent(QStringLiteral("TKC.42.CPT"));
    });
    control->cmd_Click(tavProcView::CmdDelete);
    EXPECT_EQ(loads(), 2);
    EXPECT_TRUE(visit.deletedEntries.isEmpty());

    // A reload that keeps the entry finds it wherever it went.
    select("7001");
    server.services.prepend(service("7009", "02/02/2024", "85025", "CBC", "", "309"));
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure")).during([this] {
        session().fireServerEvent(QStringLiteral("REFRESH"));
    });
    control->cmd_Click(tavProcView::CmdDelete);
    EXPECT_EQ(visit.deletedEntries, QStringList{"TAVVCPT^7001^V CPT"});
}

TEST_F(ProcViewCommands, WithoutRightsEveryCommandSaysSoAndDoesNothing)
{
    visit.securityReply = QStringLiteral("0|0|0|0^0~");
    makeControl();
    select("7001");
    for (int index : {0, 1, 2}) {
        SCOPED_TRACE(index);
        prompts.answer(ui::IDOK, QString(), QStringLiteral("Insufficient Permissions"));
        control->cmd_Click(index);
    }
    prompts.answer(ui::IDOK, QString(), QStringLiteral("Insufficient Permissions"));
    control->cmdAddProcedure_Click();
    EXPECT_EQ(sets(), 0);
    EXPECT_TRUE(visit.deletedEntries.isEmpty());
}

TEST_F(ProcViewCommands, ASavedServiceMovesTheFilterToItsType)
{
    control->cboType->setCurrentIndex(1);
    const int before = loads();
    prompts.onForm(QStringLiteral("frmAddProcedure"), [](QDialog &d) {
        auto &form = static_cast<frmAddProcedure &>(d);
        EXPECT_EQ(form.m_iPrcView, 1);
        EXPECT_EQ(form.SSTab1->currentIndex(), frmAddProcedure::PickListTab);
        form.m_bOK = true;
        form.m_iPrcView = 3;
        form.accept();
    });
    control->cmd[tavProcView::CmdAdd]->click();
    EXPECT_EQ(control->cboType->currentIndex(), 3);
    EXPECT_EQ(loads(), before + 1);
    EXPECT_EQ(visit.savedParams.last(), "CptHistory-cboType^3");
    EXPECT_EQ(control->findChildren<frmAddProcedure *>().size(), 0);

    // Cancelled: the filter stays.
    prompts.onForm(QStringLiteral("frmAddProcedure"), [](QDialog &d) {
        static_cast<frmAddProcedure &>(d).m_iPrcView = 6;
        d.reject();
    });
    control->cmd_Click(tavProcView::CmdAdd);
    EXPECT_EQ(control->cboType->currentIndex(), 3);
}

// A filter that lists the saved service stays as the user set it: "All" is not swapped for
// the service's own type, and the same type is not chosen again.
TEST_F(ProcViewCommands, ASavedServiceKeepsAFilterThatListsIt)
{
    const struct
    {
        const char *name;
        int filter;
        int saved;
    } rows[] = {{"All", 7, 0}, {"its own type", 4, 4}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        control->cboType->setCurrentIndex(row.filter);
        const int before = loads();
        prompts.onForm(QStringLiteral("frmAddProcedure"), [&](QDialog &d) {
            auto &form = static_cast<frmAddProcedure &>(d);
            form.m_bOK = true;
            form.m_iPrcView = row.saved;
            form.accept();
        });
        control->cmd[tavProcView::CmdAdd]->click();
        EXPECT_EQ(control->cboType->currentIndex(), row.filter);
        EXPECT_EQ(loads(), before);
    }
}

TEST_F(ProcViewCommands, TerminateClosesTheFormItOpenedAndNoOther)
{
    QDialog other;
    other.setObjectName(QStringLiteral("otherForm"));
    other.show();
    prompts.onForm(QStringLiteral("frmAddProcedure"), [this](QDialog &) { control->Terminate(); });
    control->cmd_Click(tavProcView::CmdAdd);
    EXPECT_TRUE(other.isVisible());
    EXPECT_EQ(control->openForms(), 0);
    EXPECT_TRUE(session().registeredEvents(control->sessionSink()).isEmpty());
}

TEST_F(ProcViewCommands, VisitDetailShowsTheRowsVisit)
{
    visit.onText(QStringLiteral("TAVUTL GETRPT"), QStringLiteral("Visit 302 report"));
    select("7002");
    control->mnuVisitDetail->trigger();
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVUTL GETRPT")), QStringList{"302"});
}

// The host commits another patient or visit behind the delete question: nothing is deleted
// and the user is told why; with no change the entry goes.
TEST_F(ProcViewCommands, DeleteStopsWhenThePatientOrVisitChangedBehindItsQuestion)
{
    for (const Change change : changes) {
        SCOPED_TRACE(nameOf(change));
        restoreContext();
        visit.deletedEntries.clear();
        select("7001");
        prompts.answer(ui::IDYES, QStringLiteral("Are you sure")).during([&] { commit(change); });
        expectTold(change, QStringLiteral("the question was open"), QStringLiteral("nothing was deleted"));
        control->cmd_Click(tavProcView::CmdDelete);
        EXPECT_EQ(visit.deletedEntries, change == Change::None ? QStringList{"TAVVCPT^7001^V CPT"} : QStringList{});
    }
}

// Behind the host's Prepare another patient or another visit stops the copy: the entry goes
// only on the visit and patient the command began with.
TEST_F(ProcViewCommands, AddToCurrentVisitGoesOnlyToThePatientAndVisitItBeganWith)
{
    const struct
    {
        Change change;
        QStringList sent;
    } rows[] = {
        {Change::None, {"456^99213^42^^^^^9^^^Office Visit Est^"}},
        {Change::Patient, {}},
        {Change::Visit, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(nameOf(row.change));
        restoreContext();
        visit.clearLog();
        select("7001");
        host.encounter()->duringPrepare([&] { commit(row.change); }, 44);
        if (row.change != Change::None)
            expectTold(row.change, QStringLiteral("the visit was being prepared"), QStringLiteral("nothing was added"));
        control->cmdAddProcedure_Click();
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVCPT SET")), row.sent);
    }
}

TEST_F(ProcViewCommands, AltAOpensTheAddFormAndNoOtherCaptionTakesItsKey)
{
    control->resize(900, 300);
    ASSERT_TRUE(zv::testkit::activate(control.get()));
    EXPECT_EQ(zv::testkit::duplicateMnemonics(*control), QStringList());
    bool opened = false;
    prompts.onForm(QStringLiteral("frmAddProcedure"), [&opened](QDialog &form) {
        opened = true;
        form.reject();
    });
    QTest::keyClick(control.get(), Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(zv::testkit::waitFor([&opened] { return opened; }));
    EXPECT_EQ(sets(), 0);
}
