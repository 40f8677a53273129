#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace zv::testkit {

class SignonModule;

// A workstation session without a connection: it is listed like a signed-on session and
// answers the management utility's monitor requests from its script.
struct VirtualWorkstation
{
    int session = 0;
    QString user = QStringLiteral("USER,VIRTUAL");
    QString station = QStringLiteral("WS-VIRTUAL");
    QString process = QStringLiteral("4711");
    QString context = QStringLiteral("XANQ ZOVANTI");
    QString loginTime;                    // $HOROLOG text; empty: when it is added
    QStringList pages;                    // caption^name^description^column^...
    std::map<QString, QStringList> rows;  // page name -> its data lines
    QStringList traces;                   // trace messages sent when tracing starts
    QString owner;                        // session of the manager monitoring it; empty: none
};

// One monitor request a virtual workstation received.
struct MonitorRequest
{
    int workstation = 0;
    QString verb;
    QString data;
    QString manager; // the requesting manager's session
};

// The server's session services: "XANNBRPC GETSESSN" (parameter 1 a session or empty,
// parameter 2 an application context or empty) and "XANNBEVT GETSUBSC" (the sessions
// subscribed to an event), both over the sessions the sign-on module signed on and the
// virtual workstations. Session lines read session^station^context^application^user^
// $HOROLOG login^process. A sign-on posts "LOGIN" and a disconnect "LOGOUT" with the
// session line; a subscription posts "SUBSCRIBE." + the event name, an unsubscription (or a
// disconnect, for each subscription left) "UNSUBSCRIBE." + the name, with the session line.
//
// Virtual workstations subscribe to "ZVMANAGER.REQUEST" and "MESSAGE". A request
// "ZVMANAGER.REQUEST.<verb>.<manager>" is answered with "ZVMANAGER.RESPONSE.<verb>.<own
// session>" to that manager: ATTACH (data "1" takes over from another manager, who is sent
// a DETACH) answers the owner and, for the owner, the page definitions; DETACH from the
// owner releases it; TRACE "1" from the owner starts tracing and sends the scripted traces,
// "0" stops it; a page name from the owner answers the page's rows.
class SessionModule : public BrokerHandlerModule
{
public:
    // Shares the sign-on module's sessions (a copy of the module is enough).
    explicit SessionModule(const SignonModule &signon);
    ~SessionModule() override;

    void install(LoopbackBrokerServer &server) override;

    // Once installed these post LOGIN and SUBSCRIBE (or UNSUBSCRIBE and LOGOUT) events.
    void addWorkstation(const VirtualWorkstation &workstation);
    void removeWorkstation(int session);
    // As if another manager had attached (empty: none).
    void setOwner(int session, const QString &manager);
    // Sent to the owner while tracing; false when not tracing.
    bool sendTrace(int session, const QString &message);

    QString owner(int session) const;
    bool isTracing(int session) const;
    std::vector<MonitorRequest> monitorRequests() const;
    QStringList messagesReceived(int session) const; // data of the "MESSAGE" events it got
    void clearLog();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace zv::testkit
