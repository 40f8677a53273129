#pragma once

// A broker server on 127.0.0.1 for tests: it speaks the wire protocol from the server's side
// on its own threads, so the client under test can block on the main thread.
//
//   zv::testkit::LoopbackBrokerServer server;                 // listens at once, port 0
//   server.setHandler("XUS HELLO", [](const zv::testkit::RpcContext &call) {
//       return zv::testkit::RpcReply::text("hello " + call.request.paramText(1));
//   });
//   server.setHandler("XUS FAIL", [](const zv::testkit::RpcContext &) {
//       return zv::testkit::RpcReply::error(12, "it failed");   // code 1, "12\rit failed"
//   });
//   server.setConnectReply({zv::testkit::Handshake::CallBack, 1, "1.1T6", false});
//
//   broker.setPort(server.port());                            // the client on this thread
//   ... connect, call ...
//
//   server.queueAsyncResult("0", 7, 0, "done");               // for the next Q of UID "0"
//   server.postEvent("ZVMANAGER.RESPONSE.ATTACH.1", "data");   // to every subscriber
//   server.injectFault({'R', "XUS HELLO"}, zv::testkit::Fault::held());
//   EXPECT_TRUE(zv::testkit::waitFor([&] { return server.heldCount() == 1; }));
//   server.releaseHeld();
//
//   EXPECT_TRUE(server.violations().isEmpty());               // never two requests in flight
//   // (a test that abandons a call on purpose and sends the next clears them)
//   EXPECT_EQ(server.protocolErrors(), 0);
//   auto log = server.requests();                              // sign-on codes redacted
//
// Threads: one accepting thread and a pool of workers that serve whichever connection has
// bytes to read; the pool grows while every worker is busy (a held or delayed reply keeps its
// worker) and shrinks again when idle. Every public member is safe to call from any thread.
// Handlers and the call-back hook run on a worker without the server's lock held, so they may
// call the server; with several connections open a handler may run on two threads at once.
// Fault delays count real time, not the test clock.
//
// Protocol choices of this server: the reply's result code is the raw byte 0..3; a server
// error is "number" CR "text"; Query replies are header CR body; a Connect reply is
// "keep^mode^version^casesensitive"; in call-back mode the server, after that reply, connects
// to port LP at the address the Connect came from (never the IP the client claims) and serves
// the new connection. Queues and subscriptions are kept per UID, the session
// number the client sends, so they survive a reconnection that signs on to the same session.

#include "testkit/broker/BrokerRequest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zv::testkit {

class LoopbackBrokerServer;

struct RpcReply
{
    quint8 code = 0; // 0 result, 1 server error
    QString data;

    static RpcReply text(const QString &text) { return {0, text}; }
    static RpcReply lines(const QStringList &lines) { return {0, lines.join(QStringLiteral("\r\n"))}; }
    static RpcReply error(int number, const QString &text)
    {
        return {1, QString::number(number) + QLatin1Char('\r') + text};
    }
};

struct RpcContext
{
    const BrokerRequest &request; // the real parameters, never redacted
    LoopbackBrokerServer &server;
    quint64 connection; // the connection's id (1, 2, ... in accept order)
};

using RpcHandler = std::function<RpcReply(const RpcContext &call)>;
// Looks at every procedure call before its handler; a reply refuses the call with it
// (a server that answers nothing but sign-on before a user is signed on).
using RequestGate = std::function<std::optional<RpcReply>(const RpcContext &call)>;
// Told of every S, U and D request after it was handled (subscribe, unsubscribe, disconnect),
// without the server's lock held.
using SessionHook = std::function<void(const RpcContext &call)>;
// Receives the events posted to a UID that has no connection (a scripted workstation), in
// place of its queue; called without the server's lock held, so it may post events itself.
using EventSink = std::function<void(const QString &name, const QString &data)>;

// A set of handlers installed together (the event handlers below, later sign-on, FileMan,
// the demo data set). install() registers its handlers with setHandler().
class BrokerHandlerModule
{
public:
    virtual ~BrokerHandlerModule() = default;
    virtual void install(LoopbackBrokerServer &server) = 0;
};

