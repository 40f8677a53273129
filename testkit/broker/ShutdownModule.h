#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"
#include "testkit/broker/SignonModule.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace zv::testkit {

// A shutdown request the server holds.
struct ShutdownRequest
{
    bool pending = false;
    int seconds = 0;
    QString message;
    bool allSessions = true;
    QStringList recipients; // session numbers, when not all
};

// "XANQUTIL SDINIT" (1: seconds^message; 2: "1" all sessions, "0" the recipients of
// parameter 3, subscripts "UID",n), "XANQUTIL SDABORT" (1: "1" all or "0" the recipients of
// parameter 2) and "XANQUTIL MSGLOGIN": with a parameter, even an empty one, it sets the
// login message; without one it answers it. While the message is not empty the sign-on
// module answers state 2 with it. A shutdown of all sessions blocks logins with its message
// until it is aborted.
class ShutdownModule : public BrokerHandlerModule
{
public:
    // Shares the sign-on module's state (a copy of the module is enough).
    explicit ShutdownModule(const SignonModule &signon);

    void install(LoopbackBrokerServer &server) override;

    // False lets every sign-on in while the login message is set, as a server that admits its
    // administrators does (true at first: the message refuses every sign-on).
    void setMessageBlocksSignOn(bool blocks);

    QString loginMessage() const;
    ShutdownRequest shutdown() const;
    int abortCount() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace zv::testkit
