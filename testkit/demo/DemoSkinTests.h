#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"
#include "testkit/demo/DemoVaccinationState.h"

namespace zv::testkit::vaccination {

// The skin tests of the super-bill and the skin test history: "TAVVSK" SET, DEL and GET.
void serveSkinTests(LoopbackBrokerServer &server, const VaccinationState &state);

} // namespace zv::testkit::vaccination
