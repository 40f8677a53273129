// zvDemoServer: the loopback test server with the demo data set, for trying the management
// utility and the demo host without a clinical server. Usage:
//   zvDemoServer [port] [--lose-reply=RPC]... [--lose-every-reply=RPC]... [--never-run=RPC]...
//                [--never-run-every=RPC]... [--refuse=RPC[=TEXT]]... [--refuse-every=RPC[=TEXT]]...
//                [--log-calls]
// (port 9000 by default). --lose-reply runs the named remote procedure once and then closes the
// connection instead of replying, as a network fault after the server did the work;
// --lose-every-reply does so every time. --never-run closes the connection once the request
// arrived and before it is read, so the client cannot tell it from a lost reply although
// nothing was run (--never-run-every: every time). --refuse answers the named remote procedure's first
// call with an error reply instead of running it (--refuse-every: every call). --log-calls prints
// "call NAME" for each remote procedure called. Beside it runs the demo images' WebDAV share
// (lighttpd on loopback, stopped with the server, started again when it stops); its password is
// made for each run and leaves the process only enciphered.

#include "testkit/broker/LoopbackBrokerServer.h"
#include "testkit/demo/DemoDataSet.h"
#include "testkit/demo/ServerCommandLine.h"
#include "testkit/webdav/LoopbackShare.h"

#include <QCoreApplication>
#include <QList>
#include <QRandomGenerator>
#include <QTextStream>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <poll.h>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

// A remote procedure answered with an error reply instead of being run: its first call, or
// every one.
struct Refusal
{
    QString rpc;
    QString text;
    bool every = false;
};

// "RPC" or "RPC=TEXT" (the names hold no "="); an empty TEXT is an error reply without a reason.
Refusal refusalOf(const QString &spec, bool every)
{
    const qsizetype split = spec.indexOf(QLatin1Char('='));
    if (split < 0)
        return {spec, QStringLiteral("Refused by the demo server (--refuse)."), every};
    return {spec.left(split), spec.mid(split + 1), every};
}

// The clinical procedures (TAV...) refuse as the server's clinical routines do, "-1^TEXT",
// which their callers read as the server's refusal; the families that refuse otherwise (imaging's
// "0^", FileMan's error lines, the utility's own replies) get the broker's server error, the M
// error every caller must handle whatever the procedure.
zv::testkit::RpcReply refusalReply(const Refusal &refusal)
{
    if (refusal.rpc.startsWith(QLatin1String("TAV")))
        return zv::testkit::RpcReply::text(QStringLiteral("-1^") + refusal.text);
    return zv::testkit::RpcReply::error(1, refusal.text);
}

} // namespace

