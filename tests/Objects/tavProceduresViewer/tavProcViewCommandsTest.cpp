#include "ProcViewFixture.h"

#include "../FailingStep.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedRpc.h"

#include "Objects/tavProceduresViewer/frmAddProcedure.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/Mnemonics.h"
#include "testkit/UserInput.h"
#include "testkit/WaitFor.h"

#include <QListWidget>
#include <QTabWidget>

#include <algorithm>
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
    // The service a "TAVVCPT SET" call stores on visit 456 as entry 7200: its code, narrative
    // and provider (named as the list names the user), with More over them.
    QString storedBy(const zv::testkit::FakeCall &Call, const QHash<int, QString> &More = {}) const
    {
        const QStringList a = zv::testkit::VisitFixture::argumentText(Call.params).split(QLatin1Char('^'));
        QHash<int, QString> p{{15, a.value(7) == QString::number(host.user()->Handle()) ? host.user()->Name() : a.value(7)}};
        for (auto it = More.cbegin(); it != More.cend(); ++it)
            p.insert(it.key(), it.value());
        return service("7200", "03/01/2024", a.value(1).toLatin1().constData(), "OFFICE VISIT EST",
                       a.value(10).toLatin1().constData(), "456", p);
    }
    // Loads of the list, not the reads of the visit's services.
    int listLoads() const
    {
        const QStringList reads = visit.argumentsOf(QStringLiteral("TAVVCPT GET"));
        return int(std::count_if(reads.cbegin(), reads.cend(), [](const QString &a) { return a.contains(QStringLiteral("^250^^")); }));
    }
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
    EXPECT_EQ(listLoads(), 0);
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
         {"TAVVCPT SET", "99213 - Office Visit Est was not added to the current visit."}, 1},
        {"the save, error reply", [this] { visit.onText(QStringLiteral("TAVVCPT SET"), QStringLiteral("-1^The visit is locked")); },
         {"The visit is locked"}, 1},
        {"the save, error reply without a message", [this] { visit.onText(QStringLiteral("TAVVCPT SET"), QStringLiteral("-1")); },
         {"Adding 99213 - Office Visit Est to the current visit was refused by the server (error 1), which gave no reason."}, 1},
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

// The visit holds the code already: the user is asked, No the default, and No adds nothing.
// Whatever is added is said on the status line; an unreadable visit adds nothing and says so.
TEST_F(ProcViewCommands, AddToCurrentVisitAsksBeforeAddingACodeTheVisitHoldsAndSaysWhatItAdded)
{
    const QString onVisit = service("7100", "03/01/2024", "99213", "OFFICE VISIT EST", "", "456");
    const QString added = QStringLiteral("Added to the current visit: 99213 - Office Visit Est.");
    const struct
    {
        const char *name;
        bool held;      // the visit holds 99213
        bool readFails; // the visit's services cannot be read
        int answer;     // to the question, 0 when none is asked
        const char *box; // another box, "" for none
        int sent;
        bool said;
    } rows[] = {
        {"not on the visit", false, false, 0, "", 1, true},
        {"on the visit, No", true, false, ui::IDNO, "", 0, false},
        {"on the visit, Yes", true, false, ui::IDYES, "", 1, true},
        {"the visit unread", false, true, 0, "The services of the current visit could not be read (down), so 99213 - Office "
                                             "Visit Est was not added to it.", 0, false},
    };
    const QStringList start = server.services;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server.services = start;
        if (row.held)
            server.services << onVisit;
        control->RefreshGrid();
        visit.clearLog();
        prompts.clearShown();
        modShared::SetCommandStatus(QString());
        if (row.readFails)
            visit.answerNth(QStringLiteral("TAVVCPT GET"), 1, zv::testkit::FakeReply::failure(QStringLiteral("down")));
        if (row.answer)
            prompts.answer(row.answer, QStringLiteral("99213 - Office Visit Est is already on this visit. Add it again?"),
                           QStringLiteral("Procedure Already on the Visit"));
        if (*row.box)
            prompts.answer(ui::IDOK, QString::fromLatin1(row.box), QStringLiteral("Procedure Not Added"));
        select("7001");
        control->cmdAddProcedure_Click();
        EXPECT_EQ(sets(), row.sent);
        EXPECT_EQ(prompts.messages().size(), (row.answer ? 1 : 0) + (*row.box ? 1 : 0));
        EXPECT_EQ(session().statusText(), row.said ? added : QString());
        if (row.answer) {
            ASSERT_FALSE(prompts.shown().isEmpty());
            EXPECT_EQ(prompts.shown().front().flags & ui::MB_DEFBUTTON2, ui::MB_DEFBUTTON2);
        }
    }
    // The word stays through the reload the server's event brings.
    server.services = start;
    select("7001");
    control->cmdAddProcedure_Click();
    const int before = listLoads();
    session().fireServerEvent(QStringLiteral("TKC.42.CPT"));
    ASSERT_TRUE(zv::testkit::waitFor([&] { return listLoads() == before + 1; }));
    EXPECT_EQ(session().statusText(), added);
}

