#include "broker/zvRPCBNet.h"

#include "broker/BrokerSettings.h"
#include "broker/EBrokerError.h"
#include "common/mstrings/CanonicNumber.h"
#include "common/utility/Utility.h"
#include "platform/text/WireCodec.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Prompts.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <utility>
#include <vector>

#ifndef ZV_FILE_VERSION
#define ZV_FILE_VERSION "0.0.0.0"
#endif

namespace zv {
namespace {

// The program's stamp: any program linking the broker carries it, so GetFileVersion of the
// program file reads the version the build set.
[[gnu::used]] const char kVersionMarker[] = "ZVFILEVERSION=" ZV_FILE_VERSION;

constexpr qint64 kUnlimitedAboveSeconds = 24 * 3600;
constexpr qint64 kUnlimitedQuestionMs = 30000;

std::atomic<quint8> g_sequence{0};
thread_local std::function<bool()> *t_waitHook = nullptr;
constexpr int kHookSliceMs = 100;
// Sockets opened here block a read for at most this long (SO_RCVTIMEO), the longest slice a
// wait on the system clock takes; every other read and every send passes MSG_DONTWAIT.
constexpr int kBlockingReadMs = 1000;
std::atomic<qsizetype> g_readBufferSize{0};
std::atomic<qsizetype> g_maxReplySize{0};

bool confirm(const QString &text)
{
    return Confirm(text, QStringLiteral("Confirm"));
}

[[noreturn]] void raiseErrno(const QString &action, int err)
{
    const int code = err ? SocketCodeFromErrno(err) : 0;
    RaiseBrokerError(action, ErrorText(code), code);
}

// The deadline of one blocking step of one exchange. It runs from the first wait after it was
// made or rearmed: an exchange that never has to wait reads no clock.
class Deadline
{
public:
    Deadline(int limitSeconds, bool askToWait, const QString &action = QStringLiteral("TCP Read"))
        : m_limitMs(qint64(std::max(limitSeconds, 0)) * 1000)
        , m_action(action)
        , m_ask(askToWait && limitSeconds > 0)
    {
        if (limitSeconds > kUnlimitedAboveSeconds)
            m_limitMs = kUnlimitedQuestionMs;
    }

    // Progress was made: the next wait has the whole limit again.
    void rearm() { m_armed = false; }

    // Whether the next wait would block for a whole bounded read in one slice: the read can
    // then do the waiting itself, one system call where poll and read make two. The deadline
    // starts now, so a read that times out has used its part of the limit.
    bool readCanWait()
    {
        if (t_waitHook)
            return false;
        const qint64 remaining = remainingMs(ui::clock().monotonicMs());
        return ui::clock().ioWaitSliceMs(std::max<qint64>(remaining, 0)) >= kBlockingReadMs;
    }

    // Waits until the socket is ready for events; raises "Timeout" when the deadline passed
    // and the user declines to wait on (or is not asked).
    void wait(int socket, short events)
    {
        for (bool first = true;; first = false) {
            qint64 remaining = remainingMs(ui::clock().monotonicMs());
            if (!first && remaining <= 0) {
                if (m_ask && onMainThread()
                    && confirm(QStringLiteral("A timeout has occurred waiting for a response from the server.\r\n\r\nDo you wish to continue waiting"))) {
                    rearm();
                    continue;
                }
                RaiseBrokerError(QStringLiteral("Timeout"), ErrorText(XWB_NO_HEAP), XWB_NO_HEAP);
            }
            // The first look never blocks past the deadline, so a limit of 0 still takes
            // what is already there.
            int slice = ui::clock().ioWaitSliceMs(std::max<qint64>(remaining, 0));
            if (t_waitHook && slice > kHookSliceMs)
                slice = kHookSliceMs;
            pollfd p{socket, events, 0};
            const int r = ::poll(&p, 1, slice);
            if (r > 0)
                return;
            if (r < 0 && errno != EINTR)
                raiseErrno(QStringLiteral("TCP Read"), errno);
            if (r == 0 && slice > 0)
                ui::clock().ioWaitIdle(remaining);
            if (t_waitHook && (*t_waitHook)())
                RaiseBrokerError(m_action, ErrorText(kInterruptedCode), kInterruptedCode);
        }
    }

private:
    qint64 remainingMs(qint64 now)
    {
        if (!m_armed) {
            m_due = ui::deadlineAfter(now, m_limitMs);
            m_armed = true;
        }
        return m_due - now;
    }

