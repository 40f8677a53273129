#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"

#include <QString>
#include <QStringList>

#include <memory>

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
    // server^volume^UCI^port; by default LOOPBACK^ROU^VAH and the port the server listens on.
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

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace zv::testkit
