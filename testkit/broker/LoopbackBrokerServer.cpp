#include "testkit/broker/LoopbackBrokerServer.h"

#include "broker/SecretRpcs.h"
#include "common/utility/Utility.h"
#include "platform/text/WireCodec.h"
#include "testkit/broker/BrokerEventModule.h"

#include <QDateTime>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

namespace zv::testkit {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPollSliceMs = 20;
// Workers kept waiting for work; one more idle than this for so long ends.
constexpr int kSpareWorkers = 2;
constexpr int kWorkerIdleMs = 2000;
// Every worker busy for this long (a held or delayed reply, not a burst of quick turns): one
// more is started.
constexpr auto kAllBusyBeforeAnotherWorker = std::chrono::milliseconds(20);
constexpr int kAllBusyCheckMs = 5;
// Pauses that shape a fault on the wire (so the client sees separate reads), not waits for work.
constexpr auto kByteGap = std::chrono::milliseconds(1);
constexpr auto kWriteGap = std::chrono::milliseconds(30);

const QString kRedacted = QStringLiteral("<redacted>");

struct Queued
{
    quint8 code = 0;
    QString data;
};

struct Session
{
    QStringList subscriptions;
    std::deque<Queued> pending;
};

struct FaultRule
{
    RequestMatch match;
    Fault fault;
    int remaining = 1;
};

bool covers(const QString &subscription, const QString &event)
{
    return event == subscription
        || (event.size() > subscription.size() && event.startsWith(subscription)
            && event.at(subscription.size()) == QLatin1Char('.'));
}

QString fileManNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    QString date = QString::number((d.year() - 1700) * 10000 + d.month() * 100 + d.day());
    QString time = QStringLiteral("%1%2%3")
                       .arg(t.hour(), 2, 10, QLatin1Char('0'))
                       .arg(t.minute(), 2, 10, QLatin1Char('0'))
                       .arg(t.second(), 2, 10, QLatin1Char('0'));
    while (time.endsWith(QLatin1Char('0')))
        time.chop(1);
    return time.isEmpty() ? date : date + QLatin1Char('.') + time;
}

