#pragma once

#include "common/zvCommonExport.h"

// The init and release procedure lists: units register work to run once (init procedures)
// and resources to drop before the library goes away (release procedures). A procedure stands
// at most once in a list. When the library unloads, the release procedures still listed run.
//
// A procedure that throws a zv::Error or another std::exception has its message shown in an
// error box and the list goes on; anything else thrown passes on.
namespace zv {

using Procedure = void (*)();

// Appends procedure unless it is already listed.
ZV_COMMON_EXPORT void InitProcRegister(Procedure procedure);
// Removes procedure without running it.
ZV_COMMON_EXPORT void InitProcUnregister(Procedure procedure);
// Removes and runs the first init procedure until none is left, so one registered meanwhile runs too.
ZV_COMMON_EXPORT void InitProcDoAll();

// Appends procedure unless it is already listed.
ZV_COMMON_EXPORT void ReleaseProcRegister(Procedure procedure);
// Removes procedure; runs it afterwards when run is true and it was listed.
ZV_COMMON_EXPORT void ReleaseProcUnregister(Procedure procedure, bool run);
// Removes and runs the last release procedure until none is left.
ZV_COMMON_EXPORT void ReleaseProcDoAll();

} // namespace zv
