// The loopback broker server (the demo server and every broker test) under the loads that once
// broke it, each reported by its own counters:
//  - 10,000 connections opened and closed: the server's threads and the process's memory before
//    and after (a thread not joined keeps its stack mapped);
//  - 1,000 quick connect-and-close attempts: the slowest connect, and those that waited for
//    the kernel's SYN retry (a second) because the accept queue was full;
//  - one request of 1 to 16 texts of 1 MiB, up to the 16 MiB a frame may have: the time to its
//    reply, which should grow with its size and no faster;
//  - 300 and 3,000 connections opened at once and closed at once, then a client's Connect: the
//    time to its reply (goal: under 1 s after 3,000), and the server's threads and the process's
//    address space before, at the peak and after.
//
// Measured in one run at load 22 on eight cores, with a thread per connection as before and
// with the pool of workers now: the Connect after 3,000 answered in 4.8-6.3 s, now 68-87 ms
// (after 300: 0.65-0.70 s, now 8-11 ms); threads at the peak of the burst 733-1,801, now 4; the
// 10,000 connections' second round 24 s with 11 threads at the peak and 488 MiB more address
// space at the peak (56 MiB kept), now 0.8 s with 4 threads and none.
// Pinned to two cores (taskset -c 6,7, load 3 to 6): the Connect after 3,000 answered in 27-317 ms
// over three runs (after 300: 6-9 ms), 4 threads before, at the peak and after, and no address
// space gained after 3,000; the process's first burst maps 64-128 MiB of malloc arenas once.

#include "testkit/broker/BrokerRequest.h"
#include "testkit/broker/LoopbackBrokerServer.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace {

using zv::testkit::LoopbackBrokerServer;

