/*
 * Runs a real lighttpd as a child process serving a temporary folder over plain HTTP and two TLS
 * ports, for tests of WebDAV clients. start() finds the program, has the certificates made, fills
 * the folder and the password file, then calls launch() up to five times; launch() picks ports and
 * writes the configuration, and run() starts the process and waits for its word that it is up.
 * restart() goes straight to run(), so ports and files stay the same. Tests then address it by the
 * URL methods, reach the files directly on disk and read the access logs.
 */
#include "testkit/webdav/LoopbackShare.h"

#include "testkit/ChildProcess.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>

#include <array>

namespace zv::testkit {

namespace {

// Ports no socket holds, held all at once while they are chosen: a port let go is the kernel's
// to give again, so probes one after another could name one port twice, and lighttpd then took
// the plain port for one of the TLS ones (every plain request on it ended with no reply).
std::array<int, 3> freePorts()
{
    std::array<QTcpServer, 3> probes;
    std::array<int, 3> ports{};
    for (size_t i = 0; i < probes.size(); ++i) {
        if (!probes[i].listen(QHostAddress::LocalHost, 0))
            return {};
        ports[i] = probes[i].serverPort();
    }
    return ports;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

bool run(const QString &program, const QStringList &arguments, QString *error)
{
    ChildProcess child;
    // When errorString() is empty, the end text stands in for it; the child's output follows in
    // both cases. The error text is written only on failure.
    if (child.start(program, arguments) && child.waitEnded(30000) && child.succeeded())
        return true;
    *error = program + QStringLiteral(" failed: ")
             + (child.errorString().isEmpty() ? child.endText() + QLatin1Char('\n') : child.errorString())
             + QString::fromLocal8Bit(child.standardOutput() + child.standardError());
    return false;
}

// The certificates are made once per process: a test CA with a server certificate for
// 127.0.0.1, and a self-signed one.
struct Certificates
{
    QTemporaryDir dir;
    bool made = false;
    QString error;

    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    bool make()
    {
        // After a failure made stays false, so the next share tries all the steps again.
        if (made)
            return true;
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty()) {
            error = QStringLiteral("openssl is not installed (scripts/setup.sh installs it)");
            return false;
        }
        // -nodes leaves the key without a passphrase, since lighttpd has to load it unattended.
        const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        // Modern TLS clients check an IP address in a URL against this extension, not against the
        // common name.
        const QString san = QStringLiteral("subjectAltName=IP:127.0.0.1");
        // Four steps, each run only when the one before it succeeded: the CA, a signing request
        // for the server, its certificate signed by the CA, and the self-signed certificate. The
        // third needs the files of the first two, and -copy_extensions carries the address from
        // the request into the certificate, which openssl would otherwise leave out.
        made = run(openssl, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                                + QStringList{QStringLiteral("-keyout"), path("ca.key"), QStringLiteral("-out"), path("ca.pem"),
                                              QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                                              QStringLiteral("/CN=zv test CA")},
                       &error)
               && run(openssl, QStringList{QStringLiteral("req"), QStringLiteral("-new")} + ec
                                   + QStringList{QStringLiteral("-keyout"), path("server.key"), QStringLiteral("-out"),
                                                 path("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                                                 QStringLiteral("-addext"), san},
                      &error)
               && run(openssl,
                      {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), path("server.csr"),
                       QStringLiteral("-CA"), path("ca.pem"), QStringLiteral("-CAkey"), path("ca.key"),
                       QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
                       QStringLiteral("-copy_extensions"), QStringLiteral("copy"), QStringLiteral("-out"), path("server.pem")},
                      &error)
               && run(openssl, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                                   + QStringList{QStringLiteral("-keyout"), path("self.key"), QStringLiteral("-out"),
                                                 path("self.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                                                 QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                                                 QStringLiteral("-addext"), san},
                      &error);
        return made;
    }
};

Certificates &certificates()
{
    static Certificates c;
    return c;
}

} // namespace

LoopbackShare::LoopbackShare()
{
    start();
}

LoopbackShare::LoopbackShare(const QString &sharePassword)
    : m_password(sharePassword)
{
    // The password must be set by now, because start() hashes it into the users file.
    start();
}

LoopbackShare::~LoopbackShare() = default; // the process stops with its owner

bool LoopbackShare::isRunning() const
{
    return m_process && m_process->isRunning();
}

qint64 LoopbackShare::processId() const
{
    return isRunning() ? m_process->pid() : 0;
}

bool LoopbackShare::start()
{
    m_lighttpd = QStandardPaths::findExecutable(QStringLiteral("lighttpd"));
    // An ordinary user's PATH often lacks the sbin folders, where lighttpd is usually installed.
    if (m_lighttpd.isEmpty())
        m_lighttpd = QStandardPaths::findExecutable(QStringLiteral("lighttpd"),
                                                    {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
    if (m_lighttpd.isEmpty()) {
        m_error = QStringLiteral("lighttpd is not installed (scripts/setup.sh installs it)");
        return false;
    }
    Certificates &certs = certificates();
    if (!certs.make()) {
        m_error = certs.error;
        return false;
    }
    const QString root = m_dir.filePath(QStringLiteral("root"));
    for (const char *folder : {"share", "basic", "open", "readonly", "slow", "status"})
        QDir().mkpath(root + QLatin1Char('/') + QString::fromLatin1(folder));
    // A shell script, not a page: launch() has /bin/sh run what lies under /status/, and this one
    // prints a CGI Status header, a blank line and a body, which the client sees as a 500 reply.
    writeFile(root + QStringLiteral("/status/500"), "printf 'Status: 500 Internal Server Error\\r\\n\\r\\nfailed'\n");
    // user:realm:MD5(user:realm:password); lighttpd checks basic passwords against it too.
    const QByteArray digest = QCryptographicHash::hash((user() + QStringLiteral(":zv:") + m_password).toUtf8(),
                                                       QCryptographicHash::Md5)
                                  .toHex();
    writeFile(m_dir.filePath(QStringLiteral("users")), user().toUtf8() + ":zv:" + digest + "\n");
    // A free port may be taken by another process before lighttpd binds it: then lighttpd ends,
    // and the share starts again on other ports.
    for (int attempt = 1;; ++attempt) {
        if (launch())
            return true;
        // The failed process goes before the next try, which picks three new ports; after the
        // fifth the last error stays in m_error.
        m_process.reset();
        if (attempt == 5)
            return false;
    }
}

bool LoopbackShare::launch()
{
    const std::array<int, 3> ports = freePorts();
    m_port = ports[0];
    m_tlsPort = ports[1];
    m_selfSignedPort = ports[2];
    const QString root = m_dir.filePath(QStringLiteral("root"));
    Certificates &certs = certificates();
    const QString p = QString::number(m_port);
    QString conf;
    const auto line = [&conf](const QString &text) { conf += text + QLatin1Char('\n'); };
    line(QStringLiteral("server.modules = (\"mod_access\", \"mod_auth\", \"mod_authn_file\", \"mod_webdav\", "
                        "\"mod_redirect\", \"mod_cgi\", \"mod_openssl\", \"mod_accesslog\")"));
    line(QStringLiteral("server.document-root = \"%1\"").arg(root));
    line(QStringLiteral("server.bind = \"127.0.0.1\""));
    line(QStringLiteral("server.port = %1").arg(p));
    line(QStringLiteral("server.errorlog = \"%1\"").arg(m_dir.filePath(QStringLiteral("error.log"))));
    // Through a pipe: lighttpd writes piped logs at once, files only every few seconds.
    const auto logTo = [this](const char *name) {
        // The single quotes keep a path with spaces whole for the shell, and >> keeps the lines
        // from before a restart().
        return QStringLiteral("\"|/bin/cat >> '%1'\"").arg(m_dir.filePath(QString::fromLatin1(name)));
    };
    line(QStringLiteral("accesslog.filename = ") + logTo("access.log"));
    // Client, request line, final status and the Authorization header as sent, so a test can see
    // which credentials went with a request.
    line(QStringLiteral("accesslog.format = \"%h \\\"%r\\\" %>s \\\"%{Authorization}i\\\"\""));
    line(QStringLiteral("auth.backend = \"htdigest\""));
    line(QStringLiteral("auth.backend.htdigest.userfile = \"%1\"").arg(m_dir.filePath(QStringLiteral("users"))));
    // The realm must be the zv hashed into the users file, or no password would match. The folders
    // not named here need no login.
    line(QStringLiteral("auth.require = ( \"/share/\" => ( \"method\" => \"digest\", \"realm\" => \"zv\", "
                        "\"require\" => \"valid-user\" ), \"/basic/\" => ( \"method\" => \"basic\", \"realm\" => \"zv\", "
                        "\"require\" => \"valid-user\" ) )"));
    line(QStringLiteral("$HTTP[\"url\"] =~ \"^/(share|basic|open|readonly)/\" { webdav.activate = \"enable\" }"));
    line(QStringLiteral("$HTTP[\"url\"] =~ \"^/readonly/\" { webdav.is-readonly = \"enable\" }"));
    line(QStringLiteral("$HTTP[\"url\"] =~ \"^/slow/\" { connection.kbytes-per-second = %1 }").arg(kbytesPerSecond));
    // The empty suffix matches any file name, so a script stored by putFile() under /status/ is
    // run too.
    line(QStringLiteral("$HTTP[\"url\"] =~ \"^/status/\" { cgi.assign = ( \"\" => \"/bin/sh\" ) }"));
    // /moved/a.txt leads to /share/a.txt on the same port but another loopback address, which a
    // client takes for a different host.
    line(QStringLiteral("url.redirect = ( \"^/moved/(.*)$\" => \"http://127.0.0.2:%1/share/$1\" )").arg(p));
    // That address needs a socket of its own; the separate log keeps its requests apart from the
    // rest.
    line(QStringLiteral("$SERVER[\"socket\"] == \"127.0.0.2:%1\" { accesslog.filename = %2 }").arg(p, logTo("access2.log")));
    line(QStringLiteral("$SERVER[\"socket\"] == \"127.0.0.1:%1\" { ssl.engine = \"enable\" ssl.pemfile = \"%2\" "
                        "ssl.privkey = \"%3\" }")
             .arg(QString::number(m_tlsPort), certs.path("server.pem"), certs.path("server.key")));
    line(QStringLiteral("$SERVER[\"socket\"] == \"127.0.0.1:%1\" { ssl.engine = \"enable\" ssl.pemfile = \"%2\" "
                        "ssl.privkey = \"%3\" }")
             .arg(QString::number(m_selfSignedPort), certs.path("self.pem"), certs.path("self.key")));
    writeFile(m_dir.filePath(QStringLiteral("lighttpd.conf")), conf.toUtf8());
    return run();
}

bool LoopbackShare::run()
{
    const QString confFile = m_dir.filePath(QStringLiteral("lighttpd.conf"));
    // waitUntilStarted() looks for a line in this log, and one left from an earlier run would pass
    // for the new start.
    QFile::remove(m_dir.filePath(QStringLiteral("error.log")));

    // The share ends with the process that started it, however that ends (a test binary that
    // crashes or is killed too).
    m_process = std::make_unique<ChildProcess>();
    // -D keeps lighttpd in the foreground; otherwise it would detach and the child watched here
    // would end at once.
    if (!m_process->start(m_lighttpd, {QStringLiteral("-D"), QStringLiteral("-f"), confFile})) {
        m_error = QStringLiteral("lighttpd did not start: ") + m_process->errorString();
        return false;
    }
    // Only lighttpd's own word that it runs tells that the ports are its own: a port taken
    // meanwhile may answer for another process, and lighttpd, unable to bind it, ends (late on
    // a loaded machine).
    if (!waitUntilStarted()) {
        QFile log(m_dir.filePath(QStringLiteral("error.log")));
        m_error = QStringLiteral("lighttpd did not start: ")
                  + QString::fromLocal8Bit(m_process->standardOutput() + m_process->standardError())
                  + (log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString());
        return false;
    }
    m_error.clear();
    return true;
}

bool LoopbackShare::waitEnded(int ms)
{
    return m_process && m_process->waitEnded(ms);
}

QString LoopbackShare::endText() const
{
    return m_process ? m_process->endText() : QString();
}

bool LoopbackShare::restart()
{
    if (isRunning())
        return true;
    // Without an earlier launch there is no configuration file to start from.
    if (m_lighttpd.isEmpty() || m_port == 0)
        return false;
    m_process.reset();
    if (run())
        return true;
    // Whatever half-started is not left running on ports it may not own.
    m_process.reset();
    return false;
}

bool LoopbackShare::waitUntilStarted()
{
    // lighttpd opens its error log once every socket is bound, then says "server started".
    QFile log(m_dir.filePath(QStringLiteral("error.log")));
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        // This wait is also the pause between looks at the log, about 10 ms, and notices at once a
        // lighttpd that has ended.
        if (m_process->waitEnded(10))
            return false;
        // The log may not exist yet, so opening is tried each round; it is then read from the
        // beginning, as the line may arrive in parts.
        if ((log.isOpen() || log.open(QIODevice::ReadOnly)) && log.seek(0) && log.readAll().contains("server started"))
            return true;
    }
    return false;
}

QString LoopbackShare::url(const QString &path, const QString &host) const
{
    // The path goes in last: a %20 in it would pass for a place marker if another arg() came
    // after.
    return QStringLiteral("http://%1:%2%3").arg(host).arg(m_port).arg(path);
}

QString LoopbackShare::tlsUrl(const QString &path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_tlsPort).arg(path);
}

QString LoopbackShare::selfSignedUrl(const QString &path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_selfSignedPort).arg(path);
}

QString LoopbackShare::caFile() const
{
    // A client that trusts this CA accepts tlsUrl() but still refuses selfSignedUrl(), whose
    // certificate it did not sign.
    return certificates().path("ca.pem");
}

void LoopbackShare::putFile(const QString &path, const QByteArray &data)
{
    // The path is appended as it is, so it must begin with a slash: /share/a.txt lands in the
    // share, share/a.txt beside the root.
    writeFile(m_dir.filePath(QStringLiteral("root")) + path, data);
}

QByteArray LoopbackShare::file(const QString &path) const
{
    QFile f(m_dir.filePath(QStringLiteral("root")) + path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool LoopbackShare::exists(const QString &path) const
{
    return QFileInfo::exists(m_dir.filePath(QStringLiteral("root")) + path);
}

namespace {

QStringList lines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Skipping empty parts drops the piece after the final newline, so the size is the number of
    // logged requests.
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

QStringList LoopbackShare::accessLog() const
{
    // Another process writes this file, so a line may turn up a little after the client has its
    // reply.
    return lines(m_dir.filePath(QStringLiteral("access.log")));
}

QStringList LoopbackShare::redirectedAccessLog() const
{
    return lines(m_dir.filePath(QStringLiteral("access2.log")));
}

} // namespace zv::testkit
