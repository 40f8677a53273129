/*
 * Wires the fake objects into one host: the server hands out the session, and the session hands
 * out the patient, user, site, encounter and print objects. The constructor also registers the
 * server's class in the process-wide registry, and the destructor revokes it, so the host is
 * reachable by class identifier only while it lives. Patient and visit changes go through the
 * Pending, then Committed or Canceled, sequence on the fake objects' own sinks.
 */
#include "testkit/host/FakeHost.h"

#include "common/host/HostClassIds.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ClassRegistry.h"

namespace zv::testkit {

FakeHost::FakeHost()
{
    m_server->setSession(m_session);
    m_session->setPatient(m_patient);
    m_session->setService(hostids::patientProgId(), hostids::patientClass(), m_patient);
    m_session->setService(hostids::userProgId(), hostids::userClass(), m_user);
    m_session->setService(hostids::siteProgId(), hostids::siteClass(), m_site);
    m_session->setService(hostids::encounterProgId(), hostids::encounterClass(), m_encounter);
    m_session->setService(hostids::printProgId(), hostids::printClass(), m_print);
    setInsideHost(true);

    // The factory holds only a weak pointer, so the registry doesn't keep the server alive; once
    // the server is gone, lock() gives null.
    std::weak_ptr<FakeServer> server = m_server;
    com::ClassRegistry::instance().registerClass(
        hostids::serverClass(), QString(), std::make_shared<com::FunctionClassFactory>([server] {
            return com::UnknownPtr(server.lock());
        }));
}

FakeHost::~FakeHost()
{
    com::ClassRegistry::instance().revokeClass(hostids::serverClass());
}

void FakeHost::setInsideHost(bool inside)
{
    m_session->setHostObject(hostids::jexProgId(), hostids::jexClass(), inside ? com::UnknownPtr(m_jex) : nullptr);
}

void FakeHost::setSessionAvailable(bool available)
{
    m_server->setSession(available ? m_session : nullptr);
}

void FakeHost::removeService(const QString &progId)
{
    // The session needs the class identifier along with the ProgID; a ProgID not listed here gets
    // a null identifier.
    const QUuid clsid = progId == hostids::patientProgId()     ? hostids::patientClass()
        : progId == hostids::userProgId()                       ? hostids::userClass()
        : progId == hostids::siteProgId()                       ? hostids::siteClass()
        : progId == hostids::encounterProgId()                  ? hostids::encounterClass()
        : progId == hostids::printProgId()                      ? hostids::printClass()
                                                                : QUuid();
    m_session->setService(progId, clsid, nullptr);
}

QStringList FakeHost::changePatient(int dfn, const QString &name, bool silent)
{
    // All the sinks are asked before anything changes, so after a refusal they hear Canceled and
    // the old DFN and name still stand.
    const QStringList refusals = m_patient->firePending(silent);
    if (!refusals.isEmpty()) {
        m_patient->fireCanceled();
        return refusals;
    }
    // Both values are set before Committed fires, so a listener that reads the patient in its
    // handler sees the new one.
    m_patient->setDFN(dfn);
    m_patient->setPatientName(name);
    m_patient->fireCommitted();
    return {};
}

QStringList FakeHost::changeVisit(int visitIen, bool silent)
{
    const QStringList refusals = m_encounter->firePending(silent);
    if (!refusals.isEmpty()) {
        m_encounter->fireCanceled();
        return refusals;
    }
    // As with the patient, the new visit must be in place before the listeners are told.
    m_encounter->setVisitIEN(visitIen);
    m_encounter->fireCommitted();
    return {};
}

} // namespace zv::testkit