// A field of /proc/self/status ("Threads", "VmSize", "VmRSS"; sizes in kB).
long long procStatus(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

int connectTo(quint16 port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// Waits (bounded) until the server has seen every connection end, then until its threads are
// joined, which the process's count of threads and its mappings show.
void settle(LoopbackBrokerServer &server, int accepted, long long threads)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((server.acceptedConnections() < accepted || server.openConnections() > 0 || procStatus("Threads") > threads)
           && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}

void BM_TenThousandConnectionsOpenedAndClosed(benchmark::State &state)
{
    const int connections = int(state.range(0));
    for (auto _ : state) {
        LoopbackBrokerServer server;
        settle(server, 0, 1 << 30);
        const long long threads = procStatus("Threads");
        const long long vm = procStatus("VmSize");
        const long long rss = procStatus("VmRSS");
        long long peakVm = vm;
        long long peakThreads = threads;
        for (int i = 0; i < connections; ++i) {
            const int s = connectTo(server.port());
            if (s >= 0)
                ::close(s);
            if (i % 500 == 0) {
                peakVm = std::max(peakVm, procStatus("VmSize"));
                peakThreads = std::max(peakThreads, procStatus("Threads"));
            }
        }
        settle(server, connections, threads);
        // One more look: the last threads are joined once the accepting thread wakes.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (procStatus("VmSize") > vm + 65536 && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        state.counters["accepted"] = server.acceptedConnections();
        state.counters["threads_before"] = double(threads);
        state.counters["threads_after"] = double(procStatus("Threads"));
        state.counters["threads_peak"] = double(peakThreads);
        state.counters["vm_growth_MiB"] = double(procStatus("VmSize") - vm) / 1024;
        state.counters["vm_peak_growth_MiB"] = double(peakVm - vm) / 1024;
        state.counters["rss_growth_MiB"] = double(procStatus("VmRSS") - rss) / 1024;
    }
}
// Twice: the first round also sets up what the process keeps for good (malloc's arenas of the
// threads, the C library's cache of thread stacks); the second shows what the server keeps.
BENCHMARK(BM_TenThousandConnectionsOpenedAndClosed)->Arg(10000)->Iterations(1)->Repetitions(2)->Unit(benchmark::kMillisecond);

void BM_QuickConnects(benchmark::State &state)
{
    const int attempts = int(state.range(0));
    for (auto _ : state) {
        LoopbackBrokerServer server;
        double slowest = 0;
        int stalled = 0;
        int failed = 0;
        for (int i = 0; i < attempts; ++i) {
            const auto begin = std::chrono::steady_clock::now();
            const int s = connectTo(server.port());
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
            if (s < 0)
                ++failed;
            else
                ::close(s);
            slowest = std::max(slowest, ms);
            stalled += ms >= 900;
        }
        state.counters["slowest_connect_ms"] = slowest;
        state.counters["stalled_connects"] = stalled;
        state.counters["failed_connects"] = failed;
        settle(server, attempts - failed, 1 << 30);
    }
}
BENCHMARK(BM_QuickConnects)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_LargeRequest(benchmark::State &state)
{
    const int texts = int(state.range(0));
    LoopbackBrokerServer server;
    server.setHandler(QStringLiteral("BIG"), [](const zv::testkit::RpcContext &call) {
        qsizetype total = 0;
        for (const auto &p : call.request.params)
            total += p.literal().size();
        return zv::testkit::RpcReply::text(QString::number(total));
    });
    QByteArray payload = QByteArray(1, 'R');
    for (const auto &[name, value] : {std::pair<QByteArray, QByteArray>{"UID", "0"}, {"CTX", ""}, {"VER", "0"}, {"RPC", "BIG"}, {"ASY", "0"}})
        payload += zv::testkit::encodeTriple(name, "", value);
    // Texts of just under 1 MiB each (the parser's limit of a text), up to a 16 MiB frame.
    const QByteArray text((1 << 20) - 64, 'x');
    for (int i = 1; i <= texts; ++i)
        payload += zv::testkit::encodeTriple(QByteArray::number(i), "", text);
    const QByteArray frame = zv::testkit::encodeFrame(1, payload);
    const QByteArray expected = QByteArray::number(qsizetype(texts) * text.size());
    for (auto _ : state) {
        const int s = connectTo(server.port());
        qsizetype sent = 0;
        while (sent < frame.size()) {
            const ssize_t n = ::send(s, frame.constData() + sent, size_t(frame.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += n;
        }
        QByteArray reply;
        char buffer[4096];
        while (!reply.endsWith(char(0xFF))) {
            const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            reply.append(buffer, n);
        }
        ::close(s);
        if (!reply.contains(expected))
            state.SkipWithError("no reply, or a wrong one");
    }
    state.SetBytesProcessed(state.iterations() * frame.size());
    state.SetComplexityN(frame.size());
}
BENCHMARK(BM_LargeRequest)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// The Connect request a client signs on with, framed.
QByteArray connectFrame()
{
    QByteArray payload(1, 'C');
    for (const auto &[name, value] : {std::pair<QByteArray, QByteArray>{"IP", "127.0.0.1"}, {"LP", "0"}, {"UCI", ""},
                                      {"DBG", "0"}, {"VER", "2.0.0.1"}})
        payload += zv::testkit::encodeTriple(name, "", value);
    return zv::testkit::encodeFrame(1, payload);
}

// Reads until the reply's end mark, the peer's close, or the deadline.
bool readReply(int s, std::chrono::steady_clock::time_point until)
{
    char buffer[4096];
    while (std::chrono::steady_clock::now() < until) {
        pollfd p{s, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        if (buffer[n - 1] == char(0xFF))
            return true;
    }
    return false;
}

void BM_SignOnAfterABurst(benchmark::State &state)
{
    const int burst = int(state.range(0));
    const QByteArray frame = connectFrame();
    for (auto _ : state) {
        LoopbackBrokerServer server;
        settle(server, 0, 1 << 30);
        const long long threads = procStatus("Threads");
        const long long vm = procStatus("VmSize");
        std::vector<int> sockets;
        sockets.reserve(size_t(burst));
        for (int i = 0; i < burst; ++i) {
            if (const int s = connectTo(server.port()); s >= 0)
                sockets.push_back(s);
        }
        const long long peakThreads = procStatus("Threads");
        const long long peakVm = procStatus("VmSize");
        for (const int s : sockets)
            ::close(s);
        const auto begin = std::chrono::steady_clock::now();
        const int s = connectTo(server.port());
        bool answered = false;
        if (s >= 0) {
            ::send(s, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL);
            answered = readReply(s, begin + std::chrono::seconds(60));
            ::close(s);
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        if (!answered)
            state.SkipWithError("no reply to the Connect");
        settle(server, int(sockets.size()) + 1, threads);
        state.counters["reply_ms"] = ms;
        state.counters["opened"] = double(sockets.size());
        state.counters["threads_before"] = double(threads);
        state.counters["threads_peak"] = double(std::max(peakThreads, procStatus("Threads")));
        state.counters["threads_after"] = double(procStatus("Threads"));
        state.counters["vm_peak_growth_MiB"] = double(std::max(peakVm, procStatus("VmSize")) - vm) / 1024;
        state.counters["vm_growth_MiB"] = double(procStatus("VmSize") - vm) / 1024;
    }
}
BENCHMARK(BM_SignOnAfterABurst)->Arg(300)->Arg(3000)->Iterations(1)->Repetitions(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
