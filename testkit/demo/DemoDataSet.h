#pragma once

#include "testkit/broker/FileManModule.h"
#include "testkit/broker/LoopbackBrokerServer.h"
#include "testkit/broker/SignonModule.h"
#include "testkit/broker/SiteModule.h"
#include "testkit/demo/DemoEducationModule.h"

#include <QString>

namespace zv::testkit {

// The fixture data a new user meets in the demo server: one user, site parameters with their
// template and a few FileMan records, and the demo patient's education (DemoRecords.h).
// Keep the object alive as long as the server.
class DemoDataSet
{
public:
    // The demo user's sign-on codes (see the README).
    static QString accessCode();
    static QString verifyCode();

    DemoDataSet();
    void install(LoopbackBrokerServer &server);

    SiteModule &site() { return m_site; }
    FileManModule &fileMan() { return m_fileMan; }
    DemoEducationModule &education() { return m_education; }

private:
    SignonModule m_signon;
    SiteModule m_site;
    FileManModule m_fileMan;
    DemoEducationModule m_education;
};

} // namespace zv::testkit
