/*
 * Turns the numbers of broker, socket and system failures into message texts and throws them as
 * EBrokerError. The other raise functions end in RaiseBrokerError, which holds the only throw. The
 * socket path maps errno to a WinSock number where the table has one and then looks up its text,
 * while the server path takes both text and number from the reply. The lookup tables return an
 * empty string for a number they lack, and ErrorText relies on that to choose its fallback.
 */
#include "broker/EBrokerError.h"

#include <cerrno>
#include <cstring>
#include <limits>

namespace zv {
namespace {

QString brokerText(int code)
{
    switch (code) {
    case 20000: return QStringLiteral("No response from host");
    case 20001: return QStringLiteral("No servers defined for this application");
    case 20002: return QStringLiteral("Sign-on not completed");
    case 20003: return QStringLiteral("Null subscript");
    case 20004: return QStringLiteral("Subscript not found");
    case 20005: return QStringLiteral("No active connection");
    case 20006: return QStringLiteral("Cannot encode datatype");
    case 20007: return QStringLiteral("Name/value pair mismatch");
    }
    return {};
}

// The system texts of the WinSock numbers this client produces.
QString socketText(int code)
{
    switch (code) {
    case 10004: return QStringLiteral("A blocking operation was interrupted.");
    case 10013: return QStringLiteral("An attempt was made to access a socket in a way forbidden by its access permissions.");
    case 10022: return QStringLiteral("An invalid argument was supplied.");
    case 10024: return QStringLiteral("Too many open sockets.");
    case 10040: return QStringLiteral("A message sent on a datagram socket was larger than the internal message buffer or some other network limit, or the buffer used to receive a datagram into was smaller than the datagram itself.");
    case 10048: return QStringLiteral("Only one usage of each socket address (protocol/network address/port) is normally permitted.");
    case 10049: return QStringLiteral("The requested address is not valid in its context.");
    case 10050: return QStringLiteral("A socket operation encountered a dead network.");
    case 10051: return QStringLiteral("A socket operation was attempted to an unreachable network.");
    case 10052: return QStringLiteral("The connection has been broken due to keep-alive activity detecting a failure while the operation was in progress.");
    case 10053: return QStringLiteral("An established connection was aborted by the software in your host machine.");
    case 10054: return QStringLiteral("An existing connection was forcibly closed by the remote host.");
    case 10055: return QStringLiteral("An operation on a socket could not be performed because the system lacked sufficient buffer space or because a queue was full.");
    case 10056: return QStringLiteral("A connect request was made on an already connected socket.");
    case 10057: return QStringLiteral("A request to send or receive data was disallowed because the socket is not connected and (when sending on a datagram socket using a sendto call) no address was supplied.");
    case 10058: return QStringLiteral("A request to send or receive data was disallowed because the socket had already been shut down in that direction with a previous shutdown call.");
    case 10060: return QStringLiteral("A connection attempt failed because the connected party did not properly respond after a period of time, or established connection failed because connected host has failed to respond.");
    case 10061: return QStringLiteral("No connection could be made because the target machine actively refused it.");
    case 10065: return QStringLiteral("A socket operation was attempted to an unreachable host.");
    case 11001: return QStringLiteral("No such host is known.");
    }
    return {};
}

} // namespace

// The base is written zv::Error because the member Error hides the plain name inside the class.
// The base receives the finished message, while the fields keep its parts, so a handler can test
// Code without parsing text.
EBrokerError::EBrokerError(const QString &action, const QString &error, int code)
    : zv::Error(BrokerErrorMessage(action, error), code)
    , Action(action)
    , Code(code)
    , Error(error)
{
}

EBrokerError::~EBrokerError() = default;

QString BrokerErrorMessage(const QString &action, const QString &error)
{
    return QStringLiteral("An error was encountered.\r\n\r\nAction:  ") + action
        + QStringLiteral("\r\nError:  ") + error;
}

// The range of the code picks the source: 20005 is looked up as a broker text, 10061 as a socket
// text, and a small positive number as a system error. Zero, negative numbers and gaps such as
// 10035 end at the numbered fallback, so the result is never empty.
QString ErrorText(int code)
{
    QString text;
    if (code == 0)
        text.clear();
    else if (code >= 20000 && code <= 20007)
        text = brokerText(code);
    else if (code >= 10000 && code < 12000)
        text = socketText(code);
    else if (code > 0 && code < 4096) {
        // strerror answers "Unknown error N" for numbers it does not know: that is no message.
        const QString sys = QString::fromLocal8Bit(std::strerror(code));
        if (!sys.startsWith(QLatin1String("Unknown error")))
            text = sys;
    }
    if (text.isEmpty())
        text = QStringLiteral("Unknown error code #") + QString::number(code);
    return text;
}

// An errno outside the table keeps its small number, which ErrorText then looks up with strerror
// instead of in the socket table.
int SocketCodeFromErrno(int err)
{
    switch (err) {
    case EINTR: return 10004;
    case EACCES: return 10013;
    case EINVAL: return 10022;
    case EMFILE: return 10024;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: return WSAECONNRESET;
    case ENOBUFS: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    // Mapped to 10058, a write to a closed connection falls inside the range that IsConnectionLoss
    // accepts.
    case EPIPE: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    }
    return err;
}

// Both ends count. A timeout (10060), a refused connection (10061) and an unreachable host (10065)
// lie above the range and give false.
bool IsConnectionLoss(int code)
{
    return code >= WSAENETDOWN && code <= WSAESHUTDOWN;
}

// Case matters: 'Q' gives "Query", but 'q' falls through to "Connect".
QString RequestActionName(char letter)
{
    switch (letter) {
    case 'D': return QStringLiteral("Disconnect");
    case 'P': return QStringLiteral("Ping");
    case 'Q': return QStringLiteral("Query");
    case 'R': return QStringLiteral("Remote Procedure Call");
    case 'S': return QStringLiteral("Subscribe");
    case 'U': return QStringLiteral("Unsubscribe");
    }
    return QStringLiteral("Connect");
}

void RaiseBrokerError(const QString &action, const QString &error, int code)
{
    throw EBrokerError(action, error, code);
}

// A caller that passes 0 must do so right after the failed call, since library calls in between
// may change errno. A nonzero code is used as given, without mapping.
void RaiseSocketError(const QString &action, int code)
{
    // errno is read before ErrorText runs, because the work there may overwrite it. ECONNREFUSED
    // becomes 10061 here; if errno is 0 too, the error carries code 0 and "Unknown error code #0".
    if (code == 0)
        code = errno ? SocketCodeFromErrno(errno) : 0;
    RaiseBrokerError(action, ErrorText(code), code);
}

// Negating the number keeps a positive server number apart from the broker and socket codes:
// "20\r\nNo access" raises code -20 with the text "No access".
void RaiseServerError(char letter, const QString &replyData)
{
    const qsizetype cr = replyData.indexOf(QLatin1Char('\r'));
    // Without a CR the whole reply is tried as the number and the text stays empty.
    const QString first = cr < 0 ? replyData : replyData.left(cr);
    QString text;
    if (cr >= 0) {
        // At most one LF is dropped, so further line breaks stay in the text. The size check
        // covers a reply that ends at the CR.
        qsizetype from = cr + 1;
        if (from < replyData.size() && replyData.at(from) == QLatin1Char('\n'))
            ++from;
        text = replyData.mid(from);
    }
    // The number is read as an int and negated in 64 bits, so no text the server sends
    // overflows: only a number that is no int, or whose negation is none (-2147483648),
    // gives no error number.
    bool ok = false;
    const qint64 number = first.trimmed().toLongLong(&ok);
    constexpr qint64 kMin = std::numeric_limits<int>::min();
    constexpr qint64 kMax = std::numeric_limits<int>::max();
    // The range tests must stay ahead of the negation: the lowest 64-bit number parses, but
    // negating it would overflow.
    const bool fits = ok && number >= kMin && number <= kMax && -number <= kMax;
    RaiseBrokerError(RequestActionName(letter), text, fits ? int(-number) : 0);
}

} // namespace zv
