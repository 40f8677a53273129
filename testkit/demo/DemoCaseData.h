#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"
#include "testkit/demo/DemoVaccinationState.h"

namespace zv::testkit::vaccination {

// The patient's immunization registry case data: "TAVVIMM SETREG" and GETCASE.
void serveCaseData(LoopbackBrokerServer &server, const VaccinationState &state);

} // namespace zv::testkit::vaccination
