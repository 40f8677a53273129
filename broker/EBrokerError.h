#pragma once

#include "platform/Error.h"

#include <QString>

namespace zv {

// Every failure of the broker client: the step that failed, a code and the error text. The
// message is already the text shown to the user.
class EBrokerError : public zv::Error
{
public:
    EBrokerError(const QString &action, const QString &error, int code);
    ~EBrokerError() override;

    QString Action;
    int Code = 0;
    QString Error;
};

// Broker codes (the server's own numbers arrive negated, socket codes keep WinSock numbers).
enum BrokerCode : int {
    XWB_NO_HEAP = 20000, // "No response from host"
    XWB_M_REJECT = 20001,
    XWB_BadSignOn = 20002,
    XWB_NullSubscript = 20003,
    XWB_BadParamSubscript = 20004,
    XWB_NotConnected = 20005,
    XWB_CannotEncode = 20006,
    XWB_NameMismatch = 20007,
};

// WinSock numbers produced for the matching socket conditions.
enum SocketCode : int {
    WSAEMSGSIZE = 10040,
    WSAENETDOWN = 10050,
    WSAENETUNREACH = 10051,
    WSAENETRESET = 10052,
    WSAECONNABORTED = 10053,
    WSAECONNRESET = 10054,
    WSAENOBUFS = 10055,
    WSAEISCONN = 10056,
    WSAENOTCONN = 10057,
    WSAESHUTDOWN = 10058,
    WSAETIMEDOUT = 10060,
    WSAECONNREFUSED = 10061,
    WSAEHOSTUNREACH = 10065,
};

// The message shown for an error: "An error was encountered." with the action and the text.
QString BrokerErrorMessage(const QString &action, const QString &error);
QString ErrorText(int code);
// Maps an errno value to the WinSock number callers test; unknown values pass unchanged.
int SocketCodeFromErrno(int err);
// Codes 10050 to 10058: the connection is gone and reconnection may help.
bool IsConnectionLoss(int code);
// The Action name of a request letter; letters outside the table count as "Connect".
QString RequestActionName(char letter);

[[noreturn]] void RaiseBrokerError(const QString &action, const QString &error, int code);
// A code of 0 takes the last socket error (errno) of this thread.
[[noreturn]] void RaiseSocketError(const QString &action, int code);
// For a reply with result code 1: "number" CR "text" (an LF right after the CR is dropped).
[[noreturn]] void RaiseServerError(char letter, const QString &replyData);

} // namespace zv
