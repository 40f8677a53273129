// zvDemoServer: the loopback test server with the demo data set, for trying the management
// utility and the demo host without a clinical server. Usage: zvDemoServer [port]  (default
// 9000). Beside it runs the demo images' WebDAV share (lighttpd on loopback, stopped with the
// server); its password is made for each run and leaves the process only enciphered.

#include "testkit/demo/DemoDataSet.h"
#include "testkit/webdav/LoopbackShare.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTextStream>

#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    quint16 port = 9000;
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1) {
        bool ok = false;
        const uint value = arguments.at(1).toUInt(&ok);
        if (!ok || value > 65535) {
            std::fprintf(stderr, "usage: zvDemoServer [port]\n");
            return 2;
        }
        port = quint16(value);
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    zv::testkit::DemoDataSet data;
    QByteArray secret(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(secret.data()), secret.size() / 4);
    zv::testkit::LoopbackShare share(QString::fromLatin1(secret.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
    if (share.isRunning())
        data.imaging().useShare(share);
    else
        std::fprintf(stderr, "zvDemoServer: no image share: %s\n", qPrintable(share.errorString()));
    zv::testkit::LoopbackBrokerServer server(port);
    data.install(server);
    if (share.isRunning())
        std::printf("images on %s\n", qPrintable(share.url(QStringLiteral("/share/images/"))));
    std::printf("listening on %u\n", unsigned(server.port()));
    std::fflush(stdout);

    // The server works on its own threads; this one only waits to be told to stop.
    while (!g_stop)
        ::pause();
    return 0;
}