int boundSocket(quint16 port)
{
    // Non-blocking, so the accepting thread takes every queued connection and then waits again.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

quint16 localPort(int fd)
{
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    return ntohs(addr.sin_port);
}

// Whether the socket reuses addresses. Two sockets that do may share a port while neither
// listens: while ours refused connections, a server binding a port it had found free a moment
// before (lighttpd on a port the share fixture probed, in another test process) could take
// ours, listen first and keep it.
void shareAddress(int fd, bool share)
{
    const int on = share ? 1 : 0;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

// Listens, reusing addresses while it does: listening has to pass the port's own connections
// and their TIME_WAIT entries, which took the flag from the listener that accepted them. A
// socket that listens keeps every other bind out, whatever its flag.
bool listenAgain(int fd)
{
    shareAddress(fd, true);
    return ::listen(fd, SOMAXCONN) == 0;
}

// A listener that keeps its port while it does not listen (stopListening): the kernel lets go
// of a port it chose itself as soon as its socket stops listening, so the system's choice is
// taken from a first socket and the listener binds it by number while that one still holds it
// (two sockets that reuse addresses may share a port while neither listens). It shares the
// address with nobody else meanwhile.
int openListener(quint16 port, quint16 *chosen)
{
    int fd = boundSocket(port);
    if (fd >= 0 && port == 0) {
        const int named = boundSocket(localPort(fd));
        if (named >= 0)
            shareAddress(named, false);
        ::close(fd);
        fd = named;
    }
    if (fd < 0)
        return -1;
    if (!listenAgain(fd)) {
        ::close(fd);
        return -1;
    }
    *chosen = localPort(fd);
    return fd;
}

// Connecting a listener to no address ends its listening; the socket stays bound, and a
// connection attempt meanwhile is refused as though nothing were there. Nobody else may bind
// the port meanwhile. The flag goes first: a connection that arrives before the listening
// ends waits in the backlog, which the end of listening discards.
bool stopListening(int fd)
{
    shareAddress(fd, false);
    sockaddr none{};
    none.sa_family = AF_UNSPEC;
    return ::connect(fd, &none, sizeof none) == 0;
}

void setNoDelay(int fd)
{
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void setResetOnClose(int fd)
{
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

} // namespace

struct LoopbackBrokerServer::Private
{
    struct Connection;

    LoopbackBrokerServer *q = nullptr;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::atomic<bool> stopping{false};

    int listenFd = -1;
    quint16 port = 0;
    bool refuse = false;
    bool listenerRefusing = false;
    int wakePipe[2] = {-1, -1};
    std::thread acceptThread;

    // The workers wait on epollFd for a connection with bytes to read; each connection is
    // armed for one event at a time, so only one worker serves it until it is armed again.
    int epollFd = -1;
    int stopFd = -1; // readable from the destructor on, which wakes every worker
    std::map<quint64, std::thread> workers;
    std::map<quint64, PoolWorker> pool; // the workers as poolWorkers() tells of them
    std::vector<std::thread> retiredWorkers; // ended, still to be joined
    quint64 nextWorkerId = 1;
    int idleWorkers = 0;
    bool workerWanted = false; // every worker took work: the accepting thread may start one more
    Clock::time_point allBusySince;

    std::map<QString, RpcHandler> handlers;
    RequestGate gate;
    SessionHook sessionHook;
    std::map<QString, EventSink> sinks;
    QStringList redacted = secretrpcs::secretParameterRpcs();
    ConnectReply connectReply;
    CallbackHook callbackHook;
    QString callbackSource;
    quint16 lastCallbackPort = 0;
    int callBacks = 0;
    int pollInterval = 0;
    QString serverTime;
    QString subscribeReply = QStringLiteral("1");
    std::map<QString, Session> sessions;
    std::deque<FaultRule> faults;
    int held = 0;
    quint64 releaseGeneration = 0;
    int nextAsyncHandle = 1;

    std::vector<LoggedRequest> log;
    std::atomic<int> replyWrites{0}; // writes of reply bytes since the log was cleared
    int protocolErrors = 0;
    QStringList violations;
    int accepted = 0;
    std::vector<std::unique_ptr<Connection>> connections;
    quint64 nextConnectionId = 1;
    RequestLimits limits;

    void wake()
    {
        const char c = 0;
        [[maybe_unused]] auto n = ::write(wakePipe[1], &c, 1);
    }

    void acceptLoop();
    // Forgets the connections that have ended.
    void reapFinished();
    // Joins the workers that ended and starts one when every worker is busy.
    void tendWorkers();
    // Under the lock.
    void startWorker();
    void workerLoop(quint64 self);
    void startConnection(int fd);
    // Serves what the connection has to read; false when it has ended (and is closed).
    bool serveTurn(Connection *conn);

    // Connection helpers; all run on the worker serving the connection.
    struct Io
    {
        Private *d;
        Connection *conn;
        int fd;
        QByteArray input;
        RequestScanner scanner; // where the request at the start of input ends, as far as read
        bool peerClosed = false;
        bool pending = false;        // a request is read and its reply not fully written
        bool flaggedSecond = false;  // the second request of this pending one was reported
        quint8 pendingSequence = 0;

        bool killed() const;
        // Reads what is there (waiting up to waitMs); false when the connection is gone.
        bool pump(int waitMs);
        void checkSecondRequest();
        bool writeAll(QByteArrayView bytes);
    };

    struct Connection
    {
        quint64 id = 0;
        int fd = -1; // closed and set to -1 under the server's lock
        bool killRequested = false;
        bool closeCleanly = false; // a kill that ends the connection with FIN, not a reset
        bool finished = false;
        Io io; // what was read so far; only the worker serving the connection touches it
    };

    void handleFrame(Io &io, const BrokerRequest &request, const QByteArray &frame, const Fault *fault,
                     bool *keepGoing);
    RpcReply dispatch(Io &io, const BrokerRequest &request);
    RpcReply connectReplyFor(Io &io, const BrokerRequest &request, bool *callBack, quint16 *lp);
    void callBack(int fromFd, quint16 port);
    std::optional<Fault> takeFault(const BrokerRequest &request);
    void waitHeld(Io &io, const Fault &fault);
    // The last the connection's worker does with it.
    void closeConnection(Connection *conn, bool reset);
    BrokerRequest redactedCopy(const BrokerRequest &request) const;
};

bool LoopbackBrokerServer::Private::Io::killed() const
{
    std::lock_guard lock(d->mutex);
    return conn->killRequested || d->stopping;
}

bool LoopbackBrokerServer::Private::Io::pump(int waitMs)
{
    if (peerClosed)
        return false;
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, waitMs);
    if (r < 0) {
        if (errno == EINTR)
            return true;
        peerClosed = true;
        return false;
    }
    if (r == 0)
        return !killed();
    char chunk[65536];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) {
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return true;
        peerClosed = true;
        return false;
    }
    input.append(chunk, n);
    if (pending)
        checkSecondRequest();
    return !killed();
}

void LoopbackBrokerServer::Private::Io::checkSecondRequest()
{
    if (flaggedSecond)
        return;
    RequestLimits limits;
    {
        std::lock_guard lock(d->mutex);
        limits = d->limits;
    }
    if (scanner.scan(input, limits) != ParseOutcome::Status::Complete)
        return;
    const ParseOutcome next = parseRequest(input, limits);
    flaggedSecond = true;
    std::lock_guard lock(d->mutex);
    d->violations << QStringLiteral("connection %1: request %2 ('%3') arrived while request %4 was unanswered")
                         .arg(conn->id)
                         .arg(next.request.sequence)
                         .arg(QLatin1Char(next.request.type))
                         .arg(pendingSequence);
}

bool LoopbackBrokerServer::Private::Io::writeAll(QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (killed())
            return false;
        // Keep reading while the client's buffer is full, so neither side blocks the other.
        pollfd p{fd, POLLOUT | POLLIN, 0};
        ::poll(&p, 1, kPollSliceMs);
        if ((p.revents & POLLIN) && !pump(0) && peerClosed)
            return false;
    }
    return true;
}

LoopbackBrokerServer::LoopbackBrokerServer()
    : LoopbackBrokerServer(0)
{
}

