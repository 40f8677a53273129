#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace zv::testkit {

// One user the sign-on module knows.
struct SignonUser
{
    QString accessCode;
    QString verifyCode;
    bool mustChangeVerifyCode = false; // AUTH answers state 1 until CVC succeeds
    QString accountIdentity;           // scrambled account identity that signs on without codes
    QString currentDivision;           // number; "0" or empty: none
    QStringList divisions;             // number^name^station lines of DIVGET
    QString name;                      // the name session lists show ("USER,DEMO")
};

// A session the module signed on; what a server's session list knows of it.
struct SignonSession
{
    int session = 0;
    quint64 connection = 0;
    QString userName;    // SignonUser::name
    QString workstation; // AUTH parameter 2
    QString appId;       // AUTH parameter 1
    QString context;     // the application context of the AUTH call
    QDateTime loginTime;
};

// The server's side of sign-on: "XANNBRPC AUTH" (codes deciphered with the cipher table in
// force), "XANNBRPC CVC", "XANNBRPC DIVGET", "XANNBRPC DIVSET", "XANNBRPC LOCKRES" and
// "XANNBRPC DIALOG". Installing it also gates the server: before a connection has signed on
// only AUTH and DIALOG are answered (and CVC while the verify code must be changed); every
// other call gets server error 1.
//
// AUTH replies: line 1 state^message; line 2 the session line (session^value^division) in
// states 0 and 1, server^volume^UCI^port otherwise; then the sign-on text. A UID that names a
// session the same user signed on to earlier resumes that session.
class SignonModule : public BrokerHandlerModule
{
public:
    SignonModule();

    void install(LoopbackBrokerServer &server) override;

    void addUser(const SignonUser &user);
    SignonUser user(const QString &accessCode) const;
    // Codes compared exactly instead of ignoring case.
    void setCaseSensitive(bool caseSensitive);
    // AUTH answers state 2 with this message while set.
    void setLoginsDisabled(bool disabled, const QString &message = QStringLiteral("Logins are disabled."));
    void setSignonText(const QStringList &lines);
    // server^volume^UCI^port; by default LOOPBACK^ROU^PRD and the port the server listens on.
    void setServerLine(const QString &line);
    void setLockResult(const QStringList &lines);
    void setDialogText(int number, const QString &text);

    // What the server saw (never the codes).
    QString lastAppId() const;
    QString lastWorkstation() const;
    QString lastAccountIdentity() const;
    bool lastCodesEmpty() const;
    int authCount() const;
    int lockResCount() const;
    int divSetCount() const;
    QString lastDivSet() const;
    int lastSession() const;

    // Sessions signed on and not ended, in session order.
    std::vector<SignonSession> sessions() const;
    // Ends a session (the client said goodbye); false when it was not signed on.
    bool endSession(int session, SignonSession *ended = nullptr);
    // Told of every session once it is signed on, on the connection's thread, without the
    // module's lock held.
    void setSessionObserver(std::function<void(const SignonSession &session)> observer);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace zv::testkit