// The save's reply is lost: the visit's services are read again, and a new entry of the code
// there says it went. The user is told what stands, the list is read again, and the next press
// asks before adding the code a second time.
TEST_F(ProcViewCommands, AddToCurrentVisitWhoseReplyIsLostReadsTheVisitAndNeverAddsTwiceUnasked)
{
    const struct
    {
        const char *name;
        bool stored;
        bool readFails;
        const char *told;
        bool said;
        bool reloads;
    } rows[] = {
        {"stored", true, false, "The server did not answer, but 99213 - Office Visit Est on the current visit is on file.", true, true},
        {"not stored", false, false, "99213 - Office Visit Est on the current visit is not on file: nothing was stored.", false, false},
        {"unreadable", true, true, "cannot be told whether 99213 - Office Visit Est on the current visit was stored", false, true},
    };
    const QStringList start = server.services;
    const auto save = visit.handler(QStringLiteral("TAVVCPT SET"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server.services = start;
        control->RefreshGrid();
        visit.clearLog();
        prompts.clearShown();
        modShared::SetCommandStatus(QString());
        visit.on(QStringLiteral("TAVVCPT SET"), [&](const zv::testkit::FakeCall &call) {
            if (row.stored)
                server.services << storedBy(call);
            return save(call);
        });
        session().loseReplies(QStringLiteral("TAVVCPT SET"));
        if (row.readFails)
            visit.answerNth(QStringLiteral("TAVVCPT GET"), 2, zv::testkit::FakeReply::failure(QStringLiteral("down")));
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told), modShared::LostReplyTitle());
        select("7001");
        control->cmdAddProcedure_Click();
        EXPECT_EQ(sets(), 1);
        EXPECT_EQ(prompts.messages().size(), 1);
        EXPECT_EQ(session().statusText().contains(QStringLiteral("Added to the current visit: 99213")), row.said);
        EXPECT_EQ(listLoads(), row.reloads ? 1 : 0);

        // The next press: a code on the visit is asked about (No adds nothing); one not
        // there is added once.
        visit.on(QStringLiteral("TAVVCPT SET"), save);
        if (row.stored)
            prompts.answer(ui::IDNO, QStringLiteral("is already on this visit. Add it again?"));
        select("7001");
        control->cmdAddProcedure_Click();
        EXPECT_EQ(sets(), row.stored ? 1 : 2);
    }
}

// The historical delete: an error reply without a message names it; a lost reply reads the
// list again and says whether the entry went.
TEST_F(ProcViewCommands, ADeleteWhoseReplyIsLostOrRefusedWithoutAWordSaysWhatStands)
{
    const struct
    {
        const char *name;
        bool lost;
        bool deletes;
        const char *told;
    } rows[] = {
        {"refused without a message", false, false, "The deletion of the service 71020 of 11/20/2023 was refused by the server"},
        {"lost, deleted", true, true, "The server did not answer, but the service 71020 of 11/20/2023 was deleted."},
        {"lost, not deleted", true, false, "the service 71020 of 11/20/2023 is still on file: it was not deleted."},
    };
    const QStringList start = server.services;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server.services = start;
        control->RefreshGrid();
        visit.clearLog();
        prompts.clearShown();
        visit.on(QStringLiteral("TAVVCPT DEL"), [&](const zv::testkit::FakeCall &) {
            if (row.deletes)
                server.services.removeAt(1);
            return zv::testkit::FakeReply::text(row.lost ? QStringLiteral("1") : QStringLiteral("-1"));
        });
        if (row.lost)
            session().loseReplies(QStringLiteral("TAVVCPT DEL"));
        prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the procedure entry?"));
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told));
        select("7002");
        control->cmd_Click(tavProcView::CmdDelete);
        EXPECT_EQ(prompts.messages().size(), 2);
        // The read-back and the list read again.
        EXPECT_EQ(loads(), row.lost ? 2 : 0);
        EXPECT_EQ(rowOf(QStringLiteral("7002")) > 0, !row.deletes);
    }
}

