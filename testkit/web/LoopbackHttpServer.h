#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

namespace zv::testkit {

// A small HTTP/1.1 server on 127.0.0.1 for tests of the browser: it answers GET requests
// for the pages a test sets, on the main thread's event loop, one request per connection.
//
//   LoopbackHttpServer http;
//   http.setPage("/a", "<html><head><title>A</title></head><body>...</body></html>");
//   view.navigate(http.url("/a"));
//   waitFor([&] { return !view.isBusy(); });
class LoopbackHttpServer : public QObject
{
    Q_OBJECT
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer() override;

    quint16 port() const;
    // "http://127.0.0.1:<port>" + path.
    QString url(const QString &path) const;

    void setPage(const QString &path, const QByteArray &body,
                 const QByteArray &contentType = QByteArrayLiteral("text/html; charset=utf-8"));
    void setRedirect(const QString &path, const QString &location);
    // Requests for the path get no answer until releaseHeld().
    void setHeld(const QString &path, bool held);
    void releaseHeld();

    // Request targets (path and query, as sent), in order.
    const QStringList &requests() const { return m_requests; }

private:
    struct Response
    {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
        QString location;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const QString &target);

    QTcpServer *m_server = nullptr;
    QHash<QString, Response> m_pages;
    QSet<QString> m_heldPaths;
    QList<QPair<QTcpSocket *, QString>> m_held;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QStringList m_requests;
};

} // namespace zv::testkit
