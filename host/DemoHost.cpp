#include "host/DemoHost.h"

#include "broker/TzvRPCBroker.h"
#include "broker/signon/SignOn.h"
#include "broker/signon/TfrmSignon.h"
#include "common/host/HostClassIds.h"
#include "common/host/ILYS_Context.h"
#include "common/host/ILYS_User.h"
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
#include "platform/ui/MessageFlags.h"
#include "platform/ui/Prompts.h"

#include "platform/ui/Guard.h"
#include "testkit/demo/DemoRecords.h"

#include <QScopedValueRollback>

namespace zvDemoHost {
namespace {

namespace demo = zv::testkit::demo;

// Asks every sink Pending until one refuses; a sink that fails to answer does not hold the
// change up. The refusal, or nothing.
template <class Events>
QStringList askPending(zv::com::ConnectionPoint<Events> &point)
{
    QStringList refusals;
    point.forEach([&](Events &sink) {
        if (!refusals.isEmpty())
            return;
        QString answer;
        zv::ui::guard([&] { answer = sink.Pending(false); });
        if (!answer.isEmpty())
            refusals << answer;
    });
    return refusals;
}

// Tells every sink, each on its own: one that fails does not keep the news from the others.
template <class Events>
void tell(zv::com::ConnectionPoint<Events> &point, void (Events::*notice)())
{
    point.forEach([&](Events &sink) { zv::ui::guard([&] { (sink.*notice)(); }); });
}

} // namespace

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
    // A connection the broker gives up is the host's to tell, with the offer to sign on again.
    m_broker->setOwnerTellsLoss(true);
    m_broker->OnDisconnect = [this](zv::TzvRPCB *) {
        if (m_broker->lastLoss().reason != zv::TConnectionLoss::None && m_onLoss)
            m_onLoss(m_broker->lastLoss());
    };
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
    m_broker->OnDisconnect = nullptr;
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
    m_cancelled = false;
    m_timedOut = false;
    try {
        if (m_broker->ConnectBroker() && m_broker->Connected()) {
            startUserContext();
            return true;
        }
    } catch (const zv::Error &e) {
        m_error = e.message();
    } catch (const std::exception &e) {
        m_error = QString::fromLocal8Bit(e.what());
    }
    // The sign-on tells whether the user closed its form (Cancel, Escape, the close box), as
    // against the form closing by itself after its idle time, or after a refusal it showed.
    m_cancelled = m_broker->signonEnd() == zv::TSignonEnd::Cancelled;
    m_timedOut = m_broker->signonEnd() == zv::TSignonEnd::TimedOut;
    if (m_cancelled)
        m_error.clear();
    else if (m_error.isEmpty())
        m_error = QStringLiteral("The sign-on to the server did not succeed.");
    return false;
}

void DemoHost::startUserContext()
{
    // The signed-on user becomes the current user, as the workstation host does at sign-on,
    // so every control's Handle is the demo user's number.
    try {
        auto user = zv::com::ClassRegistry::instance().create<zv::ILYS_User>(zv::hostids::userProgId());
        auto context = zv::com::requireInterface<zv::ILYS_Context>(user);
        context->LoadDefault();
        context->EndChange(true);
        m_user = user;
    } catch (...) {
        m_user = std::make_shared<DemoUser>();
    }
    m_session->setContext({m_patient, m_encounter, m_user, m_site, m_print});
}

DemoHost::PatientChange DemoHost::changePatient(int Dfn)
{
    const demo::Patient *next = demo::patientOf(Dfn);
    const demo::Visit *visit = demo::openVisitOf(Dfn);
    if (!next || !visit)
        return {PatientChange::Refused, {QStringLiteral("The demo data has no patient %1.").arg(Dfn)}};
    // A listener's question can let the event loop run another change: one at a time.
    if (m_changing)
        return {PatientChange::Refused, {QStringLiteral("Another patient change is under way.")}};
    if (next->dfn == m_patient->DFN())
        return {};
    const QScopedValueRollback changing(m_changing, true);
    QStringList refusals = askPending(m_patient->events());
    const bool visitAsked = refusals.isEmpty();
    if (visitAsked)
        refusals = askPending(m_encounter->events());
    if (!refusals.isEmpty()) {
        tell(m_patient->events(), &zv::ILYS_PatientEvents::Canceled);
        if (visitAsked)
            tell(m_encounter->events(), &zv::ILYS_EncounterEvents::Canceled);
        return {PatientChange::Refused, refusals};
    }
    // Both change before anyone hears of either: a control reloading for the new patient
    // reads the new patient's visit.
    m_patient->setCurrent(*next);
    m_encounter->setCurrent(*visit);
    tell(m_patient->events(), &zv::ILYS_PatientEvents::Committed);
    tell(m_encounter->events(), &zv::ILYS_EncounterEvents::Committed);
    return {PatientChange::Committed, {}};
}

bool DemoHost::signOnWithRetry()
{
    while (!signOn()) {
        if (m_cancelled)
            return false;
        // Codes the server refused are asked for again by the sign-on form itself.
        const QString text =
            m_timedOut ? zv::TfrmSignon::TimedOutText()
                       : QStringLiteral("The demo host could not sign on to %1, port %2.\r\n\r\n%3\r\n\r\nTry again?")
                             .arg(m_broker->Server())
                             .arg(m_broker->Port())
                             .arg(m_error);
        const int answer = zv::ui::messageBox(text, QStringLiteral("zvDemoHost"),
                                              (m_timedOut ? zv::ui::MB_ICONINFORMATION : zv::ui::MB_ICONERROR) | zv::ui::MB_RETRYCANCEL);
        if (answer != zv::ui::IDRETRY)
            return false;
    }
    return true;
}

bool DemoHost::signOnAgain()
{
    // The codes of the first sign-on are not kept: the sign-on form asks for them.
    if (!signOnWithRetry())
        return false;
    m_session->subscribeAgain();
    m_session->refreshAfterSignOn();
    return true;
}

bool DemoHost::signOnAnew()
{
    // A sign-off, not a loss: the disconnect tells nobody, and the new sign-on makes the user
    // context afresh.
    m_broker->DisconnectBroker();
    return signOnAgain();
}

} // namespace zvDemoHost
