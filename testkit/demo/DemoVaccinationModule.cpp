/*
 * Seeds a shared state with demo immunizations, refusals, skin tests and case data, registers the
 * calls that serve it, and answers queries about a visit or a patient. The constructor fills the
 * state first; install() then hands that same state to the four serve functions, so what a call
 * changes there is what the queries read. The queries go through the state's mutex and give back
 * values, not references into its containers. The lookup tables built in install() come from the
 * demo code lists instead and do not follow changes in the state.
 */
#include "testkit/demo/DemoVaccinationModule.h"

#include "testkit/demo/DemoCaseData.h"
#include "testkit/demo/DemoCodes.h"
#include "testkit/demo/DemoImmunizationRecord.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoSkinTests.h"
#include "testkit/demo/DemoSupport.h"
#include "testkit/demo/DemoVaccinationForm.h"
#include "testkit/demo/DemoVaccinationState.h"

namespace zv::testkit {

DemoVaccinationModule::DemoVaccinationModule()
    : m_state(std::make_shared<State>())
{
    // The state is still empty and its counter at 0, so next() gives this one entry 1. dfn keeps
    // its default, the first demo patient.
    vaccination::Vaccination flu;
    flu.ien = m_state->next();
    flu.visit = demo::visit.ien;
    flu.vaccine = 1;
    flu.provider = demo::user.duz;
    flu.lot = QStringLiteral("11");
    flu.informationSheet = QDate(2024, 8, 6);
    flu.site = QStringLiteral("Left Deltoid IM");
    flu.volume = QStringLiteral("0.5");
    m_state->vaccinations.insert(flu.ien, flu);

    // The patient's history, numbered apart from what the forms add.
    vaccination::Vaccination td;
    // A fixed number leaves next() counting from the low ones: after entry 1 it goes on with 2 and
    // steps over 101 when it gets there. visit stays 0, which marks a historical event.
    td.ien = 101;
    td.vaccine = 4;
    td.historical = true;
    td.provider = demo::user.duz;
    td.locationText = QStringLiteral("COUNTY HEALTH DEPT");
    td.eventDate = QDate(2015, 5, 20);
    m_state->vaccinations.insert(td.ien, td);

    // The values follow the field order of Contraindication: patient, entry 201, vaccine 4 (the Td
    // above), reason 3, which reasonName() gives as FEVER, and no day. Swapped integers would
    // still compile.
    m_state->contraindications << vaccination::Contraindication{demo::patient.dfn, 201, 4, 3, QString()};

    vaccination::SkinTest read;
    read.ien = 301;
    read.test = 1;
    read.provider = 10;
    read.result = QStringLiteral("N");
    read.reading = QStringLiteral("3");
    read.reader = 10;
    read.eventDate = QStringLiteral("09/10/2019");
    read.outside = QStringLiteral("EMPLOYEE HEALTH");
    m_state->skinTests.insert(read.ien, read);

    // A PPD she refused at an earlier visit.
    vaccination::Refusal ppd;
    // vaccine holds a skin test's number here, because the entry goes into skinRefusals; in
    // refusals the same 1 would mean a vaccine.
    ppd.ien = 311;
    ppd.vaccine = 1;
    ppd.date = demo::today().addDays(-200);
    ppd.provider = 10;
    m_state->skinRefusals.insert(ppd.ien, ppd);

    // operator[] creates the entry, with active already true and no inactive reason. The reference
    // is done with before the child's entry is added below, since an insertion into a QHash may
    // move the others.
    vaccination::CaseData &first = m_state->caseData[demo::patient.dfn];
    first.parent = QStringLiteral("DEMO,PARENT");
    first.risk = QStringLiteral("1");
    first.mother = QStringLiteral("U");

    // The child's, numbered apart: two oral rotavirus doses given elsewhere, and a PPD placed at
    // his open visit, not yet read.
    const int child = demo::child.dfn;
    // dose 0 becomes entry 151, dated two months after birth, and dose 1 entry 152, dated four
    // months after. dfn must be set for each, or the dose would belong to the first patient.
    for (int dose = 0; dose < 2; ++dose) {
        vaccination::Vaccination rotavirus;
        rotavirus.dfn = child;
        rotavirus.ien = 151 + dose;
        rotavirus.vaccine = 3;
        rotavirus.historical = true;
        rotavirus.provider = 10;
        rotavirus.locationText = QStringLiteral("CITY PEDIATRICS");
        rotavirus.eventDate = demo::child.dob.addMonths(2 * (dose + 1));
        m_state->vaccinations.insert(rotavirus.ien, rotavirus);
    }
    // result is left empty, which is what makes the test pending.
    vaccination::SkinTest placed;
    placed.dfn = child;
    placed.ien = 351;
    placed.visit = demo::childVisit.ien;
    placed.test = 1;
    placed.provider = demo::user.duz;
    m_state->skinTests.insert(placed.ien, placed);
    vaccination::CaseData &boy = m_state->caseData[child];
    boy.parent = QStringLiteral("DEMO,MOTHER");
    boy.risk = QStringLiteral("0");
    boy.mother = QStringLiteral("N");
}

void DemoVaccinationModule::billVaccinesTo(DemoServiceModule &Services)
{
    // The server works on its own threads, so a handler may be using the state already. Until this
    // is called the pointer is null.
    std::lock_guard lock(m_state->mutex);
    m_state->services = &Services;
}

QList<DemoVaccinationModule::Immunization> DemoVaccinationModule::immunizations(int visit) const
{
    using vaccination::Vaccination;
    // The first function picks the entries and the second copies the fields callers may see.
    // Historical entries are seeded with visit 0, so a real visit's number does not bring them up.
    return demo::selectLocked(m_state->mutex, m_state->vaccinations, [visit](const Vaccination &v) { return v.visit == visit; },
                              [](const Vaccination &v) { return Immunization{v.ien, v.visit, v.vaccine, v.lot, v.reaction, v.informationSheet}; });
}

QList<DemoVaccinationModule::Contraindicated> DemoVaccinationModule::contraindications(int dfn) const
{
    using vaccination::Contraindication;
    return demo::selectLocked(m_state->mutex, m_state->contraindications, [dfn](const Contraindication &c) { return c.dfn == dfn; },
                              [](const Contraindication &c) { return Contraindicated{c.ien, c.vaccine, c.reason}; });
}

QString DemoVaccinationModule::caseReason(int dfn) const
{
    std::lock_guard lock(m_state->mutex);
    // value() adds nothing for an unknown patient: it gives a default CaseData, whose empty reason
    // reads the same as an active patient's.
    return m_state->caseData.value(dfn).reason;
}

QList<std::pair<int, int>> DemoVaccinationModule::skinTests(int visit) const
{
    using vaccination::SkinTest;
    // Entry first, then the kind of test: the child's PPD comes back as 351 and 1.
    return demo::selectLocked(m_state->mutex, m_state->skinTests, [visit](const SkinTest &t) { return t.visit == visit; },
                              [](const SkinTest &t) { return std::pair{t.ien, t.test}; });
}

void DemoVaccinationModule::install(LoopbackBrokerServer &server)
{
    vaccination::serveVaccinationForm(server, m_state);
    vaccination::serveImmunizationRecord(server, m_state);
    vaccination::serveCaseData(server, m_state);
    vaccination::serveSkinTests(server, m_state);

    demo::FileTable vaccines{QStringLiteral("9999999.14"), {}, {}};
    // Inactive vaccines are listed too. Field .07 is the reverse of active: "1" for an inactive
    // vaccine, empty for an active one.
    for (const demo::Vaccine &v : demo::vaccines()) {
        vaccines.entries << demo::FileEntry{v.ien,
                                            {{QStringLiteral(".01"), v.name},
                                             {QStringLiteral("1.14"), v.longName},
                                             {QStringLiteral(".07"), v.active ? QString() : QStringLiteral("1")}}};
    }
    // The "with a lot number" screen of the vaccine selection: active vaccines with lots.
    vaccines.screen = [](const demo::FileEntry &entry, const QString &screen) {
        // The screen's code is not run, only searched for this name; any other screen lets every
        // vaccine through.
        if (!screen.contains(QStringLiteral("EWDTIML")))
            return true;
        // An entry number without a vaccine is screened out before the pointer is used.
        const demo::Vaccine *v = demo::vaccineByIen(entry.ien);
        return v && v->active && !v->lots.isEmpty();
    };
    demo::FileTable reactions{QStringLiteral("9002084.8"), {}, {}};
    for (const demo::Coded &r : demo::reactions())
        reactions.entries << demo::FileEntry{r.ien, {{QStringLiteral(".01"), r.name}, {QStringLiteral(".03"), QStringLiteral("1")}}};
    demo::FileTable skinTests{QStringLiteral("9999999.28"), {}, {}};
    for (const demo::Coded &t : demo::skinTests())
        skinTests.entries << demo::FileEntry{t.ien, {{QStringLiteral(".01"), t.name}}};
    demo::serveFiles(server, {vaccines, reactions, skinTests});
}

} // namespace zv::testkit