LoopbackBrokerServer::LoopbackBrokerServer(quint16 port)
    : d(std::make_unique<Private>())
{
    d->q = this;
    d->serverTime = QString();
    if (::pipe2(d->wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        qFatal("LoopbackBrokerServer: no pipe");
    d->epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    d->stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event stop{};
    stop.events = EPOLLIN;
    stop.data.ptr = nullptr;
    if (d->epollFd < 0 || d->stopFd < 0 || ::epoll_ctl(d->epollFd, EPOLL_CTL_ADD, d->stopFd, &stop) != 0)
        qFatal("LoopbackBrokerServer: no epoll");
    d->listenFd = openListener(port, &d->port);
    if (d->listenFd < 0)
        qFatal("LoopbackBrokerServer: cannot listen on 127.0.0.1");
    BrokerEventModule events;
    installModule(events);
    {
        std::lock_guard lock(d->mutex);
        for (int i = 0; i < kSpareWorkers; ++i)
            d->startWorker();
    }
    d->acceptThread = std::thread([this] { d->acceptLoop(); });
}

LoopbackBrokerServer::~LoopbackBrokerServer()
{
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
        for (auto &c : d->connections) {
            if (c->fd >= 0)
                ::shutdown(c->fd, SHUT_RDWR);
        }
    }
    d->changed.notify_all();
    d->wake();
    [[maybe_unused]] const int stopped = ::eventfd_write(d->stopFd, 1);
    if (d->acceptThread.joinable())
        d->acceptThread.join();
    // No worker starts once stopping is set; those still serving end their turn first.
    for (;;) {
        std::vector<std::thread> ending;
        {
            std::lock_guard lock(d->mutex);
            for (auto &[id, worker] : d->workers)
                ending.push_back(std::move(worker));
            d->workers.clear();
            std::move(d->retiredWorkers.begin(), d->retiredWorkers.end(), std::back_inserter(ending));
            d->retiredWorkers.clear();
        }
        if (ending.empty())
            break;
        for (auto &worker : ending)
            worker.join();
    }
    for (auto &c : d->connections) {
        if (c->fd >= 0)
            ::close(c->fd);
    }
    d->connections.clear();
    if (d->listenFd >= 0)
        ::close(d->listenFd);
    ::close(d->stopFd);
    ::close(d->epollFd);
    ::close(d->wakePipe[0]);
    ::close(d->wakePipe[1]);
}

void LoopbackBrokerServer::Private::acceptLoop()
{
    while (!stopping) {
        pollfd fds[2] = {{wakePipe[0], POLLIN, 0}, {-1, POLLIN, 0}};
        int waitMs = 200;
        {
            std::lock_guard lock(mutex);
            // A socket that does not listen reads as hung up: it is not watched meanwhile.
            if (!listenerRefusing)
                fds[1].fd = listenFd;
            if (workerWanted)
                waitMs = kAllBusyCheckMs;
        }
        ::poll(fds, 2, waitMs);
        if (fds[0].revents & POLLIN) {
            char buf[64];
            while (::read(wakePipe[0], buf, sizeof buf) > 0) {
            }
        }
        if (stopping)
            break;
        {
            // Listener changes happen here, where nobody polls it. The socket stays bound to
            // the port throughout, so listening again cannot fail for another program's sake.
            std::lock_guard lock(mutex);
            if (refuse != listenerRefusing) {
                if (refuse ? !stopListening(listenFd) : !listenAgain(listenFd))
                    qWarning("LoopbackBrokerServer: the listener could not change: %s", std::strerror(errno));
                listenerRefusing = refuse;
                changed.notify_all();
                continue;
            }
        }
        reapFinished();
        tendWorkers();
        if (fds[1].fd >= 0 && (fds[1].revents & POLLIN)) {
            // Everything queued, so a burst of connections never waits for the next wake-up
            // (or, its queue full, for the client's SYN to be sent again a second later). Each
            // is handed to the workers: accepting never waits for a thread to start.
            for (;;) {
                const int fd = ::accept4(fds[1].fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd < 0)
                    break;
                {
                    std::lock_guard lock(mutex);
                    ++accepted;
                }
                startConnection(fd);
            }
        }
    }
}

void LoopbackBrokerServer::Private::reapFinished()
{
    std::vector<std::unique_ptr<Connection>> done;
    {
        std::lock_guard lock(mutex);
        const auto ended = std::stable_partition(connections.begin(), connections.end(),
                                                 [](const auto &c) { return !c->finished; });
        std::move(ended, connections.end(), std::back_inserter(done));
        connections.erase(ended, connections.end());
    }
}

void LoopbackBrokerServer::Private::tendWorkers()
{
    std::vector<std::thread> retired;
    {
        std::lock_guard lock(mutex);
        retired.swap(retiredWorkers);
        // Only while all of them are still busy, and have been for a while: a worker back from
        // a quick turn will do.
        if (idleWorkers > 0 || stopping) {
            workerWanted = false;
        } else if (workerWanted && Clock::now() - allBusySince >= kAllBusyBeforeAnotherWorker) {
            workerWanted = false;
            startWorker();
        }
    }
    for (auto &worker : retired)
        worker.join();
}

void LoopbackBrokerServer::Private::startWorker()
{
    const quint64 id = nextWorkerId++;
    ++idleWorkers;
    pool.emplace(id, PoolWorker{});
    // The new worker takes the lock before it looks itself up, so it finds itself here.
    workers.emplace(id, std::thread([this, id] { workerLoop(id); }));
}

void LoopbackBrokerServer::Private::workerLoop(quint64 self)
{
    {
        std::lock_guard lock(mutex);
        pool[self].threadId = static_cast<int>(::gettid());
    }
    for (;;) {
        epoll_event ready{};
        const int n = ::epoll_wait(epollFd, &ready, 1, kWorkerIdleMs);
        Connection *conn = nullptr;
        {
            std::lock_guard lock(mutex);
            if (stopping)
                return;
            ++pool[self].wakeups;
            if (n == 0 && idleWorkers > kSpareWorkers) {
                --idleWorkers;
                pool.erase(self);
                const auto me = workers.find(self);
                retiredWorkers.push_back(std::move(me->second));
                workers.erase(me);
                wake();
                return;
            }
            if (n <= 0 || !ready.data.ptr)
                continue;
            conn = static_cast<Connection *>(ready.data.ptr);
            // The last idle worker took this: another is started for the next connection, in
            // case this turn waits long (a held reply).
            if (--idleWorkers == 0) {
                workerWanted = true;
                allBusySince = Clock::now();
                wake();
            }
        }
        const bool open = serveTurn(conn);
        {
            // Taken before the connection is armed again, so the next worker to serve it sees
            // what this one read and wrote.
            std::lock_guard lock(mutex);
            ++idleWorkers;
        }
        if (open) {
            epoll_event again{};
            again.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
            again.data.ptr = conn;
            ::epoll_ctl(epollFd, EPOLL_CTL_MOD, conn->io.fd, &again);
        }
    }
}

void LoopbackBrokerServer::Private::startConnection(int fd)
{
    setNoDelay(fd);
    std::lock_guard lock(mutex);
    if (stopping) {
        ::close(fd);
        return;
    }
    auto conn = std::make_unique<Connection>();
    conn->id = nextConnectionId++;
    conn->fd = fd;
    Connection *raw = conn.get();
    raw->io = Io{this, raw, fd, {}, {}, false, false, false, 0};
    connections.push_back(std::move(conn));
    epoll_event first{};
    first.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    first.data.ptr = raw;
    ::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &first);
}

