#include "common/update/FileUpdate.h"

#include "common/update/UpdateTrust.h"
#include "platform/com/ComponentLibrary.h"
#include "platform/Error.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/RegistrationStore.h"
#include "platform/crypto/Cipher.h"
#include "platform/settings/RegistryStore.h"
#include "platform/text/WireCodec.h"
#include "testkit/FakeClock.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/TestFiles.h"
#include "testkit/WaitFor.h"
#include "tests/platform/ComTestInterfaces.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QScopeGuard>
#include <QTimer>
#include <QtEndian>

#include <atomic>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

using namespace zv;

namespace {

using zv::testkit::writeFile;

// The files this process holds open.
qsizetype openFileCount()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
}

const QString kKey = QStringLiteral("{6C1F4B2A-0D3E-4F5A-9B8C-7D6E5F4A3B2C}");

void setUpdaterKey(const QString &key)
{
    settings::RegistryStore classes(settings::RegistryRoot::ClassesRoot, QStringLiteral("zvUpdater.ServiceID"));
    if (key.isEmpty())
        classes.deleteKey(QString());
    else
        classes.writeString(QStringLiteral("Clsid"), QString(), key);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The updater service's side: one request per connection, answered with a fixed reply. It
// runs on its own thread because the client waits blocking, as the service's callers do.
class FakeUpdater
{
public:
    explicit FakeUpdater(QByteArray reply, int requests = 1) : m_reply(std::move(reply))
    {
        m_thread.reset(QThread::create([this, requests] { serve(requests); }));
        m_thread->start();
        while (!m_ready.load())
            QThread::yieldCurrentThread();
    }
    ~FakeUpdater() { m_thread->wait(15000); }

    // Decrypted request texts and their length fields, once the thread is done.
    QStringList bodies() { m_thread->wait(15000); return m_bodies; }
    QList<quint32> lengths() { m_thread->wait(15000); return m_lengths; }

private:
    void serve(int requests)
    {
        QLocalServer server;
        QLocalServer::removeServer(UpdaterSocketName());
        const bool listening = server.listen(UpdaterSocketName());
        m_ready = true;
        if (!listening)
            return;
        for (int i = 0; i < requests; ++i) {
            if (!server.waitForNewConnection(10000))
                return;
            std::unique_ptr<QLocalSocket> peer(server.nextPendingConnection());
            QByteArray data;
            while (data.size() < 4 || data.size() < 4 + qFromLittleEndian<quint32>(data.constData())) {
                if (!peer->waitForReadyRead(5000))
                    break;
                data += peer->readAll();
            }
            if (data.size() < 4)
                return;
            const quint32 n = qFromLittleEndian<quint32>(data.constData());
            m_lengths << n;
            m_bodies << text::fromWire(crypto::decrypt(data.mid(4, n), kKey));
            peer->write(m_reply);
            peer->waitForBytesWritten(5000);
            peer->disconnectFromServer();
            if (peer->state() != QLocalSocket::UnconnectedState)
                peer->waitForDisconnected(1000);
        }
    }

    QByteArray m_reply;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_ready{false};
    QStringList m_bodies;
    QList<quint32> m_lengths;
};

// A one-request HTTP server on 127.0.0.1 with a fixed status and body.
class TinyHttp
{
public:
    TinyHttp(int status, QByteArray body) : m_status(status), m_body(std::move(body))
    {
        m_thread.reset(QThread::create([this] { serve(); }));
        m_thread->start();
        while (m_port.load() == 0)
            QThread::yieldCurrentThread();
    }
    ~TinyHttp() { m_thread->wait(15000); }

    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port.load()).arg(path);
    }
    QByteArray requestLine() { m_thread->wait(15000); return m_requestLine; }

private:
    void serve()
    {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, 0)) {
            m_port = -1;
            return;
        }
        m_port = server.serverPort();
        if (!server.waitForNewConnection(10000))
            return;
        std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
        QByteArray request;
        while (!request.contains("\r\n\r\n") && peer->waitForReadyRead(5000))
            request += peer->readAll();
        m_requestLine = request.left(request.indexOf("\r\n"));
        const QByteArray reason = m_status == 200 ? "OK" : "Not Found";
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(m_status) + ' ' + reason
            + "\r\nContent-Length: " + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body;
        peer->write(reply);
        peer->waitForBytesWritten(5000);
        peer->disconnectFromHost();
        if (peer->state() != QAbstractSocket::UnconnectedState)
            peer->waitForDisconnected(1000);
    }

    int m_status;
    QByteArray m_body;
    std::unique_ptr<QThread> m_thread;
    std::atomic<int> m_port{0};
    QByteArray m_requestLine;
};

// A one-session FTP server on 127.0.0.1 serving files from a map, in passive mode, as a
// repository of the object registry would; a login other than the one given is refused.
class TinyFtp
{
public:
    TinyFtp(QMap<QString, QByteArray> files, QString user, QString password)
        : m_files(std::move(files))
        , m_user(std::move(user))
        , m_password(std::move(password))
    {
        m_thread.reset(QThread::create([this] { serve(); }));
        m_thread->start();
        while (m_port.load() == 0)
            QThread::yieldCurrentThread();
    }
    ~TinyFtp() { m_thread->wait(15000); }

