/*
 * Serves prepared pages and redirects to a browser under test over real sockets on the loopback
 * address. A connection's bytes gather in a buffer until the header is complete; the target is
 * then logged and either parked, when its path is held, or answered by respond(), which closes the
 * connection. Everything is driven by socket signals, so the thread's event loop must run for an
 * answer to go out.
 */
#include "testkit/web/LoopbackHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace zv::testkit {
namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer()
    : m_server(new QTcpServer(this))
{
    // Port 0 lets the system choose a free port, which port() and url() then report.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

quint16 LoopbackHttpServer::port() const
{
    return m_server->serverPort();
}

QString LoopbackHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port()) + path;
}

void LoopbackHttpServer::setPage(const QString &path, const QByteArray &body, const QByteArray &contentType)
{
    m_pages.insert(path, Response{200, contentType, body, QString()});
}

void LoopbackHttpServer::setRedirect(const QString &path, const QString &location)
{
    m_pages.insert(path, Response{302, QByteArrayLiteral("text/plain"), QByteArrayLiteral("moved"), location});
}

void LoopbackHttpServer::setHeld(const QString &path, bool held)
{
    if (held)
        m_heldPaths.insert(path);
    else
        m_heldPaths.remove(path);
}

void LoopbackHttpServer::releaseHeld()
{
    // The list is emptied first, because answering closes sockets and the disconnected handler
    // edits m_held; the loop walks its own copy.
    const auto held = std::exchange(m_held, {});
    m_heldPaths.clear();
    for (const auto &[socket, target] : held) {
        if (socket->state() == QAbstractSocket::ConnectedState)
            respond(socket, target);
    }
}

void LoopbackHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            // A client that gives up while held must leave no pointer here for releaseHeld() to
            // use.
            m_held.removeIf([socket](const auto &entry) { return entry.first == socket; });
            socket->deleteLater();
        });
    }
}

void LoopbackHttpServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    // The header may come in several reads; nothing happens until its blank line is there.
    if (end < 0)
        return;
    const QByteArray requestLine = buffer.left(buffer.indexOf("\r\n"));
    buffer.clear();
    const QList<QByteArray> parts = requestLine.split(' ');
    // GET /a?x=1 HTTP/1.1 gives the target /a?x=1, logged whole, while pages and holds are looked
    // up by /a alone.
    const QString target = parts.size() >= 2 ? QString::fromLatin1(parts.at(1)) : QString();
    m_requests << target;
    const QString path = QUrl(target).path();
    if (m_heldPaths.contains(path)) {
        m_held.append({socket, target});
        return;
    }
    respond(socket, target);
}

void LoopbackHttpServer::respond(QTcpSocket *socket, const QString &target)
{
    const QString path = QUrl(target).path();
    Response response{404, QByteArrayLiteral("text/plain"), QByteArrayLiteral("not found"), QString()};
    const auto it = m_pages.constFind(path);
    if (it != m_pages.constEnd())
        response = *it;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (!response.location.isEmpty())
        head += "Location: " + response.location.toUtf8() + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head + response.body);
    // The socket closes only after the pending bytes are written, so the body is not cut off.
    socket->disconnectFromHost();
}

} // namespace zv::testkit