void LoopbackBrokerServer::Private::closeConnection(Connection *conn, bool reset)
{
    std::lock_guard lock(mutex);
    if (conn->fd >= 0) {
        if (reset)
            setResetOnClose(conn->fd);
        // Closing takes the socket out of the workers' watch as well.
        ::close(conn->fd);
        conn->fd = -1;
    }
    conn->finished = true;
    changed.notify_all();
    // The accepting thread forgets the connection; nothing here touches it any more.
    wake();
}

bool LoopbackBrokerServer::Private::serveTurn(Connection *conn)
{
    Io &io = conn->io;
    bool reset = false;
    bool keepGoing = true;
    while (keepGoing) {
        RequestLimits lim;
        {
            std::lock_guard lock(mutex);
            lim = limits;
        }
        // Only the new bytes are looked at; the frame is decoded once it is whole.
        const ParseOutcome::Status status = io.scanner.scan(io.input, lim);
        if (status == ParseOutcome::Status::ProtocolError) {
            std::lock_guard lock(mutex);
            ++protocolErrors;
            break;
        }
        if (status == ParseOutcome::Status::NeedMore) {
            const qsizetype had = io.input.size();
            if (!io.pump(0)) {
                if (io.killed() && !io.peerClosed)
                    reset = true;
                if (io.peerClosed || io.killed())
                    break;
            }
            // Nothing more to read now: the connection waits for its next bytes.
            if (io.input.size() == had)
                return true;
            continue;
        }
        ParseOutcome parsed = parseRequest(io.input, lim);
        const QByteArray frame = io.input.left(parsed.consumed);
        io.input.remove(0, parsed.consumed);
        io.scanner.reset();
        const std::optional<Fault> fault = takeFault(parsed.request);
        if (fault && (fault->drop == Fault::Drop::CloseBeforeRead
                      || fault->drop == Fault::Drop::ResetBeforeRead)) {
            reset = fault->drop == Fault::Drop::ResetBeforeRead;
            break;
        }
        handleFrame(io, parsed.request, frame, fault ? &*fault : nullptr, &keepGoing);
        if (!keepGoing && fault)
            reset = fault->drop == Fault::Drop::ResetAfterRead
                || fault->drop == Fault::Drop::ResetAfterReplyBytes;
    }
    {
        std::lock_guard lock(mutex);
        if (conn->killRequested)
            reset = !conn->closeCleanly;
    }
    closeConnection(conn, reset);
    return false;
}

std::optional<Fault> LoopbackBrokerServer::Private::takeFault(const BrokerRequest &request)
{
    std::lock_guard lock(mutex);
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (it->match.type != 0 && it->match.type != request.type)
            continue;
        if (!it->match.rpc.isEmpty() && (request.type != 'R' || request.rpcName() != it->match.rpc))
            continue;
        Fault f = it->fault;
        if (--it->remaining <= 0)
            faults.erase(it);
        return f;
    }
    return std::nullopt;
}