    QString url(const QString &login, const QString &path) const
    {
        return QStringLiteral("ftp://") + (login.isEmpty() ? QString() : login + u'@') + QStringLiteral("127.0.0.1:")
            + QString::number(m_port.load()) + u'/' + path;
    }
    // The commands the client sent, once the session is over.
    QStringList commands() { m_thread->wait(15000); return m_commands; }

private:
    void serve()
    {
        QTcpServer control;
        QTcpServer data;
        if (!control.listen(QHostAddress::LocalHost, 0) || !data.listen(QHostAddress::LocalHost, 0)) {
            m_port = -1;
            return;
        }
        m_port = control.serverPort();
        if (!control.waitForNewConnection(10000))
            return;
        std::unique_ptr<QTcpSocket> peer(control.nextPendingConnection());
        const auto reply = [&](const QByteArray &line) {
            peer->write(line + "\r\n");
            peer->waitForBytesWritten(5000);
        };
        reply("220 ready");
        QString user;
        QString folder;
        QByteArray pending;
        for (;;) {
            while (!pending.contains("\r\n")) {
                if (!peer->waitForReadyRead(5000))
                    return;
                pending += peer->readAll();
            }
            const qsizetype end = pending.indexOf("\r\n");
            const QString line = QString::fromLatin1(pending.left(end));
            pending.remove(0, end + 2);
            m_commands << line;
            const QString verb = line.section(u' ', 0, 0).toUpper();
            const QString argument = line.section(u' ', 1);
            const QString file = folder.isEmpty() ? argument : folder + u'/' + argument;
            if (verb == QLatin1String("USER")) {
                user = argument;
                reply("331 password please");
            } else if (verb == QLatin1String("PASS")) {
                reply(user == m_user && argument == m_password ? "230 logged in" : "530 login incorrect");
            } else if (verb == QLatin1String("PWD")) {
                reply("257 \"/\"");
            } else if (verb == QLatin1String("CWD")) {
                folder = folder.isEmpty() ? argument : folder + u'/' + argument;
                reply("250 ok");
            } else if (verb == QLatin1String("EPSV")) {
                reply("229 passive (|||" + QByteArray::number(data.serverPort()) + "|)");
            } else if (verb == QLatin1String("TYPE")) {
                reply("200 type set");
            } else if (verb == QLatin1String("SIZE")) {
                reply(m_files.contains(file) ? "213 " + QByteArray::number(m_files.value(file).size()) : "550 no such file");
            } else if (verb == QLatin1String("RETR")) {
                if (!m_files.contains(file)) {
                    reply("550 no such file");
                    continue;
                }
                if (!data.hasPendingConnections() && !data.waitForNewConnection(5000))
                    return;
                std::unique_ptr<QTcpSocket> channel(data.nextPendingConnection());
                reply("150 sending");
                channel->write(m_files.value(file));
                channel->waitForBytesWritten(5000);
                channel->disconnectFromHost();
                if (channel->state() != QAbstractSocket::UnconnectedState)
                    channel->waitForDisconnected(1000);
                reply("226 done");
            } else if (verb == QLatin1String("QUIT")) {
                reply("221 bye");
                return;
            } else {
                reply("502 not here");
            }
        }
    }

    QMap<QString, QByteArray> m_files;
    QString m_user;
    QString m_password;
    std::unique_ptr<QThread> m_thread;
    std::atomic<int> m_port{0};
    QStringList m_commands;
};

class FileUpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        setUpdaterKey(QString());
    }
    void TearDown() override { setUpdaterKey(QString()); }
    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

} // namespace

TEST_F(FileUpdateTest, UpdaterRequestFraming)
{
    setUpdaterKey(kKey);
    FakeUpdater service("OK", 2);
    EXPECT_TRUE(UpdaterCommand(QStringLiteral("/src/a.so"), QStringLiteral("/dst/a.so"), QStringLiteral("rn")));
    EXPECT_TRUE(UpdateServiceAvailable());
    const QStringList bodies = service.bodies();
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_EQ(bodies[0], QStringLiteral("{XAN}^rn^/src/a.so^/dst/a.so"));
    EXPECT_EQ(bodies[1], QStringLiteral("{XAN}^"));
    // RC4 keeps the length, so the length field counts the text's bytes.
    EXPECT_EQ(service.lengths(), (QList<quint32>{28, 6}));
}

TEST_F(FileUpdateTest, UpdaterErrorReplyIsRaisedAndLongRepliesAreCut)
{
    setUpdaterKey(kKey);
    {
        FakeUpdater service("Access denied");
        try {
            UpdaterCommand(QStringLiteral("a"), QStringLiteral("b"), QString());
            FAIL() << "no error raised";
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Access denied"));
        }
    }
    {
        FakeUpdater service(QByteArray(300, 'x'));
        EXPECT_EQ(UpdaterRequest(QString()).size(), 256);
    }
}

TEST_F(FileUpdateTest, NoServiceMeansEmptyReply)
{
    // No key: nothing is sent at all, even though a service listens.
    {
        FakeUpdater service("OK");
        EXPECT_EQ(UpdaterRequest(QString()), QString());
        EXPECT_FALSE(UpdateServiceAvailable());
        setUpdaterKey(kKey);
        EXPECT_TRUE(UpdateServiceAvailable()); // lets the service's thread finish
        EXPECT_EQ(service.bodies().size(), 1);
    }
    // A key but no service listening.
    QLocalServer::removeServer(UpdaterSocketName());
    EXPECT_FALSE(UpdaterCommand(QStringLiteral("a"), QStringLiteral("b"), QString()));
}

TEST_F(FileUpdateTest, ServiceThatAnswersOkDoesTheWork)
{
    setUpdaterKey(kKey);
    writeFile(path("src.txt"), "new");
    FakeUpdater service("OK");
    EXPECT_TRUE(UpdateFile2(path("src.txt"), path("dst.txt"), QString()));
    EXPECT_FALSE(QFile::exists(path("dst.txt"))); // the library itself copied nothing
}

