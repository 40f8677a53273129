#pragma once

#include "testkit/broker/FileManModule.h"
#include "testkit/broker/LoopbackBrokerServer.h"
#include "testkit/broker/SignonModule.h"
#include "testkit/broker/SiteModule.h"

#include <QString>

namespace zv::testkit {

// The fixture data a new user meets in the demo server: one user, site parameters with their
// template and a few FileMan records. Keep the object alive as long as the server.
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

private:
    SignonModule m_signon;
    SiteModule m_site;
    FileManModule m_fileMan;
};

} // namespace zv::testkit