BrokerRequest LoopbackBrokerServer::Private::redactedCopy(const BrokerRequest &request) const
{
    BrokerRequest copy = request;
    if (request.type == 'R' && redacted.contains(request.rpcName())) {
        for (auto &p : copy.params) {
            for (auto &e : p.entries)
                e.value = kRedacted;
        }
    }
    return copy;
}

void LoopbackBrokerServer::Private::waitHeld(Io &io, const Fault &fault)
{
    if (fault.delayMs <= 0 && !fault.holdUntilReleased)
        return;
    const auto until = Clock::now() + std::chrono::milliseconds(fault.delayMs);
    quint64 generation = 0;
    {
        std::lock_guard lock(mutex);
        generation = releaseGeneration;
        if (fault.holdUntilReleased)
            ++held;
        changed.notify_all();
    }
    for (;;) {
        {
            std::lock_guard lock(mutex);
            const bool released = fault.holdUntilReleased && releaseGeneration != generation;
            const bool timedOut = fault.delayMs > 0 && Clock::now() >= until;
            if (released || timedOut || stopping || io.conn->killRequested)
                break;
        }
        // Keep reading meanwhile: a request arriving now is a second one in flight.
        if (!io.pump(kPollSliceMs) && io.peerClosed)
            break;
    }
    std::lock_guard lock(mutex);
    // A release counted it off already.
    if (fault.holdUntilReleased && releaseGeneration == generation)
        --held;
    changed.notify_all();
}

void LoopbackBrokerServer::Private::handleFrame(Io &io, const BrokerRequest &request, const QByteArray &frame,
                                                const Fault *fault, bool *keepGoing)
{
    {
        std::lock_guard lock(mutex);
        const bool secret = request.type == 'R' && redacted.contains(request.rpcName());
        log.push_back({io.conn->id, redactedCopy(request), secret ? QByteArray() : frame});
        changed.notify_all();
    }
    io.pending = true;
    io.flaggedSecond = false;
    io.pendingSequence = request.sequence;
    // Bytes already buffered may hold the next request.
    io.checkSecondRequest();

    static const Fault noFault;
    const Fault &f = fault ? *fault : noFault;
    waitHeld(io, f);

    bool doCallBack = false;
    quint16 lp = 0;
    RpcReply reply = request.type == 'C' ? connectReplyFor(io, request, &doCallBack, &lp)
                                         : dispatch(io, request);

    if (f.drop == Fault::Drop::CloseAfterRead || f.drop == Fault::Drop::ResetAfterRead || io.peerClosed
        || io.killed()) {
        *keepGoing = false;
        io.pending = false;
        return;
    }

    QByteArray bytes;
    if (!f.rawReply.isEmpty()) {
        bytes = f.rawReply;
    } else {
        bytes = encodeReply(f.sequence.value_or(request.sequence), reply.code, text::toWire(reply.data));
        if (f.noTerminator)
            bytes.chop(1);
    }
    std::vector<QByteArray> writes;
    const QByteArray stale = encodeReply(static_cast<quint8>(request.sequence - 1), 0, f.staleData);
    switch (f.stale) {
    case Fault::Stale::None:
        writes.push_back(f.garbageBefore + bytes);
        break;
    case Fault::Stale::SameWrite:
        writes.push_back(stale + f.garbageBefore + bytes);
        break;
    case Fault::Stale::SeparateWrite:
        writes.push_back(stale);
        writes.push_back(f.garbageBefore + bytes);
        break;
    }
    const bool cut = f.drop == Fault::Drop::CloseAfterReplyBytes || f.drop == Fault::Drop::ResetAfterReplyBytes;
    qsizetype budget = cut ? std::max(0, f.replyBytes) : -1;

    bool ok = true;
    for (size_t w = 0; w < writes.size() && ok; ++w) {
        QByteArray chunk = writes[w];
        if (budget >= 0) {
            chunk.truncate(std::min<qsizetype>(chunk.size(), budget));
            budget -= chunk.size();
        }
        if (w > 0)
            std::this_thread::sleep_for(kWriteGap);
        if (f.byteByByte) {
            for (qsizetype i = 0; i < chunk.size() && ok; ++i) {
                if (i > 0)
                    std::this_thread::sleep_for(kByteGap);
                ok = io.writeAll(chunk.sliced(i, 1));
                ++replyWrites;
            }
        } else if (!chunk.isEmpty()) {
            ok = io.writeAll(chunk);
            ++replyWrites;
        }
        if (budget == 0)
            break;
    }
    io.pending = false;
    if (!ok || cut) {
        *keepGoing = false;
        return;
    }
    if (doCallBack)
        callBack(io.fd, lp);
}

