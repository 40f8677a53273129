#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace zv::testkit {

class ChildProcess;

// A real image share on loopback: lighttpd with WebDAV, run on a configuration written to a
// temporary folder, on free ports. Its folders:
//   /share/     WebDAV, digest authentication (user(), password())
//   /basic/     WebDAV, basic authentication
//   /open/      WebDAV without authentication
//   /readonly/  WebDAV that refuses every change
//   /slow/      files sent at about kbytesPerSecond
//   /moved/...  redirected to the same path under /share/ on 127.0.0.2, which challenges too
//   /status/500 answers 500
// Plain http on 127.0.0.1 and 127.0.0.2 (port()); https with a certificate from the test CA
// (tlsPort(), caFile()) and with a self-signed one (selfSignedPort()). Access logs name the
// Authorization header of every request. Ready once constructed; isRunning() says whether
// lighttpd could be started (errorString() says why not). lighttpd ends with the process that
// started it, however that ends; make the share on a thread that lives as long as it does
// (the main thread), since the kernel ties the child's end to the thread that started it.
// lighttpd and openssl start by fork and exec, so the share runs under ThreadSanitizer too.
class LoopbackShare
{
public:
    static constexpr int kbytesPerSecond = 4;

    LoopbackShare();
    // A share whose digest user has this password in place of password().
    explicit LoopbackShare(const QString &sharePassword);
    ~LoopbackShare();
    LoopbackShare(const LoopbackShare &) = delete;
    LoopbackShare &operator=(const LoopbackShare &) = delete;

    bool isRunning() const;
    qint64 processId() const; // lighttpd's, 0 when it does not run
    const QString &errorString() const { return m_error; }
    // Waits up to ms (a signal ends the wait sooner) for lighttpd to end: true once it has
    // ended and was reaped. endText() then says how ("exit status 1", "signal 9").
    bool waitEnded(int ms);
    QString endText() const;
    // Starts lighttpd again after it ended, on the same ports, folders and password, so
    // addresses given out before stay right; false (errorString() says why) when it cannot.
    bool restart();

    int port() const { return m_port; }
    int tlsPort() const { return m_tlsPort; }
    int selfSignedPort() const { return m_selfSignedPort; }
    // "http://127.0.0.1:<port>" followed by path.
    QString url(const QString &path, const QString &host = QStringLiteral("127.0.0.1")) const;
    QString tlsUrl(const QString &path) const;
    QString selfSignedUrl(const QString &path) const;
    QString caFile() const;
    static QString user() { return QStringLiteral("imaging"); }
    static QString password() { return QStringLiteral("s3cret-share"); }
    const QString &sharePassword() const { return m_password; }

    // The files below the document root ("/share/a/b.jpg" and the like).
    void putFile(const QString &path, const QByteArray &data);
    QByteArray file(const QString &path) const;
    bool exists(const QString &path) const;
    // Access log lines of 127.0.0.1 and of 127.0.0.2. A line is written just after its answer
    // is sent: wait for the lines you expect.
    QStringList accessLog() const;
    QStringList redirectedAccessLog() const;

private:
    bool start();
    bool launch();
    bool run();
    bool writeCertificates();
    bool waitUntilStarted();

    QTemporaryDir m_dir;
    QString m_lighttpd;
    QString m_password = password();
    std::unique_ptr<ChildProcess> m_process;
    int m_port = 0;
    int m_tlsPort = 0;
    int m_selfSignedPort = 0;
    QString m_error;
};

} // namespace zv::testkit