TEST_F(FileUpdateTest, LocalCopyFlags)
{
    struct Case
    {
        const char *flags;
        bool destExists;
        QByteArray expected; // content afterwards; "<missing>" when there is no file
    };
    const Case cases[] = {
        {"", false, "new"},
        {"", true, "new"},
        {"N", true, "old"},          // do not overwrite
        {"n", false, "new"},
        {"p", true, "<missing>"},    // purge copies nothing
        {"d", false, "<missing>"},   // deleted at the end
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        writeFile(path("src.txt"), "new");
        QFile::remove(path("dst.txt"));
        if (c.destExists) {
            writeFile(path("dst.txt"), "old");
            QFile::setPermissions(path("dst.txt"), QFileDevice::ReadOwner); // read-only is cleared
        }
        EXPECT_TRUE(UpdateFile2(path("src.txt"), path("dst.txt"), QString::fromLatin1(c.flags)));
        EXPECT_EQ(readAll(path("dst.txt")), c.expected);
    }
}

TEST_F(FileUpdateTest, LocalCopyErrors)
{
    writeFile(path("same.txt"), "x");
    try {
        UpdateFile2(path("same.txt"), path("same.txt"), QString());
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Source and destination files are the same: ") + path("same.txt"));
    }
    EXPECT_EQ(readAll(path("same.txt")), QByteArray("x"));
    // Purge deletes it even when it names the source.
    EXPECT_TRUE(UpdateFile2(path("same.txt"), path("same.txt"), QStringLiteral("p")));
    EXPECT_FALSE(QFile::exists(path("same.txt")));

    try {
        UpdateFile2(path("missing.txt"), path("dst.txt"), QString());
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("File not found: ") + path("missing.txt") + QStringLiteral("\r\n\r\nNothing was copied to ")
                                   + path("dst.txt") + u'.');
    }
    EXPECT_FALSE(QFile::exists(path("dst.txt")));
}

TEST_F(FileUpdateTest, UpdateFileKeepsTheDestinationInItsFolder)
{
    QDir(dir.path()).mkpath(QStringLiteral("src"));
    QDir(dir.path()).mkpath(QStringLiteral("work"));
    writeFile(path("src/lib.so"), "lib");
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(path("work")));
    // A name with folder parts is its own source; only its name part lands in the folder.
    EXPECT_TRUE(UpdateFile(path("work/../src/lib.so"), QString(), QString()));
    // A bare name is looked for in the source folder; "\" counts as a separator too.
    EXPECT_TRUE(UpdateFile(QStringLiteral("lib.so"), path("src"), QStringLiteral("n")));
    QDir::setCurrent(old);
    EXPECT_EQ(readAll(path("work/lib.so")), QByteArray("lib"));
    EXPECT_THROW(UpdateFile(QStringLiteral(".."), path("src"), QString()), Error);
    EXPECT_THROW(UpdateFile(path("src/"), QString(), QString()), Error);
}

TEST_F(FileUpdateTest, ANameStartingWithAColonIsAFileNotAResource)
{
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    writeFile(dir.path() + QStringLiteral("/:lib.so"), "file");
    EXPECT_EQ(ExpandUpdatePath(QStringLiteral(":lib.so")), QDir::currentPath() + QStringLiteral("/:lib.so"));
    EXPECT_EQ(ExpandUpdatePath(QStringLiteral("sub/../a.so")), QDir::currentPath() + QStringLiteral("/a.so"));
    EXPECT_TRUE(UpdateFile2(QStringLiteral(":lib.so"), path("copy.so"), QString()));
    QDir::setCurrent(old);
    EXPECT_EQ(readAll(path("copy.so")), QByteArray("file"));
}

TEST_F(FileUpdateTest, HttpFetch)
{
    {
        TinyHttp server(200, "payload");
        EXPECT_TRUE(UpdateFile2(server.url(QStringLiteral("files/a.so")), path("a.so"), QString()));
        EXPECT_EQ(server.requestLine(), QByteArray("GET /files/a.so HTTP/1.1"));
        EXPECT_EQ(readAll(path("a.so")), QByteArray("payload"));
    }
    {
        TinyHttp server(404, "nope");
        const QString url = server.url(QStringLiteral("b.so"));
        try {
            UpdateFile2(url, path("b.so"), QString());
            FAIL();
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), QStringLiteral("The file could not be fetched from ") + url
                                       + QStringLiteral(": the server answered 404.\r\n\r\nNothing was copied to ") + path("b.so") + u'.');
        }
        EXPECT_FALSE(QFile::exists(path("b.so"))) << "no empty file is left behind";
    }
}

