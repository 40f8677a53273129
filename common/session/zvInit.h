#pragma once

#include "common/dates/DateFunctions.h"
#include "common/host/IJEX.h"
#include "common/host/ILYS_Encounter.h"
#include "common/host/ILYS_Patient.h"
#include "common/host/ILYS_Session.h"
#include "common/host/ILYS_Site.h"
#include "common/host/ILYS_User.h"
#include "common/zvCommonExport.h"
#include "common/session/zvWrappers.h"

#include <QUuid>

#include <memory>

// The process's host references, made on first request and kept until ReleaseAll, and the
// typed calls on the shared session.
namespace zv {

// Raise zv::Error "Unable to access %s object." / "Unable to start %s service." when the host
// gives nothing; the platform's errors (class not registered, no interface) pass on.
ZV_COMMON_EXPORT std::shared_ptr<ILYS_Session> zvSession();
ZV_COMMON_EXPORT std::shared_ptr<IJEX> zvJEX();
ZV_COMMON_EXPORT std::shared_ptr<ILYS_Patient> zvPatient();
ZV_COMMON_EXPORT std::shared_ptr<ILYS_User> zvUser();
ZV_COMMON_EXPORT std::shared_ptr<ILYS_Encounter> zvEncounter();
ZV_COMMON_EXPORT std::shared_ptr<ILYS_Site> zvSite();

ZV_COMMON_EXPORT com::UnknownPtr StartService(const QUuid &ClassId, const QString &Name);
ZV_COMMON_EXPORT void CheckIntf(const com::UnknownPtr &Intf, const QString &Name);
// Empties the patient, user, encounter, interface manager, session and site references.
ZV_COMMON_EXPORT void ReleaseAll();

// The host's status-bar text.
ZV_COMMON_EXPORT void StatusText(const QString &Text);

ZV_COMMON_EXPORT QStringList *CallRPCList(const QString &Name, const TaggedValueList &Args,
                                          QStringList *Lines = nullptr);
ZV_COMMON_EXPORT QString CallRPCStr(const QString &Name, const TaggedValueList &Args);
ZV_COMMON_EXPORT int CallRPCInt(const QString &Name, const TaggedValueList &Args);
ZV_COMMON_EXPORT bool CallRPCBool(const QString &Name, const TaggedValueList &Args);
ZV_COMMON_EXPORT double CallRPCDate(const QString &Name, const TaggedValueList &Args);
ZV_COMMON_EXPORT RpcHandle CallRPCAsync(const QString &Name, const TaggedValueList &Args,
                                        const std::shared_ptr<ILYS_SessionEvents> &Events, bool Flag = false);
ZV_COMMON_EXPORT void CallRPC(const QString &Name, const TaggedValueList &Args);

// The server's current date and time, and its date alone, as FileMan dates.
ZV_COMMON_EXPORT TFMDate FMNow();
ZV_COMMON_EXPORT TFMDate FMToday();

} // namespace zv
