#pragma once

#include "common/utility/ProgramStart.h"

namespace zv::testkit {

// The demo server's command line, as its --help and manual page give it.
const ProgramDescription &DemoServerProgram();

} // namespace zv::testkit
