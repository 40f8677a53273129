#pragma once

#include "testkit/host/FakeEncounter.h"
#include "testkit/host/FakeJex.h"
#include "testkit/host/FakePatient.h"
#include "testkit/host/FakePrint.h"
#include "testkit/host/FakeServer.h"
#include "testkit/host/FakeSession.h"
#include "testkit/host/FakeSite.h"
#include "testkit/host/FakeUser.h"

#include <memory>

namespace zv::testkit {

// A whole fake workstation host: while it lives, creating the host's server class (by its
// class identifier, through the class registry) gives its server, whose session starts
// the fake patient, user, site, encounter and print objects by ProgID or class identifier
// and offers the interface manager. Every part can be changed or removed by the test. A step can
// run inside the encounter's Prepare, as behind a box (FakeEncounter::duringPrepare).
class FakeHost
{
public:
    FakeHost();
    ~FakeHost();
    FakeHost(const FakeHost &) = delete;
    FakeHost &operator=(const FakeHost &) = delete;

    const std::shared_ptr<FakeServer> &server() const { return m_server; }
    const std::shared_ptr<FakeSession> &session() const { return m_session; }
    const std::shared_ptr<FakePatient> &patient() const { return m_patient; }
    const std::shared_ptr<FakeEncounter> &encounter() const { return m_encounter; }
    const std::shared_ptr<FakeUser> &user() const { return m_user; }
    const std::shared_ptr<FakeSite> &site() const { return m_site; }
    const std::shared_ptr<FakePrint> &print() const { return m_print; }
    const std::shared_ptr<FakeJex> &jex() const { return m_jex; }

    // Outside the host there is no interface manager (the default is inside).
    void setInsideHost(bool inside);
    // Whether the server object hands out the session.
    void setSessionAvailable(bool available);
    // Makes one service (by its ProgID) fail to start.
    void removeService(const QString &progId);

    // The host's change protocol: every listener is asked Pending; without a refusal the new
    // patient (or visit) is set and Committed fired, otherwise Canceled. The refusals given.
    QStringList changePatient(int dfn, const QString &name, bool silent = false);
    QStringList changeVisit(int visitIen, bool silent = false);

private:
    std::shared_ptr<FakeServer> m_server = std::make_shared<FakeServer>();
    std::shared_ptr<FakeSession> m_session = std::make_shared<FakeSession>();
    std::shared_ptr<FakePatient> m_patient = std::make_shared<FakePatient>();
    std::shared_ptr<FakeEncounter> m_encounter = std::make_shared<FakeEncounter>();
    std::shared_ptr<FakeUser> m_user = std::make_shared<FakeUser>();
    std::shared_ptr<FakeSite> m_site = std::make_shared<FakeSite>();
    std::shared_ptr<FakePrint> m_print = std::make_shared<FakePrint>();
    std::shared_ptr<FakeJex> m_jex = std::make_shared<FakeJex>();
};

} // namespace zv::testkit
