#pragma once

#include "common/host/ILYS_Server.h"

#include <memory>

namespace zvDemoHost {

// The host's server object, made by the host's server class: it hands out the one session.
class DemoServer : public zv::ILYS_Server
{
public:
    explicit DemoServer(std::shared_ptr<zv::ILYS_Session> session) : m_session(std::move(session)) {}

    std::shared_ptr<zv::ILYS_Session> GetSession() override { return m_session; }

private:
    std::shared_ptr<zv::ILYS_Session> m_session;
};

} // namespace zvDemoHost
