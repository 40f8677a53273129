#pragma once

#include "common/host/ILYS_Server.h"

#include <memory>

namespace zv::testkit {

// The host's server object: hands out the session it was given (or none).
class FakeServer : public ILYS_Server
{
public:
    std::shared_ptr<ILYS_Session> GetSession() override
    {
        ++m_getSessionCount;
        return m_session;
    }

    void setSession(std::shared_ptr<ILYS_Session> session) { m_session = std::move(session); }
    int getSessionCount() const { return m_getSessionCount; }

private:
    std::shared_ptr<ILYS_Session> m_session;
    int m_getSessionCount = 0;
};

} // namespace zv::testkit
