#pragma once

#include "broker/BrokerCodec.h"
#include "common/update/FileVersion.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace zv {

// Transport and framing of the broker over POSIX sockets. A socket handle of -1 is no socket.
inline constexpr int kNoSocket = -1;

// How one exchange waits. The deadline belongs to the exchange: each read or send waits at
// most the limit; a limit above a day counts as unlimited, and the question whether to go on
// waiting then still comes every 30 seconds.
struct ExchangeLimits
{
    int timeLimitSeconds = 5;
    int emptyReads = 5;
    bool askToWait = true; // false for closing and for the poller's Query: no question, ever
};

struct BrokerReply
{
    int code = 0;
    QByteArray data;
    QString text() const;
};

// Process-wide reading settings, taken from the Settings section on first use.
qsizetype ReadBufferSize();              // bytes per read, 16 to 512 KB
void SetReadBufferSize(qsizetype bytes); // clamped; 0 reads the setting again on next use
qsizetype MaxReplySize();                // a reply above it raises "TCP Read" and is skipped
void SetMaxReplySize(qsizetype bytes);
// The error text of a reply above that size (10040): the size in force and the setting.
QString ReplyTooLargeText(qsizetype maxBytes);

// The process-wide sequence byte: the first request carries 1, after 255 comes 0.
quint8 NextSequence();
quint8 CurrentSequence();

// The program's version as dotted text ("2.0.0.1" gives "2.0.0.1", "1.5.0.0" gives "1.5").
QString ClientVersion();

// True on the application's own thread (false before there is an application): the poller and
// worker threads never ask the user anything.
bool onMainThread();

// Sends the framed payload and reads its reply; skips replies of earlier requests; raises
// server errors (code 1). On failure the input is drained and the error raised again;
// *requestSent tells whether the whole request had gone out before the failure.
BrokerReply SendRequest(int socket, QByteArrayView payload, const ExchangeLimits &limits,
                        bool *requestSent = nullptr);
int SendRequestCode(int socket, QByteArrayView payload, const ExchangeLimits &limits);

struct BrokerSocket
{
    int socket = kNoSocket;
    bool caseSensitive = false;
    TVersion serverVersion;
    quint8 signonMode = 0;
};

// Opens and hands the connection over, in either handshake mode.
BrokerSocket OpenBrokerSocket(const QString &server, const QString &uci, int port, bool debugMode,
                              int timeLimitSeconds);
// Sends Disconnect and closes; never raises; the handle becomes -1.
void CloseBrokerSocket(int &socket, int sessionNumber);
// Closes with a reset; the handle becomes -1 even when closing fails.
void CloseSocketNow(int &socket);

// While one is in force on a thread, every blocking wait of that thread's socket calls looks
// at it between short slices; a hook that answers true ends the wait with WSAEINTR 10004 ("A
// blocking operation was interrupted."), raised with the waiting step's action. The broker
// sets one while it reconnects, so that its notice's Cancel is heard during an attempt.
class ScopedWaitHook
{
public:
    explicit ScopedWaitHook(std::function<bool()> interrupted);
    ~ScopedWaitHook();
    ScopedWaitHook(const ScopedWaitHook &) = delete;
    ScopedWaitHook &operator=(const ScopedWaitHook &) = delete;

private:
    std::function<bool()> *m_previous = nullptr;
    std::function<bool()> m_hook;
};

// WSAEINTR: a wait ended by the thread's wait hook.
inline constexpr int kInterruptedCode = 10004;

QString GetPeerAddress(int socket);
QString GetLocalHostName();
QString ResolveHostAddress(const QString &name);

// One wait for data: at most room bytes into buffer.
qsizetype ReceiveData(int socket, char *buffer, qsizetype room, int emptyReads, bool firstChunkOnly,
                      int timeLimitSeconds, bool askToWait = true);
void SendData(int socket, QByteArrayView bytes, int timeLimitSeconds, bool askToWait = true);

} // namespace zv
