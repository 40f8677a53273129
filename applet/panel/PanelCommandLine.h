#pragma once

#include "common/utility/ProgramStart.h"

namespace zvAppletPanel {

// The panel's command line, as its --help and manual page give it.
const zv::ProgramDescription &PanelProgram();

} // namespace zvAppletPanel