// The new file comes whole or not at all: whatever the source, a failure keeps the installed
// file as it was, leaves nothing else in its folder and says why.
TEST_F(FileUpdateTest, AFailedUpdateKeepsTheInstalledFileAndSaysWhy)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString refused = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    QDir(dir.path()).mkpath(QStringLiteral("repo"));
    QDir(dir.path()).mkpath(QStringLiteral("work"));
    writeFile(path("repo/lib.so"), "new");

    enum class Source { Local, Http, Ftp };
    struct Case
    {
        const char *name;
        Source kind;
        const char *path;     // the file asked for; empty: a host that refuses the connection
        const char *flags;
        bool updated;         // the new file replaces the old one
        const char *reason;   // what the message says instead, after the source
    };
    const Case cases[] = {
        {"local copy", Source::Local, "lib.so", "", true, ""},
        {"local source missing", Source::Local, "gone.so", "", false, "File not found: "},
        {"local missing, unregister asked", Source::Local, "gone.so", "u", false, "File not found: "},
        {"http fetch", Source::Http, "lib.so", "", true, ""},
        {"http refused by the server", Source::Http, "gone.so", "", false, ": the server answered 404."},
        {"http host unreachable", Source::Http, "", "", false, ": Couldn't connect to server."},
        {"ftp fetch", Source::Ftp, "lib.so", "", true, ""},
        {"ftp file missing", Source::Ftp, "gone.so", "", false, ": Remote file not found."},
        {"ftp host unreachable", Source::Ftp, "", "", false, ": Couldn't connect to server."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString installed = path("work/lib.so");
        writeFile(installed, "old");
        std::unique_ptr<TinyHttp> http;
        std::unique_ptr<TinyFtp> ftp;
        QString source;
        const QString file = QString::fromLatin1(c.path);
        switch (c.kind) {
        case Source::Local:
            source = path("repo/") + file;
            break;
        case Source::Http:
            if (file.isEmpty()) {
                source = QStringLiteral("http://") + refused + QStringLiteral("/lib.so");
            } else {
                http = std::make_unique<TinyHttp>(c.updated ? 200 : 404, c.updated ? QByteArray("new") : QByteArray("not here"));
                source = http->url(QStringLiteral("objects/") + file);
            }
            break;
        case Source::Ftp:
            if (file.isEmpty()) {
                source = QStringLiteral("ftp://") + refused + QStringLiteral("/lib.so");
            } else {
                ftp = std::make_unique<TinyFtp>(QMap<QString, QByteArray>{{QStringLiteral("objects/lib.so"), "new"}},
                                                QStringLiteral("repo"), QStringLiteral("s3cret"));
                source = ftp->url(QStringLiteral("repo:s3cret"), QStringLiteral("objects/") + file);
            }
            break;
        }
        QString message;
        try {
            EXPECT_TRUE(UpdateFile2(source, installed, QString::fromLatin1(c.flags)));
        } catch (const Error &e) {
            message = e.message();
        }
        EXPECT_EQ(readAll(installed), c.updated ? QByteArray("new") : QByteArray("old"));
        EXPECT_EQ(QDir(path("work")).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("lib.so")})
            << "nothing half-fetched is left beside it";
        if (c.updated) {
            EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        } else {
            EXPECT_TRUE(message.contains(QString::fromLatin1(c.reason))) << message.toStdString();
            EXPECT_TRUE(message.endsWith(QStringLiteral("The installed file ") + installed + QStringLiteral(" was kept as it was.")))
                << message.toStdString();
            EXPECT_FALSE(message.contains(QStringLiteral("s3cret")));
        }
        if (ftp && c.updated)
            EXPECT_TRUE(ftp->commands().contains(QStringLiteral("USER repo")));
    }
}

TEST_F(FileUpdateTest, UnreachableLocationsFail)
{
    // A refused connection and an FTP host that is not there are both "File not found".
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    const QString http = QStringLiteral("http://127.0.0.1:%1/x").arg(port);
    const QString ftp = QStringLiteral("ftp://joe:secret@127.0.0.1:%1/dir/x").arg(port);
    EXPECT_THROW(UpdateFile2(http, path("x1"), QString()), Error);
    try {
        UpdateFile2(ftp, path("x2"), QString());
        FAIL();
    } catch (const Error &e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("secret"))); // no password in messages
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("The file could not be fetched from ftp://127.0.0.1:")))
            << e.message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(path("x1")));
    EXPECT_FALSE(QFile::exists(path("x2")));
}

