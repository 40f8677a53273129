// The broker next to its physical limit, measured in the same run on loopback:
//  - a small call's round trip against a raw socket ping-pong of the same bytes;
//  - a 100 MB reply against a raw 100 MB transfer, with the peak memory it took.
// Both sides talk to the same minimal server loop, so the difference is the client's.
//
// The small call's goal is a median round trip within 1.1 times the raw one. Run as
//   taskset -c 2,3 brokerBench --benchmark_filter='RawPingPong|SmallCall'
//       --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
// and read the medians of p50_us. Measured on 17 Dec 2026 on a shared 8-core virtual machine
// (a system call costs about 1.1 us there) at a load of 15 to 28, pinned to two cores and to
// four: before, 1.14 to 1.23 times on two cores and 1.04 to 1.26 on four (CPU time 1.27 to
// 1.40 and 1.10 to 1.52 times). The client made four system calls a call to the raw side's two
// (a poll before its check for a connection the server closed while idle, a poll before
// reading the reply) and allocated a 32 KB read buffer for every call. Now the check is one
// peek, the read waits for the reply by itself and the buffer is kept: 0.97 to 1.10 times on
// two cores (median 1.07) and 0.88 to 1.11 on four (median 1.07); CPU time 1.11 to 1.17 and
// 0.85 to 1.13 times; by callgrind 25.7k instructions a call in the client against the raw
// side's 26.2k (most of both build the request). What is left is that peek, 1.3 to 1.4 us
// here: a C client that peeks before each send measures 1.08 to 1.11 times its own plain
// ping-pong on this machine, and the broker without it measured 1.02 times.

#include "broker/BrokerCodec.h"
#include "broker/TzvRPCBroker.h"
#include "broker/zvRPCBNet.h"
#include "platform/text/WireCodec.h"
#include "testkit/broker/BrokerRequest.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr qsizetype kBigReply = 100 * 1024 * 1024;

const QByteArray &bigText()
{
    static const QByteArray text = [] {
        QByteArray line(98, 'x');
        line += "\r\n";
        QByteArray all;
        all.reserve(kBigReply);
        while (all.size() + line.size() <= kBigReply)
            all += line;
        all += QByteArray(kBigReply - all.size(), 'y');
        return all;
    }();
    return text;
}

// A one-connection-at-a-time broker server: parses each request and answers at once.
class BenchServer
{
public:
    BenchServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
        ::listen(m_listener, 4);
        m_thread = std::thread([this] { run(); });
    }
    ~BenchServer()
    {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }
    quint16 port() const { return m_port; }