RpcReply LoopbackBrokerServer::Private::connectReplyFor(Io &io, const BrokerRequest &request, bool *doCallBack,
                                                        quint16 *lp)
{
    ConnectReply config;
    CallbackHook hook;
    {
        std::lock_guard lock(mutex);
        config = connectReply;
        hook = callbackHook;
    }
    bool portOk = false;
    const uint port = request.namedValue(u"LP").toUInt(&portOk);
    if (portOk && port > 0 && port <= 65535) {
        std::lock_guard lock(mutex);
        lastCallbackPort = static_cast<quint16>(port);
    }
    if (config.handshake == Handshake::CallBack) {
        if (!portOk || port == 0 || port > 65535) {
            std::lock_guard lock(mutex);
            violations << QStringLiteral("connection %1: Connect without a valid LP \"%2\"")
                              .arg(io.conn->id)
                              .arg(request.namedValue(u"LP"));
        } else {
            *lp = static_cast<quint16>(port);
            *doCallBack = true;
            if (hook)
                *doCallBack = hook(CallbackInfo{io.conn->id, request.namedValue(u"IP"), *lp});
        }
    }
    const QString keep = config.handshake == Handshake::KeepConnection ? QStringLiteral("1") : QStringLiteral("0");
    return RpcReply::text(keep + QLatin1Char('^') + QString::number(config.signonMode) + QLatin1Char('^')
                          + config.serverVersion + QLatin1Char('^')
                          + (config.caseSensitive ? QStringLiteral("1") : QStringLiteral("0")));
}

void LoopbackBrokerServer::Private::callBack(int fromFd, quint16 port)
{
    // Call back the address the request came from, whatever IP the client claimed: a server
    // must not be steered into connecting to a third host.
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    if (::getpeername(fromFd, reinterpret_cast<sockaddr *>(&peer), &len) != 0)
        return;
    peer.sin_port = htons(port);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    QString source;
    {
        std::lock_guard lock(mutex);
        source = callbackSource;
    }
    if (!source.isEmpty()) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        if (::inet_pton(AF_INET, source.toLatin1().constData(), &from.sin_addr) != 1
            || ::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0) {
            ::close(fd);
            std::lock_guard lock(mutex);
            violations << QStringLiteral("call-back source %1 cannot be used").arg(source);
            return;
        }
    }
    if (::connect(fd, reinterpret_cast<sockaddr *>(&peer), sizeof peer) != 0) {
        ::close(fd);
        std::lock_guard lock(mutex);
        violations << QStringLiteral("call-back to port %1 failed").arg(port);
        return;
    }
    startConnection(fd);
    std::lock_guard lock(mutex);
    ++callBacks;
}

RpcReply LoopbackBrokerServer::Private::dispatch(Io &io, const BrokerRequest &request)
{
    const QString uid = request.uid();
    const auto tellHook = [&] {
        SessionHook hook;
        {
            std::lock_guard lock(mutex);
            hook = sessionHook;
        }
        if (hook)
            hook(RpcContext{request, *q, io.conn->id});
    };
    switch (request.type) {
    case 'P':
        return RpcReply::text(QString());
    case 'D':
        tellHook();
        return RpcReply::text(QString());
    case 'S': {
        QString answer;
        {
            std::lock_guard lock(mutex);
            answer = subscribeReply;
        }
        if (zv::StrToBool(answer)) {
            q->subscribe(uid, request.event());
            tellHook();
        }
        return RpcReply::text(answer);
    }
    case 'U': {
        bool removed = false;
        {
            std::lock_guard lock(mutex);
            removed = sessions[uid].subscriptions.removeAll(request.event()) > 0;
        }
        tellHook();
        return RpcReply::text(removed ? QStringLiteral("1") : QStringLiteral("0"));
    }
    case 'Q': {
        std::lock_guard lock(mutex);
        Session &s = sessions[uid];
        if (!s.pending.empty()) {
            Queued item = s.pending.front();
            s.pending.pop_front();
            changed.notify_all();
            return {item.code, item.data};
        }
        return RpcReply::text(QString::number(pollInterval) + QLatin1Char('^')
                              + (serverTime.isEmpty() ? fileManNow() : serverTime));
    }
    case 'R':
        break;
    default:
        return RpcReply::error(1, QStringLiteral("Unknown request type ") + QLatin1Char(request.type));
    }

    RpcHandler handler;
    RequestGate requestGate;
    {
        std::lock_guard lock(mutex);
        auto it = handlers.find(request.rpcName());
        if (it != handlers.end())
            handler = it->second;
        requestGate = gate;
    }
    std::optional<RpcReply> refused;
    if (requestGate)
        refused = requestGate(RpcContext{request, *q, io.conn->id});
    RpcReply reply = refused ? *refused
                     : handler ? handler(RpcContext{request, *q, io.conn->id})
                               : RpcReply::error(1, QStringLiteral("Remote procedure not found: ") + request.rpcName());
    if (!request.isAsync())
        return reply;

    // An asynchronous call answers with its handle; the result waits for the poller's Query.
    std::lock_guard lock(mutex);
    const int handle = nextAsyncHandle++;
    Queued result;
    result.code = 2;
    if (reply.code == 1) {
        const qsizetype cr = reply.data.indexOf(QLatin1Char('\r'));
        const QString number = cr < 0 ? reply.data : reply.data.left(cr);
        const QString text = cr < 0 ? QString() : reply.data.mid(cr + 1);
        result.data = QString::number(handle) + QLatin1Char('^') + number + QLatin1Char('\r') + text;
    } else {
        result.data = QString::number(handle) + QStringLiteral("^0\r") + reply.data;
    }
    sessions[request.uid()].pending.push_back(result);
    changed.notify_all();
    return RpcReply::text(QString::number(handle));
}