TEST_F(FileUpdateTest, RunImage)
{
    // No shell: the argument reaches the program as it stands, in the given folder.
    EXPECT_TRUE(RunImage(QStringLiteral("/usr/bin/touch \"a;b $(x)\""), 10000, dir.path()));
    EXPECT_TRUE(QFile::exists(path("a;b $(x)")));
    EXPECT_FALSE(RunImage(QStringLiteral("/no/such/program"), 10000));
    EXPECT_FALSE(RunImage(QString(), 0));

    // A program that outlives the wait: false, and it keeps running.
    const qsizetype files = openFileCount();
    testkit::FakeClock clock;
    QTimer::singleShot(50, [&clock] { clock.advance(10000); });
    const QString marker = path("late");
    EXPECT_FALSE(RunImage(QStringLiteral("/bin/sh -c \"sleep 0.3; touch '%1'\"").arg(marker), 10000));
    EXPECT_TRUE(testkit::waitFor([&] { return QFile::exists(marker); }, 5000));
    // Its process object goes once it has ended: the handle kept on the child is closed as the
    // end is reported, and the object's deferred delete runs here, not after the test.
    EXPECT_TRUE(testkit::waitFor([&] { return openFileCount() <= files; }, 5000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(FileUpdateTest, RegistrationAndClassFiles)
{
    EXPECT_FALSE(RegisterObject(path("missing.so"), false));
    writeFile(path("junk.so"), "not a library");
    EXPECT_FALSE(RegisterObject(path("junk.so"), false));

    EXPECT_EQ(GetLocalFileName(QStringLiteral("FILE:/opt/x/y.so"), false), QStringLiteral("/opt/x/y.so"));
    EXPECT_EQ(GetLocalFileName(QStringLiteral("No.Such.Class"), false), QString());
    com::SettingsRegistrationStore().write({QUuid::fromString(QStringLiteral("{11111111-2222-3333-4444-555555555555}")),
                                            QStringLiteral("Some.Class"), QStringLiteral("Some class"), path("lib.so")});
    EXPECT_EQ(GetLocalFileName(QStringLiteral("Some.Class"), false), path("lib.so"));
    // Side by side without a service: the registered path becomes the bare name.
    EXPECT_EQ(GetLocalFileName(QStringLiteral("{11111111-2222-3333-4444-555555555555}"), true), QStringLiteral("lib.so"));
    EXPECT_EQ(GetLocalFileName(QStringLiteral("Some.Class"), false), QStringLiteral("lib.so"));
}

TEST_F(FileUpdateTest, UpdateDecisionByVersion)
{
    // The object registry replaces a file when the source's version is newer.
    writeFile(path("v.so"), "ZVFILEVERSION=2.1.0.7");
    const TVersion installed = GetCOMVersion(QStringLiteral("FILE:") + path("v.so"), false);
    EXPECT_EQ(VersionToStr(installed), QStringLiteral("2.1.0.7"));
    EXPECT_EQ(CompareVersions(StrToVersion(QStringLiteral("2.1.1")), installed), 1);
    EXPECT_EQ(CompareVersions(StrToVersion(QStringLiteral("2.1")), installed, vpMinor), 0);
    EXPECT_EQ(CompareVersions(StrToVersion(QStringLiteral("2.0.9.9")), installed), -1);
}

// Registering or running what an update fetched: only from a trusted source, after one question.
class TrustedUpdateTest : public FileUpdateTest
{
protected:
    void SetUp() override
    {
        FileUpdateTest::SetUp();
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("repo")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("elsewhere")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("work")));
        const QByteArray library = readAll(QStringLiteral(ZV_COM_TEST_LIBRARY));
        ASSERT_NE(library, QByteArray("<missing>"));
        writeFile(path("repo/zvComTest.so"), library);
        writeFile(path("elsewhere/zvComTest.so"), library);
        // Registrations live in the settings folder for the whole run; start without one.
        RegisterCOMObject(path("repo/zvComTest.so"), true);
        ASSERT_EQ(registeredFile(), QString());
        m_previousFolder = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(path("work")));
        SetUpdateSources({path("repo"), {}});
    }
    void TearDown() override
    {
        SetUpdateSources({});
        QDir::setCurrent(m_previousFolder);
        FileUpdateTest::TearDown();
    }

    QString registeredFile() const { return GetLocalFileName(QStringLiteral("zvComTest.Greeter"), false); }

    testkit::ScriptedPrompts prompts;
    QString m_previousFolder;
};

TEST_F(TrustedUpdateTest, RetrieveFromTheDefaultSourceRegistersAfterOneQuestion)
{
    prompts.answer(ui::IDYES, QStringLiteral("registered or run"), QStringLiteral("Register Files"));
    // As the object registry retrieves an object: its file from the default source path, "r".
    EXPECT_TRUE(UpdateFile(QStringLiteral("zvComTest.so"), path("repo"), QStringLiteral("r")));
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.messages().at(0),
              QStringLiteral("These files will be registered or run on this computer:\n\n%1 (flags \"r\", from %2)\n\n"
                             "Do you want to go on?")
                  .arg(path("work/zvComTest.so"), path("repo/zvComTest.so")));
    EXPECT_EQ(registeredFile(), path("work/zvComTest.so"));
}

TEST_F(TrustedUpdateTest, AnUntrustedSourceIsRefusedBeforeAnythingIsTouched)
{
    writeFile(path("work/zvComTest.so"), "installed");
    try {
        UpdateFile(path("elsewhere/zvComTest.so"), QString(), QStringLiteral("r"));
        FAIL() << "no refusal";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().startsWith(path("work/zvComTest.so") + QStringLiteral(" is not registered or run: ")));
        EXPECT_TRUE(e.message().contains(path("elsewhere/zvComTest.so")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("Settings\\TrustedSources in zvBroker.ini"))) << e.message().toStdString();
    }
    EXPECT_TRUE(prompts.messages().isEmpty()) << "nothing is asked for a source that is refused";
    EXPECT_EQ(readAll(path("work/zvComTest.so")), QByteArray("installed"));
    EXPECT_EQ(registeredFile(), QString());

    // A way out of the default source is no part of it, and a plain copy needs no trust.
    EXPECT_THROW(UpdateFile2(path("repo/../elsewhere/zvComTest.so"), path("work/a.so"), QStringLiteral("e")), Error);
    EXPECT_TRUE(UpdateFile2(path("elsewhere/zvComTest.so"), path("work/copy.so"), QString()));

    // Listed in the setting, the same folder is trusted.
    SetUpdateSources({path("repo"), ParseTrustedSources(QStringLiteral(" /srv/none ; ") + path("elsewhere"))});
    prompts.answer(ui::IDYES, path("elsewhere/zvComTest.so"));
    EXPECT_TRUE(UpdateFile(path("elsewhere/zvComTest.so"), QString(), QStringLiteral("r")));
    EXPECT_EQ(registeredFile(), path("work/zvComTest.so"));
}

TEST_F(TrustedUpdateTest, DecliningTheQuestionChangesNothing)
{
    writeFile(path("work/zvComTest.so"), "installed");
    prompts.answer(ui::IDNO, QStringLiteral("registered or run"));
    EXPECT_FALSE(UpdateFile(QStringLiteral("zvComTest.so"), path("repo"), QStringLiteral("ur")));
    EXPECT_EQ(readAll(path("work/zvComTest.so")), QByteArray("installed"));
    EXPECT_EQ(registeredFile(), QString());
}

