#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"

#include <memory>

namespace zv::testkit {

class DemoDiagnosisModule;

// The ICD pick lists of the demo server ("TAVICDPR"): the lists that apply to a visit and the
// ones a user manages (GETCATS), their items with frequencies and the visit diagnosis coding
// each (GETITEMS, SETITEM, SETFREQ, SETNAME, GETLNAME), the lists themselves with their
// managers (SETCAT, GETMGRS, SETMGR), copying from another list or a TKC+ category (OTHCATS,
// CLONE, CLONEOTH) and the query of past visits (QUERY). Two lists, "GENERAL CLINIC" (the demo
// clinic's) and "RESPIRATORY", start with items, some of them diagnoses of the demo visit.
// What is on a visit it reads from the diagnosis module, which stores and removes diagnoses
// and posts their events.
class DemoIcdPickListModule : public BrokerHandlerModule
{
public:
    // The module is kept: it must outlive this one.
    explicit DemoIcdPickListModule(const DemoDiagnosisModule &diagnoses);

    void install(LoopbackBrokerServer &server) override;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace zv::testkit