quint16 LoopbackBrokerServer::port() const
{
    std::lock_guard lock(d->mutex);
    return d->port;
}

void LoopbackBrokerServer::setHandler(const QString &rpc, RpcHandler handler)
{
    std::lock_guard lock(d->mutex);
    d->handlers[rpc] = std::move(handler);
}

void LoopbackBrokerServer::removeHandler(const QString &rpc)
{
    std::lock_guard lock(d->mutex);
    d->handlers.erase(rpc);
}

bool LoopbackBrokerServer::hasHandler(const QString &rpc) const
{
    std::lock_guard lock(d->mutex);
    return d->handlers.count(rpc) > 0;
}

RpcHandler LoopbackBrokerServer::handler(const QString &rpc) const
{
    std::lock_guard lock(d->mutex);
    const auto it = d->handlers.find(rpc);
    return it == d->handlers.end() ? RpcHandler() : it->second;
}

void LoopbackBrokerServer::installModule(BrokerHandlerModule &module)
{
    module.install(*this);
}

void LoopbackBrokerServer::setRequestGate(RequestGate gate)
{
    std::lock_guard lock(d->mutex);
    d->gate = std::move(gate);
}

void LoopbackBrokerServer::addRedactedRpc(const QString &rpc)
{
    std::lock_guard lock(d->mutex);
    if (!d->redacted.contains(rpc))
        d->redacted << rpc;
}

void LoopbackBrokerServer::setConnectReply(const ConnectReply &reply)
{
    std::lock_guard lock(d->mutex);
    d->connectReply = reply;
}

void LoopbackBrokerServer::setCallbackHook(CallbackHook hook)
{
    std::lock_guard lock(d->mutex);
    d->callbackHook = std::move(hook);
}

void LoopbackBrokerServer::setCallbackSourceAddress(const QString &address)
{
    std::lock_guard lock(d->mutex);
    d->callbackSource = address;
}

quint16 LoopbackBrokerServer::lastCallbackPort() const
{
    std::lock_guard lock(d->mutex);
    return d->lastCallbackPort;
}

int LoopbackBrokerServer::callBacks() const
{
    std::lock_guard lock(d->mutex);
    return d->callBacks;
}

void LoopbackBrokerServer::setSubscribeReply(const QString &booleanText)
{
    std::lock_guard lock(d->mutex);
    d->subscribeReply = booleanText;
}

void LoopbackBrokerServer::setPollInterval(int seconds)
{
    std::lock_guard lock(d->mutex);
    d->pollInterval = seconds;
}

void LoopbackBrokerServer::setServerTime(const QString &fileManDateTime)
{
    std::lock_guard lock(d->mutex);
    d->serverTime = fileManDateTime;
}

void LoopbackBrokerServer::queueAsyncResult(const QString &uid, int handle, int errorCode, const QString &text)
{
    std::lock_guard lock(d->mutex);
    d->sessions[uid].pending.push_back(
        {2, QString::number(handle) + QLatin1Char('^') + QString::number(errorCode) + QLatin1Char('\r') + text});
}

void LoopbackBrokerServer::queueEvent(const QString &uid, const QString &name, const QString &data)
{
    std::lock_guard lock(d->mutex);
    d->sessions[uid].pending.push_back({3, name + QLatin1Char('\r') + data});
}

int LoopbackBrokerServer::postEvent(const QString &name, const QString &data,
                                    const std::optional<QStringList> &onlyUids)
{
    std::vector<EventSink> sinks;
    int count = 0;
    {
        std::lock_guard lock(d->mutex);
        for (auto &[uid, session] : d->sessions) {
            if (onlyUids && !onlyUids->contains(uid))
                continue;
            const bool wanted = std::any_of(session.subscriptions.begin(), session.subscriptions.end(),
                                            [&](const QString &s) { return covers(s, name); });
            if (!wanted)
                continue;
            if (const auto sink = d->sinks.find(uid); sink != d->sinks.end())
                sinks.push_back(sink->second);
            else
                session.pending.push_back({3, name + QLatin1Char('\r') + data});
            ++count;
        }
    }
    for (const EventSink &sink : sinks)
        sink(name, data);
    return count;
}

int LoopbackBrokerServer::pendingCount(const QString &uid) const
{
    std::lock_guard lock(d->mutex);
    auto it = d->sessions.find(uid);
    return it == d->sessions.end() ? 0 : static_cast<int>(it->second.pending.size());
}

QStringList LoopbackBrokerServer::subscriptions(const QString &uid) const
{
    std::lock_guard lock(d->mutex);
    auto it = d->sessions.find(uid);
    return it == d->sessions.end() ? QStringList() : it->second.subscriptions;
}

bool LoopbackBrokerServer::isSubscribed(const QString &uid, const QString &event) const
{
    const QStringList subs = subscriptions(uid);
    return std::any_of(subs.begin(), subs.end(), [&](const QString &s) { return covers(s, event); });
}

