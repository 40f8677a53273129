#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

namespace zvImaging70::testing {

// A share that answers slowly: a small WebDAV stand-in on loopback whose answers to the held
// methods ("PUT") wait until the test releases them. It runs on the thread that made it (the
// main thread), so it answers while the program waits in an event loop (the transfer's), which
// is what it shows. Stores what it was PUT; MKCOL and DELETE answer as a share would.
class HeldShare
{
public:
    explicit HeldShare(const QStringList &Held = {})
        : m_held(Held)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                auto *buffer = new QByteArray;
                QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] { read(socket, *buffer); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    ~HeldShare()
    {
        for (const Pending &pending : std::as_const(m_pending))
            if (pending.socket)
                pending.socket->abort();
    }

    bool isRunning() const { return m_server.isListening(); }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()) + path;
    }
    // "PUT /share/a.jpg", in the order they came in whole.
    QStringList requests() const { return m_requests; }
    // Requests waiting for release().
    int waiting() const { return int(m_pending.size()); }
    // Answers every request held, and those to come.
    void release()
    {
        m_held.clear();
        const QList<Pending> pending = std::move(m_pending);
        m_pending.clear();
        for (const Pending &p : pending)
            if (p.socket)
                answer(p.socket, p.method, p.path, p.body);
    }
    QByteArray file(const QString &path) const { return m_files.value(path); }
    bool exists(const QString &path) const { return m_files.contains(path); }

private:
    struct Pending
    {
        QPointer<QTcpSocket> socket;
        QString method;
        QString path;
        QByteArray body;
    };

    void read(QTcpSocket *socket, QByteArray &buffer)
    {
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        qsizetype length = 0;
        bool expect = false;
        for (const QByteArray &line : lines) {
            const QByteArray lower = line.trimmed().toLower();
            if (lower.startsWith("content-length:"))
                length = lower.mid(15).trimmed().toLongLong();
            if (lower.startsWith("expect:") && lower.contains("100-continue"))
                expect = true;
        }
        if (expect && !socket->property("continued").toBool()) {
            socket->setProperty("continued", true);
            socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        }
        if (buffer.size() < end + 4 + length)
            return;
        const QString method = QString::fromLatin1(first.value(0));
        const QString path = QString::fromLatin1(first.value(1));
        const QByteArray body = buffer.mid(end + 4, length);
        buffer.clear();
        m_requests << method + QLatin1Char(' ') + path;
        if (m_held.contains(method)) {
            m_pending << Pending{socket, method, path, body};
            return;
        }
        answer(socket, method, path, body);
    }

    void answer(QTcpSocket *socket, const QString &method, const QString &path, const QByteArray &body)
    {
        QByteArray status = "404 Not Found";
        if (method == QLatin1String("PUT")) {
            m_files.insert(path, body);
            status = "201 Created";
        } else if (method == QLatin1String("MKCOL")) {
            status = "201 Created";
        } else if (method == QLatin1String("DELETE")) {
            status = m_files.remove(path) ? "204 No Content" : "404 Not Found";
        } else if ((method == QLatin1String("HEAD") || method == QLatin1String("GET")) && m_files.contains(path)) {
            status = "200 OK";
        }
        socket->write("HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QStringList m_held;
    QStringList m_requests;
    QList<Pending> m_pending;
    QHash<QString, QByteArray> m_files;
};

} // namespace zvImaging70::testing