TEST_F(TrustedUpdateTest, AFailedUpdateKeepsTheInstalledFileRegistered)
{
    // Installed and registered; the update that would unregister it first finds no new file.
    ASSERT_TRUE(QFile::copy(path("repo/zvComTest.so"), path("work/zvComTest.so")));
    ASSERT_TRUE(RegisterCOMObject(path("work/zvComTest.so"), false));
    ASSERT_EQ(registeredFile(), path("work/zvComTest.so"));
    EXPECT_THROW(UpdateFile2(path("repo/missing.so"), path("work/zvComTest.so"), QStringLiteral("u")), Error);
    EXPECT_EQ(registeredFile(), path("work/zvComTest.so"));
    EXPECT_EQ(readAll(path("work/zvComTest.so")), readAll(path("repo/zvComTest.so")));

    // With the new file at hand, "u" unregisters the old one before it is replaced.
    EXPECT_TRUE(UpdateFile2(path("repo/zvComTest.so"), path("work/zvComTest.so"), QStringLiteral("u")));
    EXPECT_EQ(registeredFile(), QString());
}

// The new file came whole but cannot take the installed one's place: a name at the file
// system's limit leaves no room for the name it is put in place under. The installed file,
// unregistered for the replacement, is registered again and the message says what stands.
TEST_F(TrustedUpdateTest, ANewFileThatCannotTakeThePlaceLeavesTheInstalledOneRegistered)
{
    const QString name = QString(255 - 3, u'z') + QStringLiteral(".so");
    const QString installed = path("work/") + name;
    ASSERT_TRUE(QFile::copy(path("repo/zvComTest.so"), installed));
    ASSERT_TRUE(RegisterCOMObject(installed, false));
    ASSERT_EQ(registeredFile(), installed);
    writeFile(path("repo/new.so"), "new");
    QString message;
    try {
        UpdateFile2(path("repo/new.so"), installed, QStringLiteral("u"));
        FAIL() << "the new file took the place";
    } catch (const Error &e) {
        message = e.message();
    }
    EXPECT_TRUE(message.startsWith(QStringLiteral("File cannot be updated: ") + installed)) << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("The installed file ") + installed + QStringLiteral(" was kept as it was.")))
        << message.toStdString();
    EXPECT_EQ(registeredFile(), installed);
    EXPECT_EQ(readAll(installed), readAll(path("repo/zvComTest.so")));
    EXPECT_EQ(QDir(path("work")).entryList(QDir::Files | QDir::Hidden), QStringList{name}) << "nothing is left beside it";
    RegisterCOMObject(installed, true);
}

