/*
 * Gives the library's shared state its storage, starting with no host references, no permission
 * facts and no failed call; the remote-call functions set LastRPCFailed and LastRPCError together,
 * so a success also clears the previous error.
 */
#include "Objects/shared/SharedState.h"

namespace modShared {

qint16 ObjectRefCount = 0;
std::shared_ptr<zv::ILYS_Session> HostSession;
std::shared_ptr<zv::IJEX> HostJEX;
std::shared_ptr<zv::ILYS_Patient> HostPatient;
std::shared_ptr<zv::ILYS_User> HostUser;
std::shared_ptr<zv::ILYS_Site> HostSite;
HostEncounterRef HostEncounter;
std::shared_ptr<zv::IzvPrintX> HostPrint;

bool HasProviderKey = false;
bool HasCACKey = false;
bool IsViewOnly = false;
bool HasEditKey = false;
bool IsParamDisabled = false;
QString UserClassName;
QString SecurityMessage;
bool SecurityChecked = false;

VersionInfo LibraryVersion;

bool LastRPCFailed = false;
QString LastRPCError;

} // namespace modShared
