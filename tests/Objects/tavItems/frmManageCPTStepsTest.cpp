// The super-bill manager's Add, Delete and Zero Freq., each step failing in turn: what the
// server holds afterwards, what the user is told, and what the next press sends.

#include "../SharedFixture.h"
#include "../forms/picklists/PickListItemSteps.h"

#include "Objects/shared/forms/lookups/frmLookupProcedure.h"
#include "Objects/tavItems/frmManageCPT.h"
#include "testkit/host/SuperBillAnswers.h"
#include "testkit/host/VisitFixture.h"

#include <QLocale>

using KepTavItems::frmManageCPT;

namespace {

// User 42 edits super-bills 5 "WELL CHILD" (three items) and 6 "URGENT CARE".
class CptManagerSteps : public SharedFixture
{
protected:
    // The C locale keeps number and date formatting independent of the machine. The bills must be
    // filled in before install(), which sets up the server's answers for them.
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        host.user()->setHandle(42);
        SharedFixture::SetUp();
        lists.bills = {
            {.ien = 5,
             .name = QStringLiteral("WELL CHILD"),
             .items = {QStringLiteral("51^99392^PREV VISIT^Well child visit^4^^85^^301^^Preventive visit"),
                       QStringLiteral("52^90700^DTAP^^0^^^^302^^"), QStringLiteral("53^90707^MMR^Mmr vaccine^2^^12.5^^303^^")}},
            {.ien = 6, .name = QStringLiteral("URGENT CARE"), .items = {QStringLiteral("60^99283^ER VISIT^^1^^^^601^^")}},
        };
        lists.install(visit);
        visit.onText(QStringLiteral("TAVVCPT CPTLKUP"), QString());
    }

    // Describes this window to the step runners shared with other pick lists. The lambdas capture
    // the fixture, so the returned object must not outlive the test.
    pickListSteps::Manager manager()
    {
        pickListSteps::Manager m;
        m.visit = &visit;
        m.prompts = &prompts;
        m.routine = QStringLiteral("TAVCPTPR");
        // Returns a reference to the live item list, not a copy, so the steps see what the server
        // holds at that moment. Entry 0 is super-bill 5, the one the form opens on.
        m.items = [this]() -> QStringList & { return lists.bills[0].items; };
        // Drops the refusals of the previous step before the answers are installed again;
        // otherwise an earlier failure would carry over into the next step.
        m.install = [this] {
            lists.refusals.clear();
            lists.install(visit);
        };
        // The item's id is the ninth caret piece, counted from one: in 51^99392^PREV VISIT^Well
        // child visit^4^^85^^301 it is 301.
        m.itemPiece = 9;
        m.grid = "fgItems";
        m.itemCol = frmManageCPT::ColItemIen;
        m.nameCols = {frmManageCPT::ColNarrative, frmManageCPT::ColCpt};
        m.make = [] {
            auto form = std::make_unique<frmManageCPT>();
            form->m_iDefaultCat = 5;
            return form;
        };
        // Queues an accepted lookup by writing its result fields directly, so no search is needed.
        // Code 54 is not among the bill's 51, 52 and 53, so a first add raises no duplicate
        // question.
        m.choose = [this] {
            prompts.onForm(QStringLiteral("frmLookupProcedure"), [](QDialog &lookup) {
                auto &procedure = static_cast<modShared::frmLookupProcedure &>(lookup);
                procedure.m_sRecId = QStringLiteral("54");
                procedure.m_sCPTcode = QStringLiteral("99213");
                procedure.m_sNarrative = QStringLiteral("Office visit");
                lookup.done(QDialog::Accepted);
            });
        };
        m.record = QStringLiteral("54");
        m.what = QStringLiteral("the CPT code 99213");
        m.duplicate = QStringLiteral("CPT code already exists in the pick list. Do you wish to add it again?");
        m.listName = QStringLiteral("Well Child");
        return m;
    }

    zv::testkit::VisitFixture visit{session()};
    zv::testkit::SuperBillAnswers lists;
};

} // namespace

TEST_F(CptManagerSteps, AddFailingEachWayIsToldAndNeverStoresTheCodeTwice)
{
    pickListSteps::Manager m = manager();
    pickListSteps::runAddSteps(m);
}

TEST_F(CptManagerSteps, DeleteFailingEachWaySaysWhatWentAndDeletesTheRestOnce)
{
    pickListSteps::Manager m = manager();
    pickListSteps::runDeleteSteps(m);
}

TEST_F(CptManagerSteps, ZeroFreqFailingEachWaySaysWhetherTheCountsAreZero)
{
    pickListSteps::Manager m = manager();
    pickListSteps::runZeroFreqSteps(m, 5, true);
}
