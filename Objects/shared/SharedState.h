#pragma once

#include "Objects/shared/HostEncounterRef.h"
#include "common/host/IJEX.h"
#include "common/host/ILYS_Patient.h"
#include "common/host/ILYS_Session.h"
#include "common/host/ILYS_Site.h"
#include "common/host/ILYS_User.h"
#include "common/host/IzvPrintX.h"

#include <QString>

#include <memory>

// The state of the shared data-entry services. Each control library links its own copy of
// this static library (built with hidden visibility), so every library has its own set.
namespace modShared {

// The library's version record, shown by VersionText; each library sets its own at load.
struct VersionInfo
{
    int major = 0;
    int minor = 0;
    int revision = 0;
    QString title;
};

extern qint16 ObjectRefCount;
extern std::shared_ptr<zv::ILYS_Session> HostSession;
extern std::shared_ptr<zv::IJEX> HostJEX; // empty outside the host
extern std::shared_ptr<zv::ILYS_Patient> HostPatient;
extern std::shared_ptr<zv::ILYS_User> HostUser;
extern std::shared_ptr<zv::ILYS_Site> HostSite;
extern HostEncounterRef HostEncounter; // its Prepare only through PrepareEncounter
extern std::shared_ptr<zv::IzvPrintX> HostPrint;

// The facts of the last CheckSecurity of this library.
extern bool HasProviderKey;
extern bool HasCACKey;
extern bool IsViewOnly;
extern bool HasEditKey;
extern bool IsParamDisabled;
extern QString UserClassName;
extern QString SecurityMessage; // empty: the user may edit
// Whether the last CheckSecurity got the server's answer; without one nothing about the
// user's keys is known, view-only included.
extern bool SecurityChecked;

extern VersionInfo LibraryVersion;

// Whether the last RunRPC / RunRPCText of this library failed (no reply at all), and why.
extern bool LastRPCFailed;
extern QString LastRPCError;

} // namespace modShared
