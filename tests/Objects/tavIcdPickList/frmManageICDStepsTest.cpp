// The ICD pick-list manager's Add, Delete and Zero Freq., each step failing in turn: what the
// server holds afterwards, what the user is told, and what the next press sends.

#include "IcdPickListFixture.h"
#include "../forms/picklists/PickListItemSteps.h"

#include "Objects/shared/forms/lookups/frmLookupPov.h"
#include "Objects/tavIcdPickList/frmManageICD.h"

using KepTavIcdPickList::frmManageICD;

namespace {

// Describes the ICD manager to the shared step runners, which do the pressing and checking. The
// description's lambdas capture the fixture itself, so a Manager must not be used after the test
// that made it.
class IcdManagerSteps : public IcdPickListFixture
{
protected:
    pickListSteps::Manager manager()
    {
        pickListSteps::Manager m;
        m.visit = &visit;
        m.prompts = &prompts;
        m.routine = QStringLiteral("TAVICDPR");
        // Returns a reference to the first list's items, not a copy, so what a step reads or
        // changes through it is what the server holds at that moment.
        m.items = [this]() -> QStringList & { return lists.bills[0].items; };
        // Refusals go first, so a failure scripted for one step is not still in force in the next.
        m.install = [this] {
            lists.refusals.clear();
            lists.install(visit);
        };
        // Counted from one: the item's entry is the eighth "^" piece of an item line.
        m.itemPiece = 8;
        m.grid = "fgDx";
        m.itemCol = frmManageICD::ColItemIen;
        m.nameCols = {frmManageICD::ColNarrative, frmManageICD::ColIcdName, frmManageICD::ColIcd};
        m.make = [] {
            auto form = std::make_unique<frmManageICD>();
            form->m_iDefaultCat = 5;
            return form;
        };
        // The record and code chosen here must agree with m.record and m.what below, which name
        // the same entry.
        m.choose = [this] {
            prompts.onForm(QStringLiteral("frmLookupPov"), [](QDialog &lookup) {
                auto &pov = static_cast<modShared::frmLookupPov &>(lookup);
                pov.m_sRecId = QStringLiteral("504");
                pov.m_sICDcode = QStringLiteral("709.09");
                pov.m_sNarrative = QStringLiteral("Dyschromia");
                lookup.done(QDialog::Accepted);
            });
        };
        m.record = QStringLiteral("504");
        m.what = QStringLiteral("the ICD code 709.09");
        m.duplicate = QStringLiteral("ICD code already exists in the pick list. Do you wish to add it again?");
        m.listName = QStringLiteral("Asthma");
        return m;
    }
};

} // namespace

TEST_F(IcdManagerSteps, AddFailingEachWayIsToldAndNeverStoresTheCodeTwice)
{
    pickListSteps::Manager m = manager();
    pickListSteps::runAddSteps(m);
}

TEST_F(IcdManagerSteps, DeleteFailingEachWaySaysWhatWentAndDeletesTheRestOnce)
{
    pickListSteps::Manager m = manager();
    pickListSteps::runDeleteSteps(m);
}

TEST_F(IcdManagerSteps, ZeroFreqFailingEachWaySaysWhetherTheCountsAreZero)
{
    pickListSteps::Manager m = manager();
    pickListSteps::runZeroFreqSteps(m, 5, true);
}
