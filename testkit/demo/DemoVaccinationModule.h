#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"

#include <QList>

#include <memory>
#include <utility>

namespace zv::testkit {

// The vaccination form's part of the demo server: "TAVVIMM" LOADIMM, LOT, SET, DEL and
// SETCONT, refusals ("TAVREF SET"), the skin tests the super-bill stores ("TAVVSK" SET and
// DEL), and the general lookups of vaccines, reactions and skin tests. It keeps the patient's immunizations, refusals and contraindications apart from
// the super-bill so that the immunization control's module can take it over. The open visit
// starts with the influenza vaccination its services show. A change posts "TKC.<DFN>.IMM",
// "REFUSAL.<DFN>.IMMUNIZATION", "CONTRAINDICATION.<DFN>.IMMUNIZATION" or "TKC.<DFN>.SK".
class DemoVaccinationModule : public BrokerHandlerModule
{
public:
    DemoVaccinationModule();

    void install(LoopbackBrokerServer &server) override;

    struct Immunization
    {
        int ien = 0;
        int visit = 0; // 0 for a historical event
        int vaccine = 0;
    };
    QList<Immunization> immunizations(int visit) const;
    // The visit's skin tests: entry and skin test IENs.
    QList<std::pair<int, int>> skinTests(int visit) const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace zv::testkit
