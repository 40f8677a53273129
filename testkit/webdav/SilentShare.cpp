/*
 * Listens on a free loopback port and records the request lines clients send, leaving them
 * unanswered except for chosen methods. The constructor opens the sockets and then starts one
 * thread, which polls in run() and alone handles the client connections. That thread appends to
 * the request list under a mutex, and requests() copies the list under the same one. The
 * destructor wakes the loop through a pipe, joins the thread and only then closes the remaining
 * descriptors.
 */
#include "testkit/webdav/SilentShare.h"

#include <QByteArray>

#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zv::testkit {

struct SilentShare::Private
{
    int listener = -1;
    int wake[2] = {-1, -1};
    int port = 0;
    std::thread thread;
    mutable std::mutex mutex;
    QStringList requests;
    QStringList answered; // methods answered "201 Created"; set before the thread starts

    // A connection and what it has sent that is not yet read as a request.
    struct Connection
    {
        int fd;
        QByteArray pending;
    };

    void run()
    {
        std::vector<Connection> connections;
        for (;;) {
            // Rebuilt each round: slots 0 and 1 are fixed, so connections[k] is polled in slot k +
            // 2.
            std::vector<pollfd> fds{{wake[0], POLLIN, 0}, {listener, POLLIN, 0}};
            for (const Connection &c : connections)
                fds.push_back({c.fd, POLLIN, 0});
            if (poll(fds.data(), nfds_t(fds.size()), -1) < 0)
                continue;
            if (fds[0].revents)
                break;
            if (fds[1].revents & POLLIN) {
                // A connection accepted here has no slot in fds yet, so it is first read in the
                // next round.
                const int fd = accept(listener, nullptr, nullptr);
                if (fd >= 0)
                    connections.push_back({fd, {}});
            }
            for (size_t i = 2; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                Connection &c = connections[i - 2];
                char buffer[4096];
                const ssize_t n = read(c.fd, buffer, sizeof buffer);
                // 0 means the client closed its end, a negative value that the read failed; either
                // way -1 marks the entry for removal.
                if (n <= 0) {
                    close(c.fd);
                    c.fd = -1;
                    continue;
                }
                c.pending.append(buffer, qsizetype(n));
                // Each header block is one request; a body that follows is read and dropped.
                qsizetype end;
                // A header block split over several reads waits in pending until its blank line
                // arrives, and two blocks in one read give two passes.
                while ((end = c.pending.indexOf("\r\n\r\n")) >= 0) {
                    const QByteArray head = c.pending.left(end);
                    c.pending.remove(0, end + 4);
                    const QByteArray line = head.left(head.indexOf("\r\n"));
                    const QList<QByteArray> words = line.split(' ');
                    // "MKCOL /share/a HTTP/1.1" is recorded as "MKCOL /share/a"; a block whose
                    // first line lacks a capital first letter or a second word is neither recorded
                    // nor answered.
                    if (words.size() >= 2 && !words.at(0).isEmpty() && words.at(0).at(0) >= 'A' && words.at(0).at(0) <= 'Z') {
                        {
                            std::lock_guard lock(mutex);
                            requests << QString::fromLatin1(words.at(0) + ' ' + words.at(1));
                        }
                        if (answered.contains(QString::fromLatin1(words.at(0)))) {
                            static const char created[] = "HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n";
                            (void)!write(c.fd, created, sizeof created - 1);
                        }
                    }
                }
            }
            // Erased only after the loop, since removing an entry earlier would shift the others
            // away from their slots in fds.
            std::erase_if(connections, [](const Connection &c) { return c.fd < 0; });
        }
        for (const Connection &c : connections)
            close(c.fd);
    }
};

SilentShare::SilentShare(const QStringList &Answered)
    : d(std::make_unique<Private>())
{
    d->answered = Answered;
    d->listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (d->listener < 0 || pipe2(d->wake, O_CLOEXEC) != 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port in address is still 0, so the kernel picks a free one, which getsockname reads
    // back. A failure returns with port 0 and no thread, which isRunning() reports as false.
    if (bind(d->listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(d->listener, 16) != 0
        || getsockname(d->listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        return;
    d->port = ntohs(address.sin_port);
    d->thread = std::thread([this] { d->run(); });
}

SilentShare::~SilentShare()
{
    if (d->thread.joinable()) {
        const char stop = 1;
        (void)!write(d->wake[1], &stop, 1);
        // The loop uses these descriptors until it ends, so they may be closed only after the
        // join.
        d->thread.join();
    }
    for (int fd : {d->listener, d->wake[0], d->wake[1]}) {
        if (fd >= 0)
            close(fd);
    }
}

bool SilentShare::isRunning() const
{
    return d->thread.joinable();
}

int SilentShare::port() const
{
    return d->port;
}

QString SilentShare::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(d->port) + path;
}

QStringList SilentShare::requests() const
{
    std::lock_guard lock(d->mutex);
    return d->requests;
}

} // namespace zv::testkit
