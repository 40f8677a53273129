#pragma once

#include "common/utility/ProgramStart.h"

namespace zvManager {

// The utility's command line, as its --help and manual page give it.
const zv::ProgramDescription &ManagerProgram();

} // namespace zvManager