void LoopbackBrokerServer::subscribe(const QString &uid, const QString &event)
{
    std::lock_guard lock(d->mutex);
    QStringList &subs = d->sessions[uid].subscriptions;
    if (!subs.contains(event))
        subs << event;
}

void LoopbackBrokerServer::unsubscribe(const QString &uid, const QString &event)
{
    std::lock_guard lock(d->mutex);
    d->sessions[uid].subscriptions.removeAll(event);
}

QStringList LoopbackBrokerServer::subscribers(const QString &event) const
{
    std::lock_guard lock(d->mutex);
    QStringList uids;
    for (const auto &[uid, session] : d->sessions) {
        if (std::any_of(session.subscriptions.begin(), session.subscriptions.end(),
                        [&](const QString &s) { return covers(s, event); }))
            uids << uid;
    }
    return uids;
}

void LoopbackBrokerServer::setEventSink(const QString &uid, EventSink sink)
{
    std::lock_guard lock(d->mutex);
    if (sink)
        d->sinks[uid] = std::move(sink);
    else
        d->sinks.erase(uid);
}

void LoopbackBrokerServer::setSessionHook(SessionHook hook)
{
    std::lock_guard lock(d->mutex);
    d->sessionHook = std::move(hook);
}

void LoopbackBrokerServer::injectFault(const RequestMatch &match, const Fault &fault, int times)
{
    std::lock_guard lock(d->mutex);
    d->faults.push_back({match, fault, std::max(1, times)});
}

void LoopbackBrokerServer::clearFaults()
{
    std::lock_guard lock(d->mutex);
    d->faults.clear();
}

int LoopbackBrokerServer::heldCount() const
{
    std::lock_guard lock(d->mutex);
    return d->held;
}

void LoopbackBrokerServer::releaseHeld()
{
    {
        std::lock_guard lock(d->mutex);
        ++d->releaseGeneration;
        // No longer held from now on, though the replies are still on their way: a test that
        // lets a limit run out while a reply is held must not run out the wait for this one.
        d->held = 0;
    }
    d->changed.notify_all();
}

void LoopbackBrokerServer::setRefuseConnections(bool refuse)
{
    std::unique_lock lock(d->mutex);
    d->refuse = refuse;
    d->wake();
    // The accepting thread owns the listener; wait until it has applied the change.
    d->changed.wait_for(lock, std::chrono::seconds(5),
                        [&] { return d->listenerRefusing == refuse || d->stopping; });
}

std::vector<LoggedRequest> LoopbackBrokerServer::requests() const
{
    std::lock_guard lock(d->mutex);
    return d->log;
}

int LoopbackBrokerServer::requestCount() const
{
    std::lock_guard lock(d->mutex);
    return static_cast<int>(d->log.size());
}

int LoopbackBrokerServer::requestCount(char type) const
{
    std::lock_guard lock(d->mutex);
    return static_cast<int>(std::count_if(d->log.begin(), d->log.end(),
                                          [&](const LoggedRequest &r) { return r.request.type == type; }));
}

void LoopbackBrokerServer::clearLog()
{
    std::lock_guard lock(d->mutex);
    d->log.clear();
    d->replyWrites = 0;
}

int LoopbackBrokerServer::replyWrites() const
{
    return d->replyWrites;
}

int LoopbackBrokerServer::protocolErrors() const
{
    std::lock_guard lock(d->mutex);
    return d->protocolErrors;
}

QStringList LoopbackBrokerServer::violations() const
{
    std::lock_guard lock(d->mutex);
    return d->violations;
}

void LoopbackBrokerServer::clearViolations()
{
    std::lock_guard lock(d->mutex);
    d->violations.clear();
}

int LoopbackBrokerServer::acceptedConnections() const
{
    std::lock_guard lock(d->mutex);
    return d->accepted;
}

int LoopbackBrokerServer::openConnections() const
{
    std::lock_guard lock(d->mutex);
    return static_cast<int>(std::count_if(d->connections.begin(), d->connections.end(),
                                          [](const auto &c) { return !c->finished; }));
}

std::vector<LoopbackBrokerServer::PoolWorker> LoopbackBrokerServer::poolWorkers() const
{
    std::lock_guard lock(d->mutex);
    std::vector<PoolWorker> out;
    for (const auto &[id, worker] : d->pool)
        out.push_back(worker);
    return out;
}

void LoopbackBrokerServer::closeAllConnections(CloseMode mode)
{
    std::unique_lock lock(d->mutex);
    for (auto &c : d->connections) {
        if (c->fd >= 0) {
            c->killRequested = true;
            c->closeCleanly = mode == CloseMode::Clean;
            // Wakes the connection's thread, which then closes the connection itself.
            ::shutdown(c->fd, SHUT_RD);
        }
    }
    d->changed.wait_for(lock, std::chrono::seconds(5), [&] {
        return std::all_of(d->connections.begin(), d->connections.end(),
                           [](const auto &c) { return c->finished; });
    });
}

void LoopbackBrokerServer::setLimits(const RequestLimits &limits)
{
    std::lock_guard lock(d->mutex);
    d->limits = limits;
}

} // namespace zv::testkit
