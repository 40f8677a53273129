#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"
#include "testkit/demo/DemoVaccinationState.h"

namespace zv::testkit::vaccination {

// The immunization record: "TAVVIMM GET" (the patient's vaccinations, refusals,
// contraindications and forecast), PRIPRV, PRINT and PROFILE, the contraindications
// (SETCONT, GETCONT, DELCONT) and the refusals of vaccines and skin tests ("TAVREF" SET and DEL).
void serveImmunizationRecord(LoopbackBrokerServer &server, const VaccinationState &state);

} // namespace zv::testkit::vaccination
