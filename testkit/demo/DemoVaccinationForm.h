#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"
#include "testkit/demo/DemoVaccinationState.h"

namespace zv::testkit::vaccination {

// The vaccination form's calls: "TAVVIMM LOADIMM" (the vaccine's defaults and the patient's
// contraindications for it), LOT, SET (a current or historical vaccination, checked as the
// server checks it) and DEL.
void serveVaccinationForm(LoopbackBrokerServer &server, const VaccinationState &state);

} // namespace zv::testkit::vaccination