    qint64 m_limitMs;
    QString m_action;
    qint64 m_due = 0;
    bool m_armed = false;
    bool m_ask;
};

void sendAll(int socket, QByteArrayView bytes, int timeLimitSeconds, bool askToWait)
{
    Deadline deadline(timeLimitSeconds, askToWait);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(socket, bytes.data() + done, size_t(bytes.size() - done),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += n;
            deadline.rearm();
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            deadline.wait(socket, POLLOUT);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        raiseErrno(QStringLiteral("TCP Send"), n < 0 ? errno : EPIPE);
    }
}

// A server that closed the connection while it sat idle (its idle time-out, a restart) has
// left an end of stream or an error on the socket. Found before sending, the request has not
// gone out, so it may go out once on a new connection; the loss is raised as a failed send.
// Bytes still waiting are late replies of abandoned requests, which the reader skips. One peek
// tells all three apart, without a poll first: it runs before every request.
void checkPeerStillThere(int socket)
{
    char byte = 0;
    ssize_t n;
    do {
        n = ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)))
        return;
    if (n < 0)
        raiseErrno(QStringLiteral("TCP Send"), errno);
    RaiseBrokerError(QStringLiteral("TCP Send"), ErrorText(WSAECONNRESET), WSAECONNRESET);
}

// One read of up to room bytes, waiting under the deadline; 0 means an empty read (end of
// stream or an error, remembered in *firstError).
qsizetype readOnce(int socket, char *buffer, qsizetype room, Deadline &deadline, int *firstError,
                   bool waitFirst = false)
{
    // A reply right after its request is rarely there yet: waiting first saves a read, and a
    // read that may block waits by itself (at most kBlockingReadMs on the sockets opened here;
    // on a non-blocking one it finds nothing and the wait below follows).
    int flags = MSG_DONTWAIT;
    if (waitFirst) {
        if (deadline.readCanWait())
            flags = 0;
        else
            deadline.wait(socket, POLLIN);
    }
    for (;;) {
        const ssize_t n = ::recv(socket, buffer, size_t(room), flags);
        flags = MSG_DONTWAIT;
        if (n > 0)
            return n;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            deadline.wait(socket, POLLIN);
            continue;
        }
        if (n < 0 && *firstError == 0)
            *firstError = SocketCodeFromErrno(errno);
        return 0;
    }
}

// Reads until a chunk ends a frame or nothing more comes; every error is swallowed. With
// skipping set (an oversized reply) it waits for the rest of that reply under the limit.
void drainInput(int socket, ReplyReader *reader, int waitSeconds)
{
    try {
        const qsizetype chunk = ReadBufferSize();
        QByteArray buffer(chunk, Qt::Uninitialized);
        Deadline deadline(waitSeconds, false);
        int err = 0;
        for (;;) {
            const qsizetype n = readOnce(socket, buffer.data(), chunk, deadline, &err);
            if (n <= 0)
                return;
            deadline.rearm();
            if (reader && reader->isSkipping()) {
                reader->append(QByteArrayView(buffer.constData(), n));
                ReplyFrame frame;
                while (reader->next(&frame) == ReplyReader::Status::Frame) {
                }
                if (!reader->isSkipping())
                    return;
                continue;
            }
            if (buffer.at(n - 1) == kFrameTerminator)
                return;
        }
    } catch (...) {
    }
}

// The read buffer of the thread's last exchange, kept for its next: a small call then
// allocates no buffer of ReadBufferSize (an allocation that big also has the allocator
// consolidate its free lists, every call).
thread_local QByteArray t_readBuffer;

class KeptReadBuffer
{
public:
    explicit KeptReadBuffer(ReplyReader &reader) : m_reader(reader)
    {
        m_reader.adoptBuffer(std::exchange(t_readBuffer, QByteArray()));
    }
    ~KeptReadBuffer()
    {
        QByteArray buffer = m_reader.releaseBuffer();
        // One a long reply grew is let go: only the usual size stays allocated.
        if (buffer.size() <= ReadBufferSize())
            t_readBuffer = std::move(buffer);
    }
    KeptReadBuffer(const KeptReadBuffer &) = delete;
    KeptReadBuffer &operator=(const KeptReadBuffer &) = delete;

private:
    ReplyReader &m_reader;
};