private:
    void run()
    {
        while (!m_stop) {
            const int s = ::accept(m_listener, nullptr, nullptr);
            if (s < 0)
                return;
            const int one = 1;
            ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            serve(s);
            ::close(s);
        }
    }

    static bool sendAll(int s, const QByteArray &b)
    {
        qsizetype done = 0;
        while (done < b.size()) {
            const ssize_t n = ::send(s, b.constData() + done, size_t(b.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }

    void serve(int s)
    {
        QByteArray in;
        char buf[65536];
        for (;;) {
            const ssize_t n = ::recv(s, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            in.append(buf, n);
            for (;;) {
                const auto parsed = zv::testkit::parseRequest(in);
                if (parsed.status != zv::testkit::ParseOutcome::Status::Complete)
                    break;
                in.remove(0, parsed.consumed);
                const auto &r = parsed.request;
                QByteArray data;
                if (r.type == 'C')
                    data = "1^0^1.1^0";
                else if (r.type == 'Q')
                    data = "3^3240101";
                else if (r.type == 'R' && r.rpcName() == QLatin1String("BIG"))
                    data = bigText();
                else if (r.type == 'R')
                    data = "0123456789ABCDEF";
                QByteArray reply;
                reply.reserve(data.size() + 3);
                reply.append(char(r.sequence));
                reply.append(char(0));
                reply.append(data);
                reply.append(char(0xFF));
                if (!sendAll(s, reply))
                    return;
                if (r.type == 'D')
                    return;
            }
        }
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

BenchServer &server()
{
    static BenchServer s;
    return s;
}

int rawConnect()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(server().port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    const int one = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return s;
}

// Reads one reply the plain way: into a buffer that already has room, until the 0xFF.
qsizetype rawReadReply(int s, QByteArray &into)
{
    qsizetype got = 0;
    for (;;) {
        if (into.size() - got < 65536)
            into.resize(into.size() * 2 + 65536);
        const ssize_t n = ::recv(s, into.data() + got, size_t(into.size() - got), 0);
        if (n <= 0)
            return -1;
        got += n;
        if (got >= 3 && into.at(got - 1) == char(0xFF))
            return got;
    }
}

QByteArray smallRequestFrame(quint8 seq)
{
    QByteArray payload = zv::EncodeRequest(zv::rtRPC, {"UID", "CTX", "VER", "RPC", "ASY"},
                                           {"1", "XAN MANAGER", "0", "SMALL", "0"});
    zv::AppendParamTriple(payload, 1, {}, QStringLiteral("hello"));
    return zv::EncodeFrame(seq, payload);
}

struct Latencies
{
    std::vector<double> us;
    void report(benchmark::State &state)
    {
        if (us.empty())
            return;
        std::sort(us.begin(), us.end());
        state.counters["p50_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[us.size() * 99 / 100];
        state.counters["max_us"] = us.back();
    }
};

void BM_RawPingPong(benchmark::State &state)
{
    const int s = rawConnect();
    QByteArray reply(65536, Qt::Uninitialized);
    quint8 seq = 0;
    Latencies lat;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const QByteArray frame = smallRequestFrame(++seq);
        ::send(s, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL);
        benchmark::DoNotOptimize(rawReadReply(s, reply));
        lat.us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    lat.report(state);
    ::close(s);
}
BENCHMARK(BM_RawPingPong)->Iterations(20000)->UseRealTime();

void BM_BrokerSmallCall(benchmark::State &state)
{
    zv::TzvRPCBroker broker;
    broker.SetServer(QStringLiteral("127.0.0.1"));
    broker.SetPort(server().port());
    broker.SetSignonHandler([](zv::TzvRPCBroker &b, bool) {
        b.SetSessionInfo(QStringLiteral("1"));
        return true;
    });
    broker.ConnectBroker();
    broker.RPCContext = QStringLiteral("XAN MANAGER");
    Latencies lat;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        broker.SetParams(QStringLiteral("SMALL"), {QStringLiteral("hello")});
        benchmark::DoNotOptimize(broker.StrCall());
        lat.us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    lat.report(state);
    broker.DisconnectBroker();
}
BENCHMARK(BM_BrokerSmallCall)->Iterations(20000)->UseRealTime();

qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Resets the peak so the next reading covers only what follows.
qint64 resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
    return statusKb("VmRSS:");
}

void reportPeak(benchmark::State &state, qint64 baseKb)
{
    const double peak = double(statusKb("VmHWM:") - baseKb) * 1024.0;
    state.counters["peak_x_reply"] = peak / double(kBigReply);
}

void BM_RawBigTransfer(benchmark::State &state)
{
    bigText();
    const int s = rawConnect();
    const QByteArray frame = zv::EncodeFrame(1, [] {
        QByteArray p = zv::EncodeRequest(zv::rtRPC, {"UID", "CTX", "VER", "RPC", "ASY"}, {"1", "", "0", "BIG", "0"});
        return p;
    }());
    qint64 base = 0;
    for (auto _ : state) {
        state.PauseTiming();
        base = resetPeak();
        state.ResumeTiming();
        QByteArray reply(kBigReply + 64 * 1024, Qt::Uninitialized); // the raw side knows the size
        ::send(s, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL);
        benchmark::DoNotOptimize(rawReadReply(s, reply));
        state.PauseTiming();
        reportPeak(state, base);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBigReply);
    ::close(s);
}
BENCHMARK(BM_RawBigTransfer)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void bigCall(benchmark::State &state, bool asText)
{
    bigText();
    zv::TzvRPCBroker broker;
    broker.SetServer(QStringLiteral("127.0.0.1"));
    broker.SetPort(server().port());
    broker.SetRPCTimeLimit(60);
    broker.SetSignonHandler([](zv::TzvRPCBroker &b, bool) {
        b.SetSessionInfo(QStringLiteral("1"));
        return true;
    });
    broker.ConnectBroker();
    const QByteArray payload = zv::EncodeRequest(zv::rtRPC, {"UID", "CTX", "VER", "RPC", "ASY"}, {"1", "", "0", "BIG", "0"});
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 base = resetPeak();
        state.ResumeTiming();
        if (asText) {
            broker.SetParams(QStringLiteral("BIG"), {});
            const QString text = broker.StrCall();
            benchmark::DoNotOptimize(text.size());
            state.PauseTiming();
            reportPeak(state, base);
            state.ResumeTiming();
        } else {
            const zv::BrokerReply reply = broker.Transact(payload, 60);
            benchmark::DoNotOptimize(reply.data.size());
            state.PauseTiming();
            reportPeak(state, base);
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBigReply);
    broker.DisconnectBroker();
}

void BM_BrokerBigReply(benchmark::State &state) { bigCall(state, false); }
BENCHMARK(BM_BrokerBigReply)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same reply as text (UTF-16 doubles it): what a caller of StrCall holds.
void BM_BrokerBigReplyAsText(benchmark::State &state) { bigCall(state, true); }
BENCHMARK(BM_BrokerBigReplyAsText)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
