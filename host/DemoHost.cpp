#include "host/DemoHost.h"

#include "broker/TzvRPCBroker.h"
#include "broker/signon/SignOn.h"
#include "common/host/HostClassIds.h"
#include "host/DemoEncounter.h"
#include "host/DemoPatient.h"
#include "host/DemoPrint.h"
#include "host/DemoServer.h"
#include "host/DemoSession.h"
#include "host/DemoSite.h"
#include "host/DemoUser.h"
#include "platform/Error.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ClassRegistry.h"

namespace zvDemoHost {

DemoHost::DemoHost()
    : m_broker(std::make_shared<zv::TzvRPCBroker>())
    , m_patient(std::make_shared<DemoPatient>())
    , m_encounter(std::make_shared<DemoEncounter>())
    , m_user(std::make_shared<DemoUser>())
    , m_site(std::make_shared<DemoSite>())
    , m_print(std::make_shared<DemoPrint>())
{
    zv::InstallSignOn(*m_broker);
    // The demo server has a single site: there is no division to choose.
    m_broker->Options = zv::opNoDivPrompt;
    m_session = std::make_shared<DemoSession>(m_broker);
    m_session->setContext({m_patient, m_encounter, m_user, m_site, m_print});
    m_server = std::make_shared<DemoServer>(m_session);
    std::weak_ptr<DemoServer> server = m_server;
    zv::com::ClassRegistry::instance().registerClass(
        zv::hostids::serverClass(), QString(), std::make_shared<zv::com::FunctionClassFactory>([server] {
            return zv::com::UnknownPtr(server.lock());
        }));
}

DemoHost::~DemoHost()
{
    zv::com::ClassRegistry::instance().revokeClass(zv::hostids::serverClass());
    m_server.reset();
    m_session.reset();
    try {
        m_broker->DisconnectBroker();
    } catch (...) {
    }
}

void DemoHost::setServer(const QString &Host, int Port, const QString &AccessCode, const QString &VerifyCode)
{
    m_broker->SetServer(Host);
    if (Port > 0)
        m_broker->SetPort(Port);
    m_broker->UserName = AccessCode;
    m_broker->Password = VerifyCode;
}

bool DemoHost::signOn()
{
    m_error.clear();
    try {
        if (m_broker->ConnectBroker() && m_broker->Connected())
            return true;
        m_error = QStringLiteral("The sign-on to the server did not succeed.");
    } catch (const zv::Error &e) {
        m_error = e.message();
    }
    return false;
}

} // namespace zvDemoHost
