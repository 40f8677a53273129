#pragma once

#include "common/utility/ProgramStart.h"

namespace zvDemoHost {

// The demo host's command line, as its --help and manual page give it.
const zv::ProgramDescription &HostProgram();

} // namespace zvDemoHost
