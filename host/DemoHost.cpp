#include "host/DemoHost.h"

#include "broker/TzvRPCBroker.h"
#include "broker/signon/SignOn.h"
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
#include "platform/ui/Timer.h"

#include "platform/ui/Guard.h"
#include "testkit/demo/DemoRecords.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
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

// Watches the sign-on form while it is up and tells whether the user closed it (Cancel,
// Escape, the title bar's close box), as against the form closing by itself: after its idle
// minute, or after a refusal it has shown.
class SignOnCancelWatch : public QObject
{
public:
    SignOnCancelWatch() { qApp->installEventFilter(this); }
    ~SignOnCancelWatch() override { qApp->removeEventFilter(this); }

    bool cancelled = false;
    bool timedOut = false; // the form closed itself after its idle minute

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        QWidget *form = widget ? widget->window() : nullptr;
        if (!form || form->objectName() != QLatin1String("frmSignon"))
            return false;
        switch (event->type()) {
        case QEvent::Show:
            if (widget == form) {
                auto *cancel = form->findChild<QPushButton *>(QStringLiteral("btnCancel"));
                if (cancel && cancel != m_cancel) {
                    m_cancel = cancel;
                    connect(cancel, &QPushButton::clicked, this, [this] { cancelled = true; });
                }
                auto *idle = form->findChild<zv::ui::Timer *>(QStringLiteral("tmrIdle"));
                if (idle && idle != m_idle) {
                    m_idle = idle;
                    connect(idle, &zv::ui::Timer::timeout, this, [this] { timedOut = true; });
                }
            }
            break;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
                cancelled = true;
            break;
        case QEvent::Close:
            if (widget == form && event->spontaneous())
                cancelled = true;
            break;
        default:
            break;
        }
        return false;
    }

private:
    QPointer<QPushButton> m_cancel;
    QPointer<zv::ui::Timer> m_idle;
};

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
    m_cancelled = false;
    m_timedOut = false;
    SignOnCancelWatch watch;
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
    m_cancelled = watch.cancelled;
    m_timedOut = !m_cancelled && watch.timedOut;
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
            m_timedOut ? QStringLiteral("The sign-on timed out: the sign-on form closes itself after a minute without typing.\r\n\r\n"
                                        "Try again?")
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

} // namespace zvDemoHost