// An update never writes into the installed file: the new one is written beside it and renamed
// into its place, once it stands. A program that holds the installed file open reads it whole
// and unchanged afterwards, whether the update went through or stopped, and a file that was not
// replaced is still the one that was installed.
TEST_F(TrustedUpdateTest, AnUpdateNeverWritesIntoTheInstalledFile)
{
    writeFile(path("repo/notes.txt"), "new notes");
    writeFile(path("repo/junk.so"), "not a component library");
    const struct
    {
        const char *name;
        const char *source; // in repo/
        const char *installed; // in work/
        const char *flags;
        bool replaced;
    } cases[] = {
        {"a copy", "notes.txt", "notes.txt", "", true},
        {"a copy that unregisters first", "notes.txt", "notes.txt", "u", true},
        {"a component, registered", "zvComTest.so", "zvComTest.so", "r", true},
        {"a component, unregistered and registered", "zvComTest.so", "zvComTest.so", "ur", true},
        {"a file that cannot be registered", "junk.so", "zvComTest.so", "ur", false},
        {"a source that is missing", "gone.txt", "notes.txt", "u", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString installed = path("work/") + QString::fromLatin1(c.installed);
        const QByteArray before = QByteArray("installed: ") + c.name;
        writeFile(installed, before);
        QFile held(installed);
        ASSERT_TRUE(held.open(QIODevice::ReadOnly));
        struct stat heldStat {};
        ASSERT_EQ(fstat(held.handle(), &heldStat), 0);
        if (QString::fromLatin1(c.flags).contains(u'r'))
            prompts.answer(ui::IDYES, QStringLiteral("registered or run"));
        try {
            EXPECT_TRUE(UpdateFile2(path("repo/") + QString::fromLatin1(c.source), installed, QString::fromLatin1(c.flags)));
        } catch (const Error &) {
            EXPECT_FALSE(c.replaced);
        }
        // The file as it was opened holds what it held.
        EXPECT_TRUE(held.seek(0));
        EXPECT_EQ(held.readAll(), before);
        struct stat now {};
        ASSERT_EQ(stat(QFile::encodeName(installed).constData(), &now), 0);
        EXPECT_EQ(now.st_ino != heldStat.st_ino, c.replaced);
        EXPECT_EQ(readAll(installed), c.replaced ? readAll(path("repo/") + QString::fromLatin1(c.source)) : before);
        EXPECT_EQ(QDir(path("work")).entryList(QDir::Files | QDir::Hidden), QStringList{QString::fromLatin1(c.installed)})
            << "nothing is left beside it";
        held.close();
        QFile::remove(installed);
    }
    RegisterCOMObject(path("repo/zvComTest.so"), true);
}

// New before old: a new version of the installed component that needs a library it cannot find
// here is not registered, so it never takes the installed one's place; the installed file and
// its registration stand, "u" or not, and the message names the step. With that library beside
// it (a retrieve fetches the libraries first) the same file registers and takes the place, and
// "u" gives up the installed classes it no longer serves.
TEST_F(TrustedUpdateTest, ANewComponentThatCannotBeRegisteredLeavesTheInstalledOneRegistered)
{
    // Once loaded, the library would be found by its name alone: no test before loads it.
    ASSERT_EQ(dlopen("libzvComTestNeeded.so", RTLD_NOW | RTLD_NOLOAD), nullptr);
    const QString installed = path("work/zvComTest.so");
    ASSERT_TRUE(QFile::copy(path("repo/zvComTest.so"), installed));
    ASSERT_TRUE(RegisterCOMObject(installed, false));
    const QByteArray old = readAll(installed);
    const QString next = path("repo/v2/zvComTest.so");
    writeFile(next, readAll(QStringLiteral(ZV_COM_NEEDS_LIBRARY)));
    const auto fileOf = [](const char *progId) { return GetLocalFileName(QString::fromLatin1(progId), false); };
    for (const char *flags : {"r", "ru"}) {
        SCOPED_TRACE(flags);
        prompts.answer(ui::IDYES, QStringLiteral("registered or run"));
        QString message;
        try {
            UpdateFile2(next, installed, QString::fromLatin1(flags));
            FAIL() << "the new file was registered";
        } catch (const UpdateError &e) {
            EXPECT_EQ(e.step(), UpdateStep::Registering);
            message = e.message();
        }
        EXPECT_TRUE(message.startsWith(QStringLiteral("File cannot be registered: ") + installed + QStringLiteral(" ("))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("libzvComTestNeeded.so"))) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("-new-"))) << "the name beside it is no name the user knows";
        EXPECT_TRUE(message.endsWith(QStringLiteral("The installed file ") + installed
                                     + QStringLiteral(" was kept as it was, with its registration.")))
            << message.toStdString();
        EXPECT_EQ(readAll(installed), old);
        EXPECT_EQ(fileOf("zvComTest.Greeter"), installed);
        EXPECT_EQ(fileOf("zvComTest.Counter"), installed);
        EXPECT_EQ(fileOf("zvComTest.Needs"), QString());
        EXPECT_EQ(QDir(path("work")).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("zvComTest.so")});
    }

    ASSERT_TRUE(QFile::copy(QStringLiteral(ZV_COM_NEEDED_LIBRARY), path("work/libzvComTestNeeded.so")));
    prompts.answer(ui::IDYES, QStringLiteral("registered or run"));
    EXPECT_TRUE(UpdateFile2(next, installed, QStringLiteral("ru")));
    EXPECT_EQ(readAll(installed), readAll(next));
    EXPECT_EQ(fileOf("zvComTest.Greeter"), installed);
    EXPECT_EQ(fileOf("zvComTest.Needs"), installed);
    EXPECT_EQ(fileOf("zvComTest.Counter"), QString()) << "the installed class the new one does not serve is given up";
    EXPECT_EQ(QDir(path("work")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("libzvComTestNeeded.so"), QStringLiteral("zvComTest.so")}));
    // Its objects come from the new file, though the old one was loaded from that name before.
    EXPECT_NO_THROW(com::ClassRegistry::instance().createInstance(QStringLiteral("zvComTest.Needs")));
    RegisterCOMObject(installed, true);
}

// The registration records of this run, except that the write after failNextWrite raises, as
// a registration folder that is full or cannot be written would.
class FailingWriteStore : public com::RegistrationStore
{
public:
    void failNextWrite() { m_fail = true; }
    void write(const com::ClassRecord &record) override
    {
        if (std::exchange(m_fail, false))
            throw Error(QStringLiteral("the registration records cannot be written"));
        m_records.write(record);
    }
    void remove(const QUuid &clsid) override { m_records.remove(clsid); }
    std::optional<com::ClassRecord> find(const QUuid &clsid) const override { return m_records.find(clsid); }
    std::optional<QUuid> clsidFromProgId(const QString &progId) const override { return m_records.clsidFromProgId(progId); }
    QList<QUuid> classIds() const override { return m_records.classIds(); }

private:
    com::SettingsRegistrationStore m_records;
    bool m_fail = false;
};

