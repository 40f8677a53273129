#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace zv {
class ILYS_User;
class TzvRPCBroker;
struct TConnectionLoss;
} // namespace zv

namespace zvDemoHost {

class DemoEncounter;
class DemoPatient;
class DemoPrint;
class DemoServer;
class DemoSession;
class DemoSite;
class DemoUser;

// The workstation host of the demo: one broker connection to the demo server, the session
// over it and the demo context (one of the demo patients and that patient's open visit).
// While it lives, the host's server class of this process gives its server, so the shared
// services of every control and the common runtime library reach this one session. One at a
// time.
class DemoHost
{
public:
    DemoHost();
    ~DemoHost();
    DemoHost(const DemoHost &) = delete;
    DemoHost &operator=(const DemoHost &) = delete;

    // Where to sign on; without codes the sign-on dialog asks for them.
    void setServer(const QString &Host, int Port, const QString &AccessCode = {}, const QString &VerifyCode = {});
    // Connects and signs on; false (with errorString()) when it did not. cancelled() tells
    // that the user closed the sign-on form, which is no error.
    bool signOn();
    bool cancelled() const { return m_cancelled; }
    // The sign-on form closed itself after its idle minute.
    bool timedOut() const { return m_timedOut; }
    QString errorString() const { return m_error; }
    // Signs on; after a failure says why and offers to try again. False when the user closed
    // the sign-on form or chose not to try again.
    bool signOnWithRetry();
    // After a lost connection: signs on again (signOnWithRetry), subscribes the events the
    // controls registered anew and tells them REFRESH, so what is open goes on as it was.
    bool signOnAgain();
    // While signed on: ends this session and signs on to a new one as signOnAgain does, so
    // what the old session held back (the signature prompt after its wrong codes) starts afresh.
    // False, and signed off, when the user stopped the sign-on or it failed.
    bool signOnAnew();
    // Told, on the main thread, when the broker gave a lost connection up for good; the host
    // says so and offers the sign-on again (the broker says nothing of it itself).
    void setLossHandler(std::function<void(const zv::TConnectionLoss &)> handler) { m_onLoss = std::move(handler); }

    zv::TzvRPCBroker &broker() { return *m_broker; }
    const std::shared_ptr<DemoSession> &session() const { return m_session; }
    const std::shared_ptr<DemoPatient> &patient() const { return m_patient; }
    const std::shared_ptr<DemoEncounter> &encounter() const { return m_encounter; }

    // The host's change protocol: every listener of the patient, then of the visit, is asked
    // Pending (the first refusal ends the asking and every listener hears Canceled); without a
    // refusal the patient and that patient's open visit become the context and every listener
    // hears Committed, the patient's listeners first. Unchanged when the patient is the
    // current one; refused, with a reason, for a number that is no demo patient's and while
    // another change runs.
    struct PatientChange
    {
        enum Outcome { Unchanged, Committed, Refused } outcome = Unchanged;
        QStringList refusals;
    };
    PatientChange changePatient(int Dfn);
    bool isChangingPatient() const { return m_changing; }
    const std::shared_ptr<DemoPrint> &print() const { return m_print; }
    // The session's user: the user context object "LYS_User.User" once signed on (the
    // demo's own stand-in when the class cannot be made).
    const std::shared_ptr<zv::ILYS_User> &user() const { return m_user; }

private:
    void startUserContext();

    std::shared_ptr<zv::TzvRPCBroker> m_broker;
    std::shared_ptr<DemoPatient> m_patient;
    std::shared_ptr<DemoEncounter> m_encounter;
    std::shared_ptr<zv::ILYS_User> m_user;
    std::shared_ptr<DemoSite> m_site;
    std::shared_ptr<DemoPrint> m_print;
    std::shared_ptr<DemoSession> m_session;
    std::shared_ptr<DemoServer> m_server;
    std::function<void(const zv::TConnectionLoss &)> m_onLoss;
    QString m_error;
    bool m_cancelled = false;
    bool m_timedOut = false;
    bool m_changing = false;
};

} // namespace zvDemoHost