void setNoDelay(int socket)
{
    const int one = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// A connected socket as the exchanges use it: no delay for small requests, and reads that
// block at most kBlockingReadMs. The bound is set before the socket blocks; without it, the
// socket stays non-blocking.
void prepareConnected(int socket)
{
    setNoDelay(socket);
    const timeval bound{kBlockingReadMs / 1000, (kBlockingReadMs % 1000) * 1000};
    if (::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound) != 0)
        return;
    const int flags = ::fcntl(socket, F_GETFL, 0);
    if (flags >= 0 && (flags & O_NONBLOCK))
        ::fcntl(socket, F_SETFL, flags & ~O_NONBLOCK);
}

QString dotted(const sockaddr_in &a)
{
    char buf[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a.sin_addr, buf, sizeof buf);
    return QString::fromLatin1(buf);
}

QString pieceOf(const QString &text, QChar delimiter, int n)
{
    const QStringList parts = text.split(delimiter);
    return n - 1 < parts.size() ? parts.at(n - 1) : QString();
}

void connectWithLimit(int socket, const sockaddr_in &to, int timeLimitSeconds)
{
    const int flags = ::fcntl(socket, F_GETFL, 0);
    ::fcntl(socket, F_SETFL, flags | O_NONBLOCK);
    if (::connect(socket, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0) {
        if (errno != EINPROGRESS)
            raiseErrno(QStringLiteral("Connect"), errno);
        Deadline deadline(timeLimitSeconds, false, QStringLiteral("Connect"));
        try {
            deadline.wait(socket, POLLOUT);
        } catch (const EBrokerError &e) {
            if (e.Code == kInterruptedCode)
                throw;
            RaiseBrokerError(QStringLiteral("Connect"), ErrorText(WSAETIMEDOUT), WSAETIMEDOUT);
        }
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &err, &len);
        if (err)
            raiseErrno(QStringLiteral("Connect"), err);
    }
}

// The same error, its text naming where the connection was going ("host clinic (10.0.0.5),
// port 9000"), so that the user can tell a wrong entry from a server that is down.
[[noreturn]] void raiseNamingTarget(const EBrokerError &e, const QString &target)
{
    RaiseBrokerError(e.Action, e.Error + QStringLiteral(" (") + target + QLatin1Char(')'), e.Code);
}

QString connectionTarget(const QString &server, const sockaddr_in &address, int port)
{
    const QString dottedAddress = dotted(address);
    QString host = QStringLiteral("host ") + server;
    if (server != dottedAddress)
        host += QStringLiteral(" (") + dottedAddress + QLatin1Char(')');
    return host + QStringLiteral(", port ") + CanonicNumber(port);
}

// The addresses a call-back is taken from: the server's own, and those the Settings key
// CallbackAddresses lists (a server behind address translation or with two interfaces).
// Entries that are not dotted addresses are ignored.
std::vector<in_addr> callbackAddresses(const in_addr &serverAddress)
{
    std::vector<in_addr> allowed{serverAddress};
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    const QStringList listed = ReadSetting(ssSettings, QStringLiteral("CallbackAddresses")).split(separators, Qt::SkipEmptyParts);
    for (const QString &entry : listed) {
        in_addr a{};
        if (::inet_pton(AF_INET, entry.toLatin1().constData(), &a) == 1)
            allowed.push_back(a);
    }
    return allowed;
}

// Accepts the server's call-back. Only a peer at an allowed address is taken: anyone else who
// connects first is closed and the wait goes on until the deadline.
int acceptCallback(int listener, const std::vector<in_addr> &allowed, int timeLimitSeconds)
{
    Deadline deadline(timeLimitSeconds, true, QStringLiteral("Accept"));
    for (;;) {
        deadline.wait(listener, POLLIN);
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        const int s = ::accept4(listener, reinterpret_cast<sockaddr *>(&peer), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (s < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED)
                continue;
            raiseErrno(QStringLiteral("Accept"), errno);
        }
        if (peer.sin_family == AF_INET
            && std::any_of(allowed.begin(), allowed.end(), [&](const in_addr &a) { return a.s_addr == peer.sin_addr.s_addr; }))
            return s;
        int impostor = s;
        CloseSocketNow(impostor);
    }
}

} // namespace

bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

QString BrokerReply::text() const
{
    return text::fromWire(data);
}

qsizetype ReadBufferSize()
{
    qsizetype v = g_readBufferSize.load();
    if (v == 0) {
        v = qsizetype(ReadBufferSizeSetting()) * 1024;
        g_readBufferSize.store(v);
    }
    return v;
}

void SetReadBufferSize(qsizetype bytes)
{
    g_readBufferSize.store(bytes == 0 ? 0 : std::clamp<qsizetype>(bytes, 16 * 1024, 512 * 1024));
}

qsizetype MaxReplySize()
{
    qsizetype v = g_maxReplySize.load();
    if (v == 0) {
        v = qsizetype(MaxReplySizeSetting()) << 20;
        g_maxReplySize.store(v);
    }
    return v;
}

void SetMaxReplySize(qsizetype bytes)
{
    g_maxReplySize.store(std::max<qsizetype>(bytes, 0));
}

QString ReplyTooLargeText(qsizetype maxBytes)
{
    const qsizetype mb = qsizetype(1) << 20;
    const QString size = maxBytes % mb == 0 ? CanonicNumber(qint64(maxBytes / mb)) + QStringLiteral(" MB")
                         : maxBytes % 1024 == 0 ? CanonicNumber(qint64(maxBytes / 1024)) + QStringLiteral(" KB")
                                                : CanonicNumber(qint64(maxBytes)) + QStringLiteral(" bytes");
    return QStringLiteral("The reply from the server exceeded the maximum reply size of ") + size
           + QStringLiteral(". The MaxReplySize key (in megabytes) of the Settings section in zvBroker.ini sets it.");
}

quint8 NextSequence()
{
    return quint8(g_sequence.fetch_add(1) + 1);
}

quint8 CurrentSequence()
{
    return g_sequence.load();
}

QString ClientVersion()
{
    static const QString version = [] {
        QString file = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
        if (file.isEmpty())
            file = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
        return VersionToStr(GetFileVersion(file));
    }();
    return version;
}

BrokerReply SendRequest(int socket, QByteArrayView payload, const ExchangeLimits &limits, bool *requestSent)
{
    if (requestSent)
        *requestSent = false;
    const char letter = payload.isEmpty() ? 'C' : payload.at(0);
    const quint8 sequence = NextSequence();
    const QByteArray frame = EncodeFrame(sequence, payload);
    ReplyReader reader(MaxReplySize());
    const KeptReadBuffer kept(reader);
    BrokerReply reply;
    bool sent = false;
    try {
        checkPeerStillThere(socket);
        sendAll(socket, frame, limits.timeLimitSeconds, limits.askToWait);
        sent = true;
        if (requestSent)
            *requestSent = true;
        Deadline deadline(limits.timeLimitSeconds, limits.askToWait);
        const qsizetype chunk = ReadBufferSize();
        int empty = 0;
        int firstError = 0;
        for (;;) {
            ReplyFrame got;
            const ReplyReader::Status status = reader.next(&got);
            if (status == ReplyReader::Status::Frame) {
                if (got.sequence != sequence)
                    continue; // a late reply of an abandoned request
                reply.code = got.code;
                reply.data = std::move(got.data);
                break;
            }
            if (status == ReplyReader::Status::Oversized)
                RaiseBrokerError(QStringLiteral("TCP Read"), ReplyTooLargeText(MaxReplySize()), WSAEMSGSIZE);
            qsizetype room = 0;
            char *at = reader.writeArea(chunk, &room);
            const qsizetype n = readOnce(socket, at, room, deadline, &firstError, reader.buffered() == 0 && empty == 0);
            if (n > 0) {
                reader.commit(n);
                deadline.rearm();
                empty = 0;
                continue;
            }
            if (++empty > limits.emptyReads)
                RaiseBrokerError(QStringLiteral("TCP Read"), ErrorText(firstError ? firstError : WSAECONNRESET),
                                 firstError ? firstError : WSAECONNRESET);
            ui::clock().sleep(1000);
        }
    } catch (EBrokerError &e) {
        // Whatever failed once the request was out (the connection, the wait, the reply's
        // frame), the server may have run it.
        if (sent)
            e.setOutcome(CallOutcome::Unknown);
        drainInput(socket, &reader, reader.isSkipping() ? std::max(limits.timeLimitSeconds, 1) : 0);
        throw;
    }
    if (reply.code == 1)
        RaiseServerError(letter, reply.text());
    return reply;
}