int main(int argc, char **argv)
{
    if (const std::optional<int> answered = zv::StartProgram(argc, argv, zv::testkit::DemoServerProgram()))
        return *answered;
    QCoreApplication app(argc, argv);
    quint16 port = 9000;
    // Remote procedures whose reply is lost after they ran, or that are never run: once, or
    // every time (-1).
    QList<std::pair<QString, int>> losses;
    QList<std::pair<QString, int>> neverRun;
    const QStringList arguments = QCoreApplication::arguments();
    QList<Refusal> refusals;
    const auto usage = [] {
        std::fprintf(stderr, "usage: zvDemoServer [port] [--lose-reply=RPC]... [--lose-every-reply=RPC]... "
                             "[--never-run=RPC]... [--never-run-every=RPC]... "
                             "[--refuse=RPC[=TEXT]]... [--refuse-every=RPC[=TEXT]]... [--log-calls]\n"
                             "Try \"zvDemoServer --help\" for what the options do.\n");
        return 2;
    };
    bool portSeen = false;
    bool logCalls = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const QString once = QStringLiteral("--lose-reply=");
        const QString every = QStringLiteral("--lose-every-reply=");
        if (argument.startsWith(once) && argument.size() > once.size()) {
            losses.append({argument.mid(once.size()), 1});
            continue;
        }
        if (argument.startsWith(every) && argument.size() > every.size()) {
            losses.append({argument.mid(every.size()), -1});
            continue;
        }
        const QString neverOnce = QStringLiteral("--never-run=");
        const QString neverEvery = QStringLiteral("--never-run-every=");
        if (argument.startsWith(neverOnce) && argument.size() > neverOnce.size()) {
            neverRun.append({argument.mid(neverOnce.size()), 1});
            continue;
        }
        if (argument.startsWith(neverEvery) && argument.size() > neverEvery.size()) {
            neverRun.append({argument.mid(neverEvery.size()), -1});
            continue;
        }
        const QString refuseOnce = QStringLiteral("--refuse=");
        const QString refuseEvery = QStringLiteral("--refuse-every=");
        if (argument.startsWith(refuseOnce) && argument.size() > refuseOnce.size()) {
            refusals.append(refusalOf(argument.mid(refuseOnce.size()), false));
            continue;
        }
        if (argument.startsWith(refuseEvery) && argument.size() > refuseEvery.size()) {
            refusals.append(refusalOf(argument.mid(refuseEvery.size()), true));
            continue;
        }
        if (argument == QLatin1String("--log-calls")) {
            logCalls = true;
            continue;
        }
        bool ok = false;
        const uint value = argument.toUInt(&ok);
        if (portSeen || !ok || value > 65535)
            return usage();
        port = quint16(value);
        portSeen = true;
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    zv::testkit::DemoDataSet data;
    zv::testkit::LoopbackBrokerServer server(port);
    data.install(server);
    // A name no handler serves would never be matched: the option would do nothing.
    const auto unserved = [&](const QString &option, const QString &rpc) {
        if (server.hasHandler(rpc))
            return false;
        const QString upper = rpc.toUpper();
        std::fprintf(stderr, "zvDemoServer: %s: the demo server does not serve the remote procedure \"%s\"%s; "
                             "--log-calls names the procedures a program calls\n",
                     qPrintable(option), qPrintable(rpc),
                     upper != rpc && server.hasHandler(upper)
                         ? qPrintable(QStringLiteral(" (names are upper case: \"%1\")").arg(upper))
                         : "");
        return true;
    };
    for (const auto &[rpc, times] : losses) {
        if (unserved((times < 0 ? QStringLiteral("--lose-every-reply=") : QStringLiteral("--lose-reply=")) + rpc, rpc))
            return 2;
    }
    for (const auto &[rpc, times] : neverRun) {
        if (unserved((times < 0 ? QStringLiteral("--never-run-every=") : QStringLiteral("--never-run=")) + rpc, rpc))
            return 2;
    }
    for (const Refusal &refusal : refusals) {
        if (unserved((refusal.every ? QStringLiteral("--refuse-every=") : QStringLiteral("--refuse=")) + refusal.rpc, refusal.rpc))
            return 2;
    }
    for (const auto &[rpc, times] : losses) {
        server.injectFault(zv::testkit::RequestMatch('R', rpc),
                           zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead),
                           times < 0 ? std::numeric_limits<int>::max() : times);
        std::printf(times < 0 ? "losing every reply of %s\n" : "losing the first reply of %s\n", qPrintable(rpc));
    }
    for (const auto &[rpc, times] : neverRun) {
        server.injectFault(zv::testkit::RequestMatch('R', rpc),
                           zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseBeforeRead),
                           times < 0 ? std::numeric_limits<int>::max() : times);
        std::printf(times < 0 ? "never running any call of %s\n" : "never running the first call of %s\n", qPrintable(rpc));
    }
    // The refused call never reaches its handler; after a first refusal the handler serves again.
    for (const Refusal &refusal : refusals) {
        const zv::testkit::RpcHandler served = server.handler(refusal.rpc);
        const zv::testkit::RpcReply reply = refusalReply(refusal);
        const bool every = refusal.every;
        auto refused = std::make_shared<std::atomic_bool>(false);
        server.setHandler(refusal.rpc, [served, reply, every, refused](const zv::testkit::RpcContext &call) {
            if (every || !refused->exchange(true))
                return reply;
            return served(call);
        });
        std::printf(every ? "refusing every call of %s: %s\n" : "refusing the first call of %s: %s\n", qPrintable(refusal.rpc),
                    qPrintable(reply.code == 0 ? QStringLiteral("the reply \"%1\"").arg(reply.data)
                                               : QStringLiteral("the server error \"%1\"").arg(refusal.text)));
    }

    QByteArray secret(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(secret.data()), secret.size() / 4);
    zv::testkit::LoopbackShare share(QString::fromLatin1(secret.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
    bool watchShare = share.isRunning();
    if (watchShare) {
        data.imaging().useShare(share);
        std::printf("images on %s\n", qPrintable(share.url(QStringLiteral("/share/images/"))));
    } else {
        std::fprintf(stderr, "zvDemoServer: no image share: %s\n", qPrintable(share.errorString()));
    }
    std::printf("listening on %u\n", unsigned(server.port()));
    std::fflush(stdout);

    // The server works on its own threads; this one waits to be told to stop, watches the
    // share (lighttpd, its child: one that ended is reaped, said once and started again on
    // the same ports, so the image addresses given out stay right) and, with --log-calls,
    // names each remote procedure called, a tenth of a second after it came. The waits are
    // bounded: a signal that comes just before one is heard at its end.
    const int waitMs = logCalls ? 100 : 1000;
    std::size_t logged = 0;
    while (!g_stop) {
        if (!watchShare)
            ::poll(nullptr, 0, waitMs);
        else if (share.waitEnded(waitMs) && !g_stop) {
            std::printf("zvDemoServer: the image share (lighttpd) stopped (%s); starting it again on port %d\n",
                        qPrintable(share.endText()), share.port());
            std::fflush(stdout);
            if (share.restart()) {
                std::printf("images on %s again\n", qPrintable(share.url(QStringLiteral("/share/images/"))));
            } else {
                std::fprintf(stderr, "zvDemoServer: the image share could not be started again: %s; images cannot be "
                                     "shown or filed until the demo server is started again\n",
                             qPrintable(share.errorString()));
                watchShare = false;
            }
            std::fflush(stdout);
        }
        if (!logCalls)
            continue;
        const std::vector<zv::testkit::LoggedRequest> requests = server.requests();
        for (; logged < requests.size(); ++logged) {
            if (requests[logged].request.type == 'R')
                std::printf("call %s\n", qPrintable(requests[logged].request.rpcName()));
        }
        std::fflush(stdout);
    }
    return 0;
}
