#pragma once

// The built date service (zvDate) for a test process: its class registered with this
// process's class registry, so code under test creates the real service by "zvDate.zvDates".
// Nothing is written to the registration records; a library, once loaded, stays loaded.
namespace zv::testkit {

// The service alone.
void registerDateService();
// Takes the service away again, as on a workstation where it is not installed.
void revokeDateService();

} // namespace zv::testkit