int SendRequestCode(int socket, QByteArrayView payload, const ExchangeLimits &limits)
{
    return SendRequest(socket, payload, limits).code;
}

qsizetype ReceiveData(int socket, char *buffer, qsizetype room, int emptyReads, bool firstChunkOnly,
                      int timeLimitSeconds, bool askToWait)
{
    if (!buffer || room <= 0)
        return 0;
    Deadline deadline(timeLimitSeconds, askToWait);
    qsizetype total = 0;
    int empty = 0;
    int firstError = 0;
    while (room > 0) {
        const qsizetype n = readOnce(socket, buffer + total, room, deadline, &firstError);
        if (n > 0) {
            deadline.rearm();
            empty = 0;
            total += n;
            room -= n;
            if (firstChunkOnly)
                break;
            continue;
        }
        if (++empty > emptyReads)
            RaiseBrokerError(QStringLiteral("TCP Read"), ErrorText(firstError ? firstError : WSAECONNRESET),
                             firstError ? firstError : WSAECONNRESET);
        ui::clock().sleep(1000);
    }
    return total;
}

void SendData(int socket, QByteArrayView bytes, int timeLimitSeconds, bool askToWait)
{
    sendAll(socket, bytes, timeLimitSeconds, askToWait);
}

BrokerSocket OpenBrokerSocket(const QString &serverName, const QString &givenUci, int givenPort,
                              bool debugMode, int timeLimitSeconds)
{
    int connectSendFailures = 0;
    for (;;) {
        QString server = serverName;
        QString uci = givenUci;
        int port = givenPort;
        const QString entry = ReadSetting(ssServers, serverName);
        if (!entry.isEmpty()) {
            server = pieceOf(entry, u':', 1);
            if (port == 0) {
                bool ok = false;
                port = pieceOf(entry, u':', 2).toInt(&ok);
                if (!ok || port <= 0)
                    port = 9000;
            }
            if (uci.isEmpty())
                uci = pieceOf(entry, u':', 3);
        }
        if (port <= 0)
            port = 9000;

        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(quint16(port));
        if (::inet_pton(AF_INET, server.toLatin1().constData(), &remote.sin_addr) != 1) {
            const QString resolved = ResolveHostAddress(server);
            if (resolved.isEmpty() || ::inet_pton(AF_INET, resolved.toLatin1().constData(), &remote.sin_addr) != 1)
                RaiseBrokerError(QStringLiteral("Error Identifying Remote Host ") + server,
                                 ErrorText(11001) + QStringLiteral(" (host ") + server + QStringLiteral(", port ")
                                     + CanonicNumber(port) + QLatin1Char(')'),
                                 11001);
        }
        const QString target = connectionTarget(server, remote, port);

        int first = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (first < 0)
            raiseErrno(QStringLiteral("Socket (remote)"), errno);
        int listener = kNoSocket;
        try {
            try {
                connectWithLimit(first, remote, timeLimitSeconds);
            } catch (const EBrokerError &e) {
                raiseNamingTarget(e, target);
            }
            prepareConnected(first);
            sockaddr_in local{};
            socklen_t len = sizeof local;
            if (::getsockname(first, reinterpret_cast<sockaddr *>(&local), &len) != 0)
                raiseErrno(QStringLiteral("Getsockname"), errno);
            const QString ip = dotted(local);

            listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (listener < 0)
                raiseErrno(QStringLiteral("Socket (local)"), errno);
            // The call-back listens only on the address the server reaches us at.
            sockaddr_in bindTo = local;
            bindTo.sin_port = 0;
            if (::bind(listener, reinterpret_cast<sockaddr *>(&bindTo), sizeof bindTo) != 0)
                raiseErrno(QStringLiteral("Socket Bind"), errno);
            sockaddr_in bound{};
            len = sizeof bound;
            if (::getsockname(listener, reinterpret_cast<sockaddr *>(&bound), &len) != 0)
                raiseErrno(QStringLiteral("Getsockname"), errno);
            if (::listen(listener, 1) != 0)
                raiseErrno(QStringLiteral("Listen"), errno);
            const QString lp = CanonicNumber(int(ntohs(bound.sin_port)));

            if (debugMode)
                ui::messageBox(QStringLiteral("Start M process:  D DEBUG^XANNBLIS\r\nAddr = ") + ip
                                   + QStringLiteral("\r\nPort = ") + lp,
                               QStringLiteral("Debug Mode"), ui::MB_OK | ui::MB_ICONINFORMATION);

            try {
                const QByteArray payload = EncodeRequest(
                    rtConnect, {QStringLiteral("IP"), QStringLiteral("LP"), QStringLiteral("UCI"), QStringLiteral("DBG"), QStringLiteral("VER")},
                    {ip, lp, uci, debugMode ? QStringLiteral("1") : QStringLiteral("0"), ClientVersion()});
                bool sent = false;
                BrokerReply reply;
                try {
                    reply = SendRequest(first, payload, {timeLimitSeconds, 10, true}, &sent);
                } catch (const EBrokerError &e) {
                    if (!sent && e.Action == QLatin1String("TCP Send") && connectSendFailures < 3) {
                        ++connectSendFailures;
                        CloseSocketNow(listener);
                        CloseSocketNow(first);
                        continue;
                    }
                    // A refusal the server wrote says what it means; transport errors say where.
                    if (e.Code < 0)
                        throw;
                    raiseNamingTarget(e, target);
                }
                const ConnectInfo info = ParseConnectReply(reply.text());
                BrokerSocket result;
                result.caseSensitive = info.caseSensitive;
                result.serverVersion = info.serverVersion;
                result.signonMode = info.signonMode;
                if (info.keepConnection) {
                    result.socket = first;
                    first = kNoSocket;
                } else {
                    try {
                        result.socket = acceptCallback(listener, callbackAddresses(remote.sin_addr), timeLimitSeconds);
                    } catch (const EBrokerError &e) {
                        raiseNamingTarget(e, target);
                    }
                    prepareConnected(result.socket);
                }
                CloseSocketNow(listener);
                CloseSocketNow(first);
                return result;
            } catch (const EBrokerError &e) {
                CloseSocketNow(listener);
                CloseSocketNow(first);
                // An attempt the user ended is not offered again.
                if (e.Code == kInterruptedCode
                    || !confirm(e.message() + QStringLiteral("\r\n\r\nConnection attempt failed.  Retry")))
                    throw;
                connectSendFailures = 0;
            }
        } catch (...) {
            CloseSocketNow(listener);
            CloseSocketNow(first);
            throw;
        }
    }
}