enum class Handshake {
    KeepConnection, // piece 1 true: the client keeps the socket it connected with
    CallBack,       // piece 1 false: the server connects to the client's listening port
};

struct ConnectReply
{
    Handshake handshake = Handshake::KeepConnection;
    int signonMode = 0;
    QString serverVersion = QStringLiteral("1.1");
    bool caseSensitive = false;
};

struct CallbackInfo
{
    quint64 connection = 0; // the connection that sent Connect
    QString claimedAddress; // the IP parameter the client sent
    quint16 port = 0;       // the LP parameter: the client's listening port
};

// Runs after the Connect request of a call-back handshake was read and before its reply is
// sent. A test acting as an impostor connects to info.port from its own socket here; returning
// false keeps the server from calling back at all.
using CallbackHook = std::function<bool(const CallbackInfo &info)>;

// Which requests a fault applies to: type 0 matches every letter, an empty rpc every name.
struct RequestMatch
{
    RequestMatch(char type = 0, const QString &rpc = QString()) : type(type), rpc(rpc) {}

    char type = 0;
    QString rpc;
};

struct Fault
{
    enum class Drop {
        None,
        CloseBeforeRead,  // the frame arrived but is not read: no log entry, no handler
        ResetBeforeRead,
        CloseAfterRead,   // logged and handled, no reply
        ResetAfterRead,
        CloseAfterReplyBytes, // the first replyBytes bytes of the reply, then close
        ResetAfterReplyBytes,
    };
    enum class Stale {
        None,
        SameWrite,     // a reply with the previous sequence byte, in the same write as the real one
        SeparateWrite, // the same as its own write before the real one
    };

    int delayMs = 0;                // wait before replying (0: none)
    bool holdUntilReleased = false; // wait until releaseHeld() (with delayMs: whichever comes first)
    Drop drop = Drop::None;
    int replyBytes = 0;
    Stale stale = Stale::None;
    QByteArray staleData = QByteArrayLiteral("stale");
    bool byteByByte = false;        // every reply byte in its own write
    bool noTerminator = false;      // the reply without its final 0xFF
    QByteArray garbageBefore;       // written just before the reply frame
    std::optional<quint8> sequence; // a wrong sequence byte in the reply
    QByteArray rawReply;            // when not empty: exactly these bytes instead of the encoded reply

    // One fault each; combine by setting further fields on the result.
    static Fault delayed(int ms) { Fault f; f.delayMs = ms; return f; }
    static Fault held() { Fault f; f.holdUntilReleased = true; return f; }
    static Fault dropping(Drop drop, int replyBytes = 0) { Fault f; f.drop = drop; f.replyBytes = replyBytes; return f; }
    static Fault staleFirst(Stale stale) { Fault f; f.stale = stale; return f; }
    static Fault bytewise() { Fault f; f.byteByByte = true; return f; }
    static Fault unterminated() { Fault f; f.noTerminator = true; return f; }
    static Fault garbage(const QByteArray &bytes) { Fault f; f.garbageBefore = bytes; return f; }
    static Fault wrongSequence(quint8 sequence) { Fault f; f.sequence = sequence; return f; }
    static Fault raw(const QByteArray &bytes) { Fault f; f.rawReply = bytes; return f; }
};

struct LoggedRequest
{
    quint64 connection = 0;
    BrokerRequest request; // sign-on codes replaced by "<redacted>"
    QByteArray frame;      // the bytes as they arrived; empty for a redacted request
};

class LoopbackBrokerServer
{
public:
    // Listens on 127.0.0.1 with a port of the system's choice; BrokerEventModule is installed.
    LoopbackBrokerServer();
    // Listens on the given port (0: the system's choice), as a stand-alone demo server does.
    explicit LoopbackBrokerServer(quint16 port);
    ~LoopbackBrokerServer(); // closes everything and joins the threads

    LoopbackBrokerServer(const LoopbackBrokerServer &) = delete;
    LoopbackBrokerServer &operator=(const LoopbackBrokerServer &) = delete;

    quint16 port() const;
    QString address() const { return QStringLiteral("127.0.0.1"); }

