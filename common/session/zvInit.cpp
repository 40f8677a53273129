/*
 * Hands out the process's shared host references and runs remote calls on the shared session. A
 * getter fills its slot in the one References object on first request and returns the same pointer
 * until ReleaseAll empties the slots. The session is the root: the other objects are asked from
 * it, so requesting any of them may create it first. The CallRPC functions, StatusText and the
 * date functions also go through zvSession, and so create it on demand and pass on its errors.
 */
#include "common/session/zvInit.h"

#include "common/utility/ProcLists.h"
#include "common/host/HostClassIds.h"
#include "common/host/ILYS_Server.h"
#include "platform/Error.h"
#include "platform/com/ClassRegistry.h"

#include <cmath>

namespace zv {
namespace {

struct References
{
    std::shared_ptr<ILYS_Session> session;
    std::shared_ptr<IJEX> jex;
    std::shared_ptr<ILYS_Patient> patient;
    std::shared_ptr<ILYS_User> user;
    std::shared_ptr<ILYS_Encounter> encounter;
    std::shared_ptr<ILYS_Site> site;
};

References &refs()
{
    static References instance;
    return instance;
}

[[noreturn]] void noObject(const char *name)
{
    throw Error(QStringLiteral("Unable to access %1 object.").arg(QLatin1String(name)));
}

template <class T>
std::shared_ptr<T> service(std::shared_ptr<T> &slot, const QUuid &clsid, const char *name)
{
    // The slot's type decides which interface is asked for. It is assigned after both calls
    // succeed, so when one throws the slot stays empty and the next request tries again.
    if (!slot)
        slot = com::requireInterface<T>(StartService(clsid, QLatin1String(name)));
    return slot;
}

// Registered at load, removed (and run) at unload.
struct Registration
{
    Registration()
    {
        refs(); // made first, so it outlives this registration
        ReleaseProcRegister(&ReleaseAll);
    }
    ~Registration()
    {
        ReleaseProcUnregister(&ReleaseAll, true);
        // The direct call empties the slots whatever the unregistering did; a second run does no
        // harm, since resetting an empty pointer does nothing.
        ReleaseAll();
    }
};
const Registration registration;

} // namespace

std::shared_ptr<ILYS_Session> zvSession()
{
    References &r = refs();
    if (!r.session) {
        auto server = com::ClassRegistry::instance().create<ILYS_Server>(hostids::serverClass());
        // No server object and a server without a session end in the same error. The server itself
        // is not kept in References.
        r.session = server ? server->GetSession() : nullptr;
        if (!r.session)
            noObject("session");
    }
    return r.session;
}

std::shared_ptr<IJEX> zvJEX()
{
    References &r = refs();
    if (!r.jex) {
        const auto session = zvSession();
        // This goes through the host's object lookup instead of StartService, so an empty result
        // is reported as an object that cannot be accessed, not as a service that did not start.
        r.jex = com::queryInterface<IJEX>(session->GetHostObjectByID(hostids::jexClass(), 0));
        if (!r.jex)
            noObject("JEX");
    }
    return r.jex;
}

com::UnknownPtr StartService(const QUuid &ClassId, const QString &Name)
{
    // The result is not stored here; the getters keep it in their slots, while a direct caller
    // asks the host each time.
    com::UnknownPtr result = zvSession()->GetServiceByID(ClassId);
    if (!result)
        throw Error(QStringLiteral("Unable to start %1 service.").arg(Name));
    return result;
}

std::shared_ptr<ILYS_Patient> zvPatient()
{
    return service(refs().patient, hostids::patientClass(), "patient");
}

std::shared_ptr<ILYS_User> zvUser()
{
    return service(refs().user, hostids::userClass(), "user");
}

std::shared_ptr<ILYS_Encounter> zvEncounter()
{
    return service(refs().encounter, hostids::encounterClass(), "encounter");
}

std::shared_ptr<ILYS_Site> zvSite()
{
    return service(refs().site, hostids::siteClass(), "site");
}

void CheckIntf(const com::UnknownPtr &Intf, const QString &Name)
{
    if (!Intf)
        throw Error(QStringLiteral("Unable to access %1 object.").arg(Name));
}

void ReleaseAll()
{
    // Only the references held here are dropped: a caller that still has a shared_ptr keeps its
    // object alive, and the next getter call fetches a new one.
    References &r = refs();
    r.patient.reset();
    r.user.reset();
    r.encounter.reset();
    r.jex.reset();
    r.session.reset();
    r.site.reset();
}

void StatusText(const QString &Text)
{
    zvSession()->FireEvent(QStringLiteral("STATUS"), Text);
}

QStringList *CallRPCList(const QString &Name, const TaggedValueList &Args, QStringList *Lines)
{
    // The session argument selects the overload that takes one; without it this function would
    // call itself without end. The same goes for the other CallRPC functions below.
    return CallRPCList(zvSession(), Name, Args, Lines);
}

QString CallRPCStr(const QString &Name, const TaggedValueList &Args)
{
    return CallRPCStr(zvSession(), Name, Args);
}

int CallRPCInt(const QString &Name, const TaggedValueList &Args)
{
    return CallRPCInt(zvSession(), Name, Args);
}

bool CallRPCBool(const QString &Name, const TaggedValueList &Args)
{
    return CallRPCBool(zvSession(), Name, Args);
}

double CallRPCDate(const QString &Name, const TaggedValueList &Args)
{
    return CallRPCDate(zvSession(), Name, Args);
}

RpcHandle CallRPCAsync(const QString &Name, const TaggedValueList &Args,
                       const std::shared_ptr<ILYS_SessionEvents> &Events, bool Flag)
{
    return CallRPCAsync(zvSession(), Name, Args, Events, Flag);
}

void CallRPC(const QString &Name, const TaggedValueList &Args)
{
    CallRPC(zvSession(), Name, Args);
}

TFMDate FMNow()
{
    return DateToFMDate(TDateTime(zvSession()->ServerNow()));
}

TFMDate FMToday()
{
    // The whole part of a TDateTime counts days and the fraction is the time of day, so 45000.75
    // (6 pm) becomes 45000, midnight of the same day.
    return DateToFMDate(TDateTime(std::trunc(zvSession()->ServerNow())));
}

} // namespace zv