void CloseBrokerSocket(int &socket, int sessionNumber)
{
    if (socket < 0)
        return;
    try {
        const QByteArray payload = EncodeRequest(rtDisconnect, {QStringLiteral("UID")}, {CanonicNumber(sessionNumber)});
        SendRequest(socket, payload, {5, 5, false});
    } catch (...) {
    }
    CloseSocketNow(socket);
}

void CloseSocketNow(int &socket)
{
    if (socket < 0) {
        socket = kNoSocket;
        return;
    }
    const linger l{1, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(socket);
    socket = kNoSocket;
}

ScopedWaitHook::ScopedWaitHook(std::function<bool()> interrupted)
    : m_previous(t_waitHook)
    , m_hook(std::move(interrupted))
{
    t_waitHook = m_hook ? &m_hook : nullptr;
}

ScopedWaitHook::~ScopedWaitHook()
{
    t_waitHook = m_previous;
}

QString GetPeerAddress(int socket)
{
    if (socket < 0)
        return {};
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    if (::getpeername(socket, reinterpret_cast<sockaddr *>(&peer), &len) != 0 || peer.sin_family != AF_INET)
        return {};
    return dotted(peer);
}

QString GetLocalHostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        raiseErrno(QStringLiteral("Gethostname (local)"), errno);
    return QString::fromLocal8Bit(name).left(255);
}

QString ResolveHostAddress(const QString &name)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(name.toLocal8Bit().constData(), nullptr, &hints, &found) != 0 || !found)
        return {};
    const QString address = dotted(*reinterpret_cast<const sockaddr_in *>(found->ai_addr));
    ::freeaddrinfo(found);
    return address;
}

} // namespace zv