// The new component took the installed one's place, but its class records could not be
// written: the installed file and its records are put back, and what this process serves from
// that path follows them. Its objects come from the installed library again, whether the
// process had loaded it before the update or not, never from the refused one.
TEST_F(TrustedUpdateTest, ARegistrationThatCannotBeWrittenLeavesThisProcessServingTheInstalledFile)
{
    auto &registry = com::ClassRegistry::instance();
    const auto store = std::make_shared<FailingWriteStore>();
    registry.setStore(store);
    const auto ownStore = qScopeGuard([&registry] { registry.setStore(nullptr); });
    for (const bool loadedBefore : {true, false}) {
        SCOPED_TRACE(loadedBefore ? "loaded before the update" : "not loaded before it");
        // A folder of its own: a library once loaded stays loaded under its path.
        const QString folder = loadedBefore ? QStringLiteral("work/loaded") : QStringLiteral("work/unloaded");
        ASSERT_TRUE(QDir(dir.path()).mkpath(folder));
        const QString installed = path(folder + QStringLiteral("/zvComTest.so"));
        ASSERT_TRUE(QFile::copy(path("repo/zvComTest.so"), installed));
        // Registered by another registry, so this one has not loaded it.
        ASSERT_FALSE(com::ClassRegistry(store).registerServer(installed).isEmpty());
        if (loadedBefore)
            ASSERT_TRUE(registry.create<ITestGreeter>(comtest::greeterProgId()));

        store->failNextWrite();
        prompts.answer(ui::IDYES, QStringLiteral("registered or run"));
        QString message;
        try {
            UpdateFile2(path("repo/zvComTest.so"), installed, QStringLiteral("r"));
            FAIL() << "the new file was registered";
        } catch (const UpdateError &e) {
            EXPECT_EQ(e.step(), UpdateStep::Registering);
            message = e.message();
        }
        EXPECT_TRUE(message.contains(QStringLiteral("the registration records cannot be written"))) << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral("was kept as it was, with its registration."))) << message.toStdString();
        EXPECT_EQ(registeredFile(), installed);

        // One library counts the greeters it made: the next one the registry makes follows the
        // one made straight from the installed file.
        const auto direct = com::ComponentLibrary::load(installed);
        const auto first = com::requireInterface<ITestGreeter>(direct->factory(comtest::greeterClass())->createInstance());
        const auto next = registry.create<ITestGreeter>(comtest::greeterProgId());
        EXPECT_EQ(next->instanceNumber(), first->instanceNumber() + 1);
        EXPECT_EQ(QDir(path(folder)).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("zvComTest.so")});
        com::ClassRegistry(store).unregisterServer(installed);
    }
}

TEST_F(TrustedUpdateTest, OneApprovalCoversARetrieveWithItsRequiredFiles)
{
    writeFile(path("repo/setup.sh"), "#!/bin/sh\ntouch ran\n");
    QFile::setPermissions(path("repo/setup.sh"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    writeFile(path("repo/notes.txt"), "notes");
    const QList<PlannedUpdate> retrieve{PlanUpdateFile(QStringLiteral("zvComTest.so"), path("repo"), QStringLiteral("r")),
                                        PlanUpdateFile(QStringLiteral("setup.sh"), path("repo"), QStringLiteral("e")),
                                        PlanUpdateFile(QStringLiteral("notes.txt"), path("repo"), QString())};
    {
        UpdateApproval approval;
        prompts.answer(ui::IDYES, QStringLiteral("registered or run"));
        ASSERT_TRUE(approval.ask(retrieve));
        ASSERT_EQ(prompts.messages().size(), 1);
        const QString question = prompts.messages().at(0);
        EXPECT_TRUE(question.contains(QStringLiteral("%1 (flags \"r\", from %2)").arg(path("work/zvComTest.so"), path("repo/zvComTest.so"))));
        EXPECT_TRUE(question.contains(QStringLiteral("%1 (flags \"e\", from %2)").arg(path("work/setup.sh"), path("repo/setup.sh"))));
        EXPECT_FALSE(question.contains(QStringLiteral("notes.txt"))) << "a plain copy is not asked about";
        EXPECT_TRUE(UpdateFile(QStringLiteral("zvComTest.so"), path("repo"), QStringLiteral("r")));
        EXPECT_TRUE(UpdateFile(QStringLiteral("setup.sh"), path("repo"), QStringLiteral("e")));
        EXPECT_TRUE(UpdateFile(QStringLiteral("notes.txt"), path("repo"), QString()));
        EXPECT_EQ(prompts.messages().size(), 1) << "the approved updates ask nothing more";
        EXPECT_TRUE(testkit::waitFor([&] { return QFile::exists(path("work/ran")); }, 5000));
    }
    // Once the approval is gone, the next update asks again.
    prompts.answer(ui::IDNO, QStringLiteral("registered or run"));
    EXPECT_FALSE(UpdateFile(QStringLiteral("zvComTest.so"), path("repo"), QStringLiteral("r")));

    // One untrusted update refuses the whole batch before anything is asked.
    UpdateApproval approval;
    prompts.clearShown();
    EXPECT_THROW(approval.ask({retrieve[0], PlanUpdateFile(path("elsewhere/zvComTest.so"), QString(), QStringLiteral("r"))}),
                 Error);
    EXPECT_TRUE(prompts.messages().isEmpty());
}

TEST_F(TrustedUpdateTest, PlainHttpIsTrustedOnlyWhereTheSettingListsIt)
{
    // The default source path itself is a plain http location: not enough. No request is made.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString location = QStringLiteral("http://127.0.0.1:%1/objects").arg(probe.serverPort());
    SetUpdateSources({location, {}});
    try {
        UpdateFile(QStringLiteral("zvComTest.so"), location, QStringLiteral("r"));
        FAIL() << "no refusal";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("plain http")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("Settings\\TrustedSources in zvBroker.ini")));
    }
    EXPECT_FALSE(probe.waitForNewConnection(0));
    EXPECT_FALSE(QFile::exists(path("work/zvComTest.so")));

    // Listed as an http:// location, it is trusted; the file is fetched and run.
    TinyHttp server(200, "#!/bin/sh\ntouch fetched-ran\n");
    const QString trusted = server.url(QStringLiteral("objects"));
    SetUpdateSources({{}, {trusted}});
    prompts.answer(ui::IDYES, trusted + QStringLiteral("/setup.sh"));
    EXPECT_TRUE(UpdateFile2(trusted + QStringLiteral("/setup.sh"), path("work/setup.sh"), QStringLiteral("e")));
    EXPECT_EQ(server.requestLine(), QByteArray("GET /objects/setup.sh HTTP/1.1"));
    EXPECT_TRUE(testkit::waitFor([&] { return QFile::exists(path("work/fetched-ran")); }, 5000));
}
