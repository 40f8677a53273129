#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"

#include <memory>

namespace zv::testkit {

class DemoDiagnosisModule;
class DemoEducationModule;
class DemoServiceModule;
class DemoVaccinationModule;

// The super-bills of the demo server ("TAVCPTPR"): the bills that apply to a visit and the
// ones a user manages (GETCATS, OTHCATS), their items with frequencies and the visit's entry
// for each (GETITEMS, SETITEM, SETFREQ, SETNAME, GETLNAME), the associations of an item
// (GETASSOC, SETASSOC, DELASSOC, SETACHK) and the visit entries stored for it (VSTASSOC), the
// bills themselves with their managers (SETCAT, GETMGRS, SETMGR), copying (CLONE, CLONEOTH)
// and the query of past visits (QUERY), and the general lookups of clinics, disciplines and
// exams the super-bill forms use. Two bills, "GENERAL CLINIC" (the demo clinic's) and
// "IMMUNIZATIONS", start with items and associations matching the demo visit's services.
// What is on a visit it reads from the modules that keep the visit's entries; the changes
// to a visit are those modules' (and their events).
class DemoSuperBillModule : public BrokerHandlerModule
{
public:
    // The modules are kept: they must outlive this one.
    DemoSuperBillModule(const DemoDiagnosisModule &diagnoses, const DemoServiceModule &services,
                        const DemoVaccinationModule &vaccinations, const DemoEducationModule &education);

    void install(LoopbackBrokerServer &server) override;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace zv::testkit