// After a lost reply, a new entry of the code is the added one only when it holds every field
// the step sent (the code, the narrative, the user as provider); one the list cannot show
// leaves a new entry whole. Should the host move on behind the step, the words name the visit
// it was for, read from that visit, and nothing of the other is touched.
TEST_F(ProcViewCommands, ALostAddIsOnFileOnlyWithEveryFieldItSentAndNamesTheVisitItWasFor)
{
    host.user()->setName(QStringLiteral("PROVIDER,ONE"));
    host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
    const struct
    {
        const char *name;
        QHash<int, QString> stored; // over what was sent; none stores nothing
        bool stores;
        Change change;
        const char *told;
        bool said;
    } rows[] = {
        {"as sent", {}, true, Change::None, "The server did not answer, but 99213 - Office Visit Est on the current visit is on file.", true},
        {"another narrative", {{6, "OTHER VISIT"}}, true, Change::None,
         "99213 - Office Visit Est on the current visit is not on file: nothing was stored.", false},
        {"no provider listed", {{15, ""}}, true, Change::None,
         "The server did not answer, but 99213 - Office Visit Est on the current visit is on file.", true},
        {"another patient behind the step", {}, true, Change::Patient,
         "The server did not answer, but 99213 - Office Visit Est on the visit of FIRST,PATIENT is on file.", false},
        {"another visit behind the step", {}, false, Change::Visit,
         "99213 - Office Visit Est on the visit this began with is not on file: nothing was stored.", false},
    };
    const QStringList start = server.services;
    const auto save = visit.handler(QStringLiteral("TAVVCPT SET"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        restoreContext();
        server.services = start;
        control->RefreshGrid();
        visit.clearLog();
        prompts.clearShown();
        modShared::SetCommandStatus(QString());
        visit.on(QStringLiteral("TAVVCPT SET"), [&](const zv::testkit::FakeCall &call) {
            if (row.stores)
                server.services << storedBy(call, row.stored);
            commit(row.change);
            return save(call);
        });
        session().loseReplies(QStringLiteral("TAVVCPT SET"));
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told), modShared::LostReplyTitle());
        select("7001");
        control->cmdAddProcedure_Click();
        EXPECT_EQ(sets(), 1);
        EXPECT_EQ(prompts.messages().size(), 1);
        // The read-back asks the visit the command began with.
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVCPT GET")).filter(QStringLiteral("^100^")),
                  QStringList({"42^100^456", "42^100^456"}));
        EXPECT_EQ(session().statusText().contains(QStringLiteral("Added to the current visit: 99213")), row.said);
    }
    visit.on(QStringLiteral("TAVVCPT SET"), save);
}

// A lost delete whose host moved on behind the step: the words name the visit it was for.
TEST_F(ProcViewCommands, ALostDeleteBehindWhichThePatientChangedNamesThePatientItWasFor)
{
    host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
    visit.on(QStringLiteral("TAVVCPT DEL"), [&](const zv::testkit::FakeCall &) {
        server.services.removeAt(1);
        commit(Change::Patient);
        return zv::testkit::FakeReply::text(QStringLiteral("1"));
    });
    session().loseReplies(QStringLiteral("TAVVCPT DEL"));
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the procedure entry?"));
    prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but the service 71020 of 11/20/2023 on the visit of "
                                            "FIRST,PATIENT was deleted."));
    select("7002");
    control->cmd_Click(tavProcView::CmdDelete);
    EXPECT_EQ(prompts.messages().size(), 2);
}