    // Handlers. A name without a handler answers with server error 1.
    void setHandler(const QString &rpc, RpcHandler handler);
    void removeHandler(const QString &rpc);
    bool hasHandler(const QString &rpc) const;
    // The handler now installed for the name (empty when none), so a module can pass on the
    // calls it does not serve to the one installed before it.
    RpcHandler handler(const QString &rpc) const;
    void installModule(BrokerHandlerModule &module);
    // One gate at a time; an empty gate lets every call through.
    void setRequestGate(RequestGate gate);
    // One session hook at a time; an empty hook removes it.
    void setSessionHook(SessionHook hook);
    // Procedures whose parameters never reach the log ("XANNBRPC AUTH" and "XANNBRPC CVC"
    // from the start).
    void addRedactedRpc(const QString &rpc);

    // Connect handshake.
    void setConnectReply(const ConnectReply &reply);
    void setCallbackHook(CallbackHook hook);
    // The address the call-back comes from (empty: whatever the system picks, 127.0.0.1), as a
    // server behind address translation or with a second interface calls back.
    void setCallbackSourceAddress(const QString &address);
    quint16 lastCallbackPort() const; // LP of the last Connect, 0 before any
    int callBacks() const; // call-back connections made, counted once each is open

    // Query. The idle reply carries interval^serverTime; the time defaults to the current
    // local time as a FileMan date.
    void setPollInterval(int seconds);
    void setServerTime(const QString &fileManDateTime);
    void queueAsyncResult(const QString &uid, int handle, int errorCode, const QString &text);
    void queueEvent(const QString &uid, const QString &name, const QString &data); // no subscription needed
    // Queues the event for every UID whose subscriptions cover the name; returns how many.
    int postEvent(const QString &name, const QString &data,
                  const std::optional<QStringList> &onlyUids = std::nullopt);
    int pendingCount(const QString &uid) const;

    // The Boolean text Subscribe answers with ("1" at first); a false one refuses, and the
    // server then keeps no subscription.
    void setSubscribeReply(const QString &booleanText);
    // Subscriptions: one to N covers N and every name beginning with N + ".".
    QStringList subscriptions(const QString &uid) const;
    bool isSubscribed(const QString &uid, const QString &event) const;
    void subscribe(const QString &uid, const QString &event);
    void unsubscribe(const QString &uid, const QString &event);
    // The UIDs whose subscriptions cover the name, in UID order.
    QStringList subscribers(const QString &event) const;
    // An empty sink gives the UID its queue back.
    void setEventSink(const QString &uid, EventSink sink);

    // Faults, used by the first matching request each, in the order injected.
    void injectFault(const RequestMatch &match, const Fault &fault, int times = 1);
    void clearFaults();
    int heldCount() const; // replies waiting for releaseHeld()
    void releaseHeld();
    // Stops listening (connections are refused) and starts again; the port stays bound
    // meanwhile, so no other program can take it.
    void setRefuseConnections(bool refuse);

    // What happened.
    std::vector<LoggedRequest> requests() const;
    int requestCount() const;
    int requestCount(char type) const;
    void clearLog();
    // Writes of reply bytes since clearLog(): a client's reads can join writes that came apart.
    int replyWrites() const;
    int protocolErrors() const;
    QStringList violations() const; // e.g. a second request arriving before the reply
    void clearViolations();
    int acceptedConnections() const;
    int openConnections() const;
    // The worker pool, for tests that it grows while every worker is busy, sleeps while there
    // is nothing to do and shrinks back to its spares: each worker's thread id (0 until its
    // thread runs) and how often it has woken from its wait for work.
    struct PoolWorker
    {
        int threadId = 0;
        quint64 wakeups = 0;
    };
    std::vector<PoolWorker> poolWorkers() const;
    // As if the server went away: Reset as a crash or a network fault does; Clean as the
    // server's idle time-out does (an orderly close, FIN).
    enum class CloseMode { Reset, Clean };
    void closeAllConnections(CloseMode mode = CloseMode::Reset);

    // Limits of the request parser.
    void setLimits(const RequestLimits &limits);

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace zv::testkit
