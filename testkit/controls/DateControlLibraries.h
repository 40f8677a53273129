#pragma once

// The built date entry control (KepTavZvDate) and date service (zvDate) for a test process:
// their classes registered with this process's class registry, so a form under test creates
// the real control by "tavZvDate.tavZvDat" and the control its calendar by "zvDate.zvDates".
// Nothing is written to the registration records; a library, once loaded, stays loaded.
#include <QString>

namespace zv::testkit {

// The control and the service it opens.
void registerDateControl();
// The service alone.
void registerDateService();
// Any built component library, by its file: its classes registered for this process.
void registerComponentFile(const QString &path);
// Takes the service away again, as on a workstation where it is not installed.
void revokeDateService();

} // namespace zv::testkit
