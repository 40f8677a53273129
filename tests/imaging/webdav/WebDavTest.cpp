/*
 * Runs the WebDAV client, its upload, delete and probe functions and its pool of download threads
 * against real shares on loopback. Most tests put a file on the share, make a request, then
 * compare the share's access log with the requests expected, which shows what was sent as well as
 * what came back. The log can lag behind the answer, so tests wait for its lines before reading
 * them. Certificate file, write stall and pool size are settings shared between tests and have to
 * be put back. Pool downloads report on the main thread, so a test has to wait for them before its
 * local variables go.
 */
#include "imaging/webdav/TWebDavClient.h"
#include "imaging/webdav/TWebDavThread.h"

#include "platform/settings/RegistryStore.h"
#include "testkit/WaitFor.h"
#include "testkit/webdav/LoopbackShare.h"
#include "testkit/webdav/SilentShare.h"
#include "tests/imaging/ImagingHost.h"

#include <QImage>
#include <QThread>
#include <QTcpServer>
#include <QUrl>

#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace zvImaging70;
using zv::testkit::ImagingAnswers;
using zv::testkit::LoopbackShare;

namespace {

// Where the client's settings lie. Tests write CertificateFile and WriteStallSeconds here, and the
// client picks them up from there.
const QString kSettings = QStringLiteral("Software\\Halvorn\\zvImaging");

// Gives each test a running share, the certificate file to check it by, and two locations for
// downloads: 1 with the share's login and 2 without one.
class WebDav : public ImagingHost
{
protected:
    void SetUp() override
    {
        ImagingHost::SetUp();
        // Stops the setup here if the share did not start, as the certificate file and the
        // addresses below come from it.
        ASSERT_TRUE(share.isRunning()) << qPrintable(share.errorString());
        setCertificateFile(share.caFile());
        // User and password are pieces 5 and 6 of a location line. Pool downloads find their login
        // through the location in their record, so location 1 can answer a challenge and location
        // 2 has nothing to answer with.
        imaging.shares = {QStringLiteral("1^share^^^") + LoopbackShare::user() + QLatin1Char('^') + LoopbackShare::password(),
                          QStringLiteral("2^open^^^^")};
    }
    void TearDown() override
    {
        setCertificateFile(QString());
        // Several tests set the pool to one thread; this restores the configured number.
        TWebDavThread::SetPoolSize(TWebDavClient::DownloadThreads());
        // No download may still be running when the fixture goes, since the share it reads from
        // goes as well. The limit is wide because an aborted or slow transfer may need time to
        // end.
        EXPECT_TRUE(zv::testkit::waitFor([] { return TWebDavThread::RunningDownloads() == 0; }, 20000));
        ImagingHost::TearDown();
    }

    static void setCertificateFile(const QString &file)
    {
        zv::settings::RegistryStore(zv::settings::RegistryRoot::CurrentUser, kSettings)
            .writeString(QString(), QStringLiteral("CertificateFile"), file);
    }

    // Requests and the Authorization each carried, as the access log has them.
    static QStringList requests(const QStringList &log)
    {
        // Splitting at the quotes gives the request line as part 1, the status as part 2 and the
        // Authorization as part 3. So "GET /a.jpg HTTP/1.1" with 200 and a Digest header becomes
        // "GET /a.jpg 200 Digest"; a request without login ends in "-". Only the scheme is kept,
        // as the rest of the header differs from run to run.
        QStringList out;
        for (const QString &line : log)
            out << line.section(QLatin1Char('"'), 1, 1).section(QLatin1Char(' '), 0, 1) + QLatin1Char(' ')
                       + line.section(QLatin1Char('"'), 2, 2).trimmed() + QLatin1Char(' ')
                       + line.section(QLatin1Char('"'), 3, 3).section(QLatin1Char(' '), 0, 0);
        return out;
    }

    bool logged(int lines)
    {
        // Waits for at least this many lines, not exactly. A test that must rule out further
        // requests compares the list or its size afterwards.
        return zv::testkit::waitFor([&] { return share.accessLog().size() >= lines; });
    }

    LoopbackShare share;
};

// A share on loopback that offers both logins, Digest and Basic, and refuses every answer, as
// a share does whose password the user has wrong. It notes the login scheme each request
// carried ("-" for none).
class BothLoginsShare
{
public:
    // Port 0 lets the system choose a free port, which getsockname then reads back. If a step
    // fails the thread is never started; isRunning() reports just that, and the destructor closes
    // whatever was opened.
    BothLoginsShare()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_listener < 0 || ::pipe2(m_wake, O_CLOEXEC) != 0
            || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(m_listener, 8) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    // One byte in the pipe ends the thread wherever it waits. Nobody reads the byte, so both polls
    // in run() would find it. The join comes before the closing, because the thread still uses
    // these descriptors until then.
    ~BothLoginsShare()
    {
        if (m_thread.joinable()) {
            const char stop = 1;
            (void)!::write(m_wake[1], &stop, 1);
            m_thread.join();
        }
        // Descriptors start at -1, so those never opened are skipped.
        for (int fd : {m_listener, m_wake[0], m_wake[1]}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    bool isRunning() const { return m_thread.joinable(); }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + path; }
    QStringList schemes() const
    {
        // The server thread appends while a test may read, so the list is copied under the lock.
        std::lock_guard lock(m_mutex);
        return m_schemes;
    }

private:
    void run()
    {
        // Both logins are offered in one answer, Digest first. The length of 0 tells the client
        // that no body follows, so it can send its next request on the same connection.
        static const QByteArray refusal = "HTTP/1.1 401 Unauthorized\r\n"
                                          "WWW-Authenticate: Digest realm=\"zv\", nonce=\"5c0d3f\", qop=\"auth\", algorithm=MD5\r\n"
                                          "WWW-Authenticate: Basic realm=\"zv\"\r\n"
                                          "Content-Length: 0\r\n\r\n";
        for (;;) {
            // The pipe is tested before the listener, so a stop wins over a connection that
            // arrives at the same time. The wait has no time limit; the pipe is what ends it.
            pollfd ends[2] = {{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
            if (::poll(ends, 2, -1) < 0 || ends[0].revents)
                return;
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            // One connection at a time, each request answered, until the client closes it.
            QByteArray pending;
            for (;;) {
                pollfd in[2] = {{m_wake[0], POLLIN, 0}, {fd, POLLIN, 0}};
                char buffer[4096];
                // Ending inside the inner loop skips the close further down, so the connection is
                // closed here.
                if (::poll(in, 2, -1) < 0 || in[0].revents) {
                    ::close(fd);
                    return;
                }
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                // 0 means the client closed the connection, below 0 that reading failed. Either
                // way the outer loop goes on with the next client.
                if (n <= 0)
                    break;
                pending.append(buffer, qsizetype(n));
                qsizetype end;
                // A read may bring part of a request or more than one, so bytes are gathered until
                // a blank line ends a head. Requests are taken to have no body; the bytes of one
                // would be read as the start of the next head.
                while ((end = pending.indexOf("\r\n\r\n")) >= 0) {
                    QString scheme = QStringLiteral("-");
                    for (const QByteArray &line : pending.left(end).split('\n')) {
                        // The header's name is matched in any case. With its colon it is 14
                        // characters long, so mid(14) leaves the value, and its first word is the
                        // scheme: "Authorization: Digest username=..." gives "Digest". trimmed()
                        // also removes the carriage return left by splitting at the line feed.
                        if (line.toLower().startsWith("authorization:"))
                            scheme = QString::fromLatin1(line.mid(14).trimmed().split(' ').value(0));
                    }
                    // Drops the head with its four closing characters; what remains belongs to the
                    // next request.
                    pending.remove(0, end + 4);
                    {
                        // Noted before the refusal is sent, so a client that has its answer finds
                        // the request already in schemes(), and no wait is needed there. The lock
                        // is let go before sending.
                        std::lock_guard lock(m_mutex);
                        m_schemes << scheme;
                    }
                    (void)!::send(fd, refusal.constData(), size_t(refusal.size()), MSG_NOSIGNAL);
                }
            }
            ::close(fd);
        }
    }

    int m_listener = -1;
    // Element 0 is the end run() polls, element 1 the one the destructor writes to.
    int m_wake[2] = {-1, -1};
    int m_port = 0;
    std::thread m_thread;
    // Mutable so that the const schemes() can lock it.
    mutable std::mutex m_mutex;
    QStringList m_schemes;
};

// Builds the image record a download starts from. The location fills both 26 and 27, so the full
// picture and the abstract are fetched with the same login; the default 1 has one.
QString record(const QString &full, const QString &abstract, const QString &location = QStringLiteral("1"))
{
    return ImagingAnswers::record({{2, QStringLiteral("77")}, {3, full}, {4, abstract}, {26, location}, {27, location}});
}


} // namespace

TEST_F(WebDav, DownloadsAnswerTheChallengeAndTakeBackslashes)
{
    share.putFile(QStringLiteral("/share/2024/a.jpg"), "jpeg bytes");
    QString address = share.url(QStringLiteral("/share/2024/a.jpg"));
    // Turns round the slashes after "http:" as well, so the client has to mend the whole address
    // and not only the path.
    address.replace(QLatin1Char('/'), QLatin1Char('\\'));
    TWebDavClient c(address, LoopbackShare::user(), LoopbackShare::password());
    EXPECT_EQ(c.Address(), share.url(QStringLiteral("/share/2024/a.jpg")));
    ASSERT_TRUE(c.GetResource()) << qPrintable(c.ResponseText());
    EXPECT_EQ(c.Buffer(), QByteArray("jpeg bytes"));
    EXPECT_EQ(c.StatusCode(), 200);
    ASSERT_TRUE(logged(2));
    const QStringList log = requests(share.accessLog());
    // Exactly two requests: one without a login, which brings the challenge, and its repeat with
    // the answer.
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log.at(0), QStringLiteral("GET /share/2024/a.jpg 401 -")); // nothing sent before the challenge
    EXPECT_EQ(log.at(1), QStringLiteral("GET /share/2024/a.jpg 200 Digest"));
}

TEST_F(WebDav, FailedAnswersAreNoImage)
{
    share.putFile(QStringLiteral("/basic/b.jpg"), "basic bytes");
    // A redirect that names no place: its page is no picture.
    share.putFile(QStringLiteral("/status/302"), "printf 'Status: 302 Found\\r\\n\\r\\n<html>moved</html>'\n");
    // The same missing file gives 404 with the right password and 401 with the wrong one, as the
    // login is checked before the file is looked for. The last row succeeds, so the failures are
    // not due to the client refusing everything.
    const struct
    {
        const char *name;
        QString url;
        QString password;
        bool ok;
        long status;
    } rows[] = {
        {"missing", share.url(QStringLiteral("/share/none.jpg")), LoopbackShare::password(), false, 404},
        {"server error", share.url(QStringLiteral("/status/500")), QString(), false, 500},
        {"redirect without a location", share.url(QStringLiteral("/status/302")), QString(), false, 302},
        {"wrong password", share.url(QStringLiteral("/share/none.jpg")), QStringLiteral("not-the-password"), false, 401},
        {"basic", share.tlsUrl(QStringLiteral("/basic/b.jpg")), LoopbackShare::password(), true, 200},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TWebDavClient c(row.url, LoopbackShare::user(), row.password);
        EXPECT_EQ(c.GetResource(), row.ok);
        EXPECT_EQ(c.StatusCode(), row.status) << qPrintable(c.ResponseText());
        if (!row.ok) {
            // An error page has a body too; it must not be left where a caller would take it for
            // picture data.
            EXPECT_TRUE(c.Buffer().isEmpty());
        }
    }
    // The last row's file is the last one asked for, so once its line is there the log can be
    // searched for the wrong password.
    ASSERT_TRUE(zv::testkit::waitFor([&] { return share.accessLog().join(QLatin1Char('\n')).contains(QLatin1String("/basic/b.jpg")); }));
    for (const QString &line : share.accessLog())
        EXPECT_FALSE(line.contains(QStringLiteral("not-the-password")));
}

// Addresses as the server gives them: an escape already written stays as it is, whatever the
// case of its hex digits, and "\" separators become "/", also where the path holds what must
// be written out.
TEST_F(WebDav, AddressesKeepTheirEscapesAndTakeBackslashes)
{
    // The share holds the plain names: %20 stands for the blank and %2B for the plus. An escape
    // written out again, as %2520, would ask for a file that is not there.
    share.putFile(QStringLiteral("/open/a b+c.jpg"), "escaped");
    // A bare "#" would start a fragment and cut the request down to /open/2024/x, so it has to go
    // out as %23.
    share.putFile(QStringLiteral("/open/2024/x#1.jpg"), "hash");
    const QString port = QString::number(share.port());
    const struct
    {
        const char *name;
        QString given;
        QString address;
        QByteArray file;
    } rows[] = {
        {"upper-case hex", share.url(QStringLiteral("/open/a%20b%2Bc.jpg")), share.url(QStringLiteral("/open/a%20b%2Bc.jpg")),
         "escaped"},
        {"lower-case hex", share.url(QStringLiteral("/open/a%20b%2bc.jpg")), share.url(QStringLiteral("/open/a%20b%2bc.jpg")),
         "escaped"},
        {"backslashes in the path", QStringLiteral("http://127.0.0.1:") + port + QStringLiteral("/open\\2024\\x#1.jpg"),
         share.url(QStringLiteral("/open/2024/x%231.jpg")), "hash"},
        {"backslashes only", QStringLiteral("http:\\\\127.0.0.1:") + port + QStringLiteral("\\open\\2024\\x#1.jpg"),
         share.url(QStringLiteral("/open/2024/x%231.jpg")), "hash"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TWebDavClient c(row.given, QString(), QString());
        // Compares the written form as well as the result: %2b stays in lower case, although %2B
        // would fetch the same file.
        EXPECT_EQ(c.Address(), row.address);
        EXPECT_TRUE(c.GetResource()) << qPrintable(c.ResponseText());
        EXPECT_EQ(c.Buffer(), row.file);
    }
}

// The password goes by Digest login, or by Basic login inside TLS; a share that asks for it in
// plain text over http is refused it and the user told why, for downloads and uploads alike.
TEST_F(WebDav, ThePasswordGoesOnlyWhereItCannotBeRead)
{
    // Each file holds its own path as its content, so the check further down can compare what
    // arrived with the path of the row's address.
    for (const char *path : {"/share/http.jpg", "/share/tls.jpg", "/basic/tls.jpg", "/basic/http.jpg"})
        share.putFile(QString::fromLatin1(path), path);
    const QString refused = QStringLiteral("The image share 127.0.0.1 asks for the password in plain text (Basic login over "
                                           "http), so it was not sent. The share needs an https address, or Digest login.");
    // Offered Digest beside Basic, the client answers by Digest: a refusal then is the share's
    // word on the password, never a Basic login held back.
    BothLoginsShare both;
    ASSERT_TRUE(both.isRunning());
    const struct
    {
        const char *name;
        QString url;
        bool ok;
        long status;
        bool refusedBasic;
    } rows[] = {
        {"digest over http", share.url(QStringLiteral("/share/http.jpg")), true, 200, false},
        {"digest over https", share.tlsUrl(QStringLiteral("/share/tls.jpg")), true, 200, false},
        {"basic over https", share.tlsUrl(QStringLiteral("/basic/tls.jpg")), true, 200, false},
        {"basic over http", share.url(QStringLiteral("/basic/http.jpg")), false, 401, true},
        {"basic and digest over http, the password refused", both.url(QStringLiteral("/both/http.jpg")), false, 401, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TWebDavClient c(row.url, LoopbackShare::user(), LoopbackShare::password());
        EXPECT_EQ(c.GetResource(), row.ok) << qPrintable(c.ResponseText());
        EXPECT_EQ(c.StatusCode(), row.status);
        // Two rows end in 401, and this flag separates them: in one the client held the password
        // back, in the other the share turned down a Digest answer.
        EXPECT_EQ(c.RefusedBasicLogin(), row.refusedBasic);
        if (row.ok)
            EXPECT_EQ(c.Buffer(), QUrl(row.url).path().toLatin1());
        else if (row.refusedBasic)
            EXPECT_EQ(c.ResponseText(), refused);
        else
            EXPECT_FALSE(c.ResponseText().contains(QStringLiteral("plain text"))) << qPrintable(c.ResponseText());
    }
    // Two requests and no third: once its Digest answer is refused, the client neither repeats it
    // nor falls back to Basic.
    EXPECT_EQ(both.schemes(), QStringList({"-", "Digest"}));
    QString error;
    // The folder /basic/up does not exist, so the upload has to begin by making it. The refusal
    // meets that MKCOL, and no PUT follows. The error wraps the reason twice, first with the
    // image's name and then with the address.
    const QString upload = share.url(QStringLiteral("/basic/up/x.jpg"));
    EXPECT_FALSE(UploadResource(QStringLiteral("Chest X-ray"), upload, "data", error));
    EXPECT_EQ(error, QStringLiteral("Unable to upload Chest X-ray to server: \r\n\r\nUnable to upload image file: \r\n\r\n") + upload
                         + QStringLiteral("\r\n\r\n") + refused);
    EXPECT_FALSE(share.exists(QStringLiteral("/basic/up")));

    // The rows in their order, then the upload. The row for the share with both logins is missing
    // because that share is another server with a list of its own.
    const QStringList expected{"GET /share/http.jpg 401 -", "GET /share/http.jpg 200 Digest", "GET /share/tls.jpg 401 -",
                               "GET /share/tls.jpg 200 Digest",  "GET /basic/tls.jpg 401 -",  "GET /basic/tls.jpg 200 Basic",
                               "GET /basic/http.jpg 401 -",      "MKCOL /basic/up 401 -"};
    // Over TLS the share offers HTTP/2 too, and logs the client's preface ("PRI *").
    const auto seen = [&] {
        QStringList lines = requests(share.accessLog());
        lines.removeIf([](const QString &line) { return line.startsWith(QLatin1String("PRI ")); });
        return lines;
    };
    // Waits for enough lines and then compares the whole list, so a further request that has been
    // logged by then fails the test.
    ASSERT_TRUE(zv::testkit::waitFor([&] { return seen().size() >= expected.size(); }));
    EXPECT_EQ(seen(), expected);
}

TEST_F(WebDav, UploadsMakeTheMissingFoldersFirst)
{
    // None of the three folders exists, so the client has to find out how far up it must begin.
    TWebDavClient c(share.url(QStringLiteral("/share/a/b/c/img.jpg")), LoopbackShare::user(), LoopbackShare::password());
    ASSERT_TRUE(c.PutResource("new image")) << qPrintable(c.ResponseText());
    EXPECT_EQ(share.file(QStringLiteral("/share/a/b/c/img.jpg")), QByteArray("new image"));
    ASSERT_TRUE(zv::testkit::waitFor([&] { return share.accessLog().join(QLatin1Char('\n')).contains(QLatin1String("PUT /share/a/b/c/img.jpg HTTP/1.1\" 201")); }));
    QStringList made;
    for (const QString &r : requests(share.accessLog())) {
        // Leaves out the requests sent without a login, which are the challenges, so that only the
        // answered steps remain. The scheme is cut off the end of each line.
        if (!r.endsWith(QLatin1String(" -")))
            made << r.section(QLatin1Char(' '), 0, 2);
    }
    // The deepest folder is tried first. 409 says its parent is missing, so the client goes up: c
    // fails, b fails, a is made with 201. Then it comes down again through b and c and sends the
    // file last.
    EXPECT_EQ(made, QStringList({"MKCOL /share/a/b/c 409", "MKCOL /share/a/b 409", "MKCOL /share/a 201", "MKCOL /share/a/b 201",
                                 "MKCOL /share/a/b/c 201", "PUT /share/a/b/c/img.jpg 201"}));
    // Folders that are there already (405) do not stop the next upload.
    TWebDavClient again(share.url(QStringLiteral("/share/a/b/c/img.jpg")), LoopbackShare::user(), LoopbackShare::password());
    EXPECT_TRUE(again.PutResource("newer image"));
    EXPECT_EQ(share.file(QStringLiteral("/share/a/b/c/img.jpg")), QByteArray("newer image"));

    TWebDavClient readOnly(share.url(QStringLiteral("/readonly/img.jpg")), QString(), QString());
    EXPECT_FALSE(readOnly.PutResource("refused"));
    EXPECT_FALSE(share.exists(QStringLiteral("/readonly/img.jpg")));
}

TEST_F(WebDav, AnUploadTheShareRefusesIsNoUploadWhereItsFoldersAreThere)
{
    // The folders exist, so the folder steps pass; only the PUT is refused (405 onto a folder).
    share.putFile(QStringLiteral("/share/taken/img.jpg/keep"), "a folder's file");
    TWebDavClient c(share.url(QStringLiteral("/share/taken/img.jpg")), LoopbackShare::user(), LoopbackShare::password());
    EXPECT_FALSE(c.PutResource("new image"));
    // The status is that of the PUT, not of the folder steps before it.
    EXPECT_EQ(c.StatusCode(), 405);
    EXPECT_EQ(share.file(QStringLiteral("/share/taken/img.jpg/keep")), QByteArray("a folder's file"));
    // The logged PUT shows that the upload got past the folders and failed at the file itself.
    ASSERT_TRUE(zv::testkit::waitFor([&] { return share.accessLog().join(QLatin1Char('\n')).contains(QLatin1String("PUT /share/taken/img.jpg")); }));
}

TEST_F(WebDav, ARedirectToAnotherHostCarriesNoCredentials)
{
    share.putFile(QStringLiteral("/share/r.jpg"), "redirected");
    // /moved leads to the same file on another host, which keeps an access log of its own and asks
    // for a login.
    TWebDavClient c(share.url(QStringLiteral("/moved/r.jpg")), LoopbackShare::user(), LoopbackShare::password());
    EXPECT_FALSE(c.GetResource());
    // The 401 comes from the second host: it asked for a login, and the client did not give the
    // one meant for the first.
    EXPECT_EQ(c.StatusCode(), 401);
    ASSERT_TRUE(zv::testkit::waitFor([&] { return !share.redirectedAccessLog().isEmpty(); }));
    const QStringList there = requests(share.redirectedAccessLog());
    for (const QString &r : there)
        EXPECT_TRUE(r.endsWith(QLatin1String(" -"))) << qPrintable(r);
}

TEST_F(WebDav, CertificatesAreChecked)
{
    share.putFile(QStringLiteral("/open/t.jpg"), "over tls");
    // Passes because SetUp named the certificate file of the authority behind this address.
    TWebDavClient trusted(share.tlsUrl(QStringLiteral("/open/t.jpg")), QString(), QString());
    EXPECT_TRUE(trusted.GetResource()) << qPrintable(trusted.ResponseText());
    TWebDavClient selfSigned(share.selfSignedUrl(QStringLiteral("/open/t.jpg")), QString(), QString());
    EXPECT_FALSE(selfSigned.GetResource());
    // Status 0 means that no HTTP answer was ever received: the connection ended during the TLS
    // handshake, before a request could go out.
    EXPECT_EQ(selfSigned.StatusCode(), 0);
    setCertificateFile(QString());
    // The same address that worked at the top now fails, with only the setting changed.
    TWebDavClient unknownCa(share.tlsUrl(QStringLiteral("/open/t.jpg")), QString(), QString());
    EXPECT_FALSE(unknownCa.GetResource());
}

TEST_F(WebDav, PoolDownloadsTakeTheCertificateFileSetWhenTheirRunBegan)
{
    share.putFile(QStringLiteral("/open/p.jpg"), "pooled");
    const auto fetch = [&] {
        bool done = false;
        bool success = false;
        // Not deleted here, since a download with a handler frees itself. The handler writes to
        // local variables, so the wait below has to see it called before fetch returns.
        new TWebDavThread(record(share.tlsUrl(QStringLiteral("/open/p.jpg")), {}, QStringLiteral("2")), false,
                          [&](TWebDavThread *t) {
                              success = t->Success();
                              done = true;
                          });
        EXPECT_TRUE(zv::testkit::waitFor([&] { return done; }));
        // The certificate file is read when a run of downloads begins. Waiting until none is
        // running ends this run, so the next fetch starts a new one and takes up the changed
        // setting.
        EXPECT_TRUE(zv::testkit::waitFor([] { return TWebDavThread::RunningDownloads() == 0; }));
        return success;
    };
    EXPECT_TRUE(fetch());
    // Read again by the next run of downloads, whose kept connection no longer fits it.
    setCertificateFile(QString());
    EXPECT_FALSE(fetch());
}

TEST_F(WebDav, CredentialsWrittenIntoAnAddressAreNotSent)
{
    share.putFile(QStringLiteral("/open/u.jpg"), "open");
    QString address = share.url(QStringLiteral("/open/u.jpg"));
    // Puts a user and password in front of the host, as an address may carry them. They have to be
    // gone from Address(), which may be shown or logged, and from the request.
    address.replace(QStringLiteral("http://"), QStringLiteral("http://someone:hidden@"));
    TWebDavClient c(address, QString(), QString());
    EXPECT_FALSE(c.Address().contains(QStringLiteral("hidden")));
    EXPECT_TRUE(c.GetResource());
    ASSERT_TRUE(logged(1));
    // One request without a login, and it succeeds: what stood in the address was not turned into
    // an Authorization header.
    EXPECT_EQ(requests(share.accessLog()), QStringList({"GET /open/u.jpg 200 -"}));
    // Only the scheme is wrong here; an address that is neither http nor https is not fetched.
    TWebDavClient other(QStringLiteral("ftp://127.0.0.1/open/u.jpg"), QString(), QString());
    EXPECT_FALSE(other.GetResource());
}

TEST_F(WebDav, AFailedUploadNamesTheImageAndTheAddress)
{
    QString error;
    const QString address = share.url(QStringLiteral("/readonly/x.jpg"));
    EXPECT_FALSE(UploadResource(QStringLiteral("Chest X-ray"), address, "data", error));
    EXPECT_EQ(error, QStringLiteral("Unable to upload Chest X-ray to server: \r\n\r\nUnable to upload image file: \r\n\r\n") + address
                         + QStringLiteral("\r\n\r\n(the share answered: HTTP/1.1 403 Forbidden)"));
    // A share that is not there says so, with the reason the connection gave.
    QTcpServer gone;
    // Listening on port 0 and closing again yields a port that was free a moment ago, so the
    // connection is refused at once and no time-out has to be waited for.
    ASSERT_TRUE(gone.listen(QHostAddress::LocalHost, 0));
    const QString nowhere = QStringLiteral("http://127.0.0.1:%1/share/x.jpg").arg(gone.serverPort());
    gone.close();
    EXPECT_FALSE(UploadResource(QStringLiteral("Chest X-ray"), nowhere, "data", error));
    // The reason in the brackets comes from the connection and its wording can differ, so only the
    // text before it and the closing bracket are compared.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Unable to upload Chest X-ray to server: \r\n\r\nUnable to upload image file: \r\n\r\n")
                                 + nowhere + QStringLiteral("\r\n\r\n(no answer from the share: "))
                && error.endsWith(QLatin1Char(')')))
        << qPrintable(error);
    EXPECT_TRUE(UploadResource(QStringLiteral("Chest X-ray"), share.url(QStringLiteral("/share/up/x.jpg")), "data", error));
    EXPECT_EQ(share.file(QStringLiteral("/share/up/x.jpg")), QByteArray("data"));
}

// A share that stops answering: the first folder's request waits its stall out, and then
// nothing more is sent (no parent folder, no file), whatever the depth of the path.
TEST_F(WebDav, AShareThatDoesNotAnswerCostsOneWaitAndGetsNoFile)
{
    // One second keeps the test short and also shows up in the error text checked below. It is
    // removed at the end so that later tests wait the usual time.
    zv::settings::RegistryStore(zv::settings::RegistryRoot::CurrentUser, kSettings)
        .writeInteger(QString(), QStringLiteral("WriteStallSeconds"), 1);
    const struct
    {
        const char *name;
        QString path;
        QString asked; // the one request the share gets
    } rows[] = {
        {"three folders deep", QStringLiteral("/share/a/b/c/img.jpg"), QStringLiteral("MKCOL /share/a/b/c")},
        {"one folder deep", QStringLiteral("/share/img.jpg"), QStringLiteral("MKCOL /share")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        zv::testkit::SilentShare silent;
        ASSERT_TRUE(silent.isRunning());
        TWebDavClient c(silent.url(row.path), LoopbackShare::user(), LoopbackShare::password());
        EXPECT_FALSE(c.PutResource("new image"));
        // The two flags mean different things: NoAnswer says that the share was silent, PutSent
        // whether the file itself ever left. Here it did not, since the first folder request ended
        // the upload.
        EXPECT_TRUE(c.NoAnswer());
        EXPECT_FALSE(c.PutSent());
        EXPECT_EQ(silent.requests(), QStringList({row.asked}));

        QString error;
        UploadOutcome outcome;
        EXPECT_FALSE(UploadResource(QStringLiteral("Chest X-ray"), silent.url(row.path), "data", error, &outcome));
        // With no PUT sent the file cannot be on the share, so mayBeStored is false although
        // nobody answered. A caller may rely on that when it decides what to do with the image
        // record.
        EXPECT_FALSE(outcome.answered);
        EXPECT_FALSE(outcome.mayBeStored);
        EXPECT_TRUE(error.contains(QStringLiteral("(no answer from the share in 1 second: "))) << qPrintable(error);
        // The direct PutResource and this UploadResource account for one request each, which is
        // why the same line stands twice.
        EXPECT_EQ(silent.requests(), QStringList({row.asked, row.asked}));
    }
    // A share that answers is asked about the parents as before, and its answer is an answer.
    TWebDavClient answered(share.url(QStringLiteral("/share/d/e/img.jpg")), LoopbackShare::user(), LoopbackShare::password());
    EXPECT_TRUE(answered.PutResource("image"));
    EXPECT_FALSE(answered.NoAnswer());
    EXPECT_TRUE(answered.PutSent());
    zv::settings::RegistryStore(zv::settings::RegistryRoot::CurrentUser, kSettings)
        .deleteValue(QString(), QStringLiteral("WriteStallSeconds"));
}

TEST_F(WebDav, AFileTakenBackIsGoneWhetherOrNotItWasThere)
{
    share.putFile(QStringLiteral("/share/back/QUN6001.JPG"), "image");
    EXPECT_EQ(ProbeResource(share.url(QStringLiteral("/share/back/QUN6001.JPG"))), ResourceState::Present);
    // The order of the rows counts: the first deletes the file and the second asks for the same
    // address again. A 404 is then as good as a deletion, since the file is gone either way.
    const struct
    {
        const char *name;
        QString address;
        bool gone;
        QString error;
    } rows[] = {
        {"a file on the share", share.url(QStringLiteral("/share/back/QUN6001.JPG")), true, {}},
        {"the same again (404)", share.url(QStringLiteral("/share/back/QUN6001.JPG")), true, {}},
        {"a share that refuses", share.url(QStringLiteral("/readonly/x.jpg")), false,
         QStringLiteral("the share answered: HTTP/1.1 403 Forbidden")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QString error;
        bool answered = false;
        EXPECT_EQ(DeleteResource(row.address, error, &answered), row.gone);
        // True for the refusal too: "answered" says that the share replied, not that it agreed.
        EXPECT_TRUE(answered);
        EXPECT_EQ(error, row.error);
    }
    EXPECT_FALSE(share.exists(QStringLiteral("/share/back/QUN6001.JPG")));
    EXPECT_EQ(ProbeResource(share.url(QStringLiteral("/share/back/QUN6001.JPG"))), ResourceState::Absent);
    // An address that cannot be asked gives Unknown and not Absent, so nobody concludes that the
    // file is missing.
    EXPECT_EQ(ProbeResource(QStringLiteral("ftp://127.0.0.1/share/x.jpg")), ResourceState::Unknown);
    // Shows that the second row really sent its DELETE and was told 404, rather than being
    // answered without a request.
    ASSERT_TRUE(zv::testkit::waitFor([&] {
        return share.accessLog().join(QLatin1Char('\n')).contains(QLatin1String("DELETE /share/back/QUN6001.JPG HTTP/1.1\" 404"));
    }));
}

TEST_F(WebDav, DownloadsRunInListOrderAndReportOnTheMainThread)
{
    // With one thread the downloads run one after another, so the order of the reports is the
    // order of starting. With more, a later one could finish first.
    TWebDavThread::SetPoolSize(1);
    QStringList order;
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("/share/%1.abs").arg(i);
        share.putFile(name, QByteArray::number(i));
        // The true asks for the abstract. The full picture's address names a file never put on the
        // share, so a download that took the wrong one would fail.
        new TWebDavThread(record(share.url(QStringLiteral("/share/full.jpg")), share.url(name)), true, [&](TWebDavThread *t) {
            EXPECT_TRUE(t->Success()) << qPrintable(t->Message());
            // Handlers run on the main thread, which is why they may add to a plain list without a
            // lock.
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            order << QString::fromLatin1(t->GetBuffer());
        });
    }
    ASSERT_TRUE(zv::testkit::waitFor([&] { return order.size() == 3; }));
    EXPECT_EQ(order, QStringList({"0", "1", "2"}));
}

TEST_F(WebDav, AbortedDownloadsCallNobody)
{
    // One thread, so the large slow file keeps it busy and the small one has to stay in the queue.
    TWebDavThread::SetPoolSize(1);
    share.putFile(QStringLiteral("/slow/big.jpg"), QByteArray(200 * 1024, 'x'));
    share.putFile(QStringLiteral("/open/small.jpg"), "small");
    int calls = 0;
    auto *running = new TWebDavThread(record(share.url(QStringLiteral("/slow/big.jpg")), {}, QStringLiteral("2")), false,
                                      [&](TWebDavThread *) { ++calls; });
    auto *waiting = new TWebDavThread(record(share.url(QStringLiteral("/open/small.jpg")), {}, QStringLiteral("2")), false,
                                      [&](TWebDavThread *) { ++calls; });
    // A queue of one means that the first download has been taken up by the thread. Aborting
    // earlier could find both still waiting, and the case of a running download would go untested.
    ASSERT_TRUE(zv::testkit::waitFor([] { return TWebDavThread::QueuedDownloads() == 1; }));
    waiting->Abort(); // not started: dropped at once
    EXPECT_EQ(TWebDavThread::QueuedDownloads(), 0);
    running->Abort(); // under way: ended, and frees itself
    ASSERT_TRUE(zv::testkit::waitFor([] { return TWebDavThread::RunningDownloads() == 0; }));
    // Delivers reports that may still be waiting for the main thread. Without this the count could
    // be 0 merely because a call had not arrived yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

TEST_F(WebDav, ADownloadWithoutAHandlerIsFreedByItsOwner)
{
    share.putFile(QStringLiteral("/open/own.jpg"), "owned");
    // The empty event makes the caller the owner, so a unique_ptr may hold it. With a handler the
    // download frees itself, and the pointer would free it a second time.
    auto download = std::make_unique<TWebDavThread>(record(share.url(QStringLiteral("/open/own.jpg")), {}, QStringLiteral("2")),
                                                    false, TWebDavEvent());
    // Nobody is called at the end, so the owner has to ask Finished() before it reads the outcome
    // or the buffer.
    ASSERT_TRUE(zv::testkit::waitFor([&] { return download->Finished(); }));
    EXPECT_TRUE(download->Success()) << qPrintable(download->Message());
    EXPECT_EQ(download->GetBuffer(), QByteArray("owned"));
    download.reset();
}

TEST_F(WebDav, APoolThreadKeepsItsConnectionAndTheChallengeItAnswered)
{
    // The kept connection belongs to a pool thread, so one thread is needed to send the downloads
    // over the same one.
    TWebDavThread::SetPoolSize(1);
    QStringList got;
    const auto start = [&](const QString &address) {
        new TWebDavThread(record(share.url(QStringLiteral("/share/full.jpg")), address), true, [&](TWebDavThread *t) {
            EXPECT_TRUE(t->Success()) << qPrintable(t->Message());
            got << QString::fromLatin1(t->GetBuffer());
        });
    };
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("/share/k%1.abs").arg(i);
        share.putFile(name, QByteArray::number(i));
        start(share.url(name));
    }
    // The same user on another host, which has not challenged this connection yet.
    share.putFile(QStringLiteral("/share/other.abs"), "other");
    start(share.url(QStringLiteral("/share/other.abs"), QStringLiteral("127.0.0.2")));
    ASSERT_TRUE(zv::testkit::waitFor([&] { return got.size() == 4; }));
    EXPECT_EQ(got, QStringList({"0", "1", "2", "other"}));
    ASSERT_TRUE(logged(4));
    // Three files in four requests: only the first meets a challenge, and the other two send their
    // Digest answer straight away.
    EXPECT_EQ(requests(share.accessLog()), QStringList({"GET /share/k0.abs 401 -", "GET /share/k0.abs 200 Digest",
                                                        "GET /share/k1.abs 200 Digest", "GET /share/k2.abs 200 Digest"}));
    ASSERT_TRUE(zv::testkit::waitFor([&] { return share.redirectedAccessLog().size() >= 2; }));
    EXPECT_EQ(requests(share.redirectedAccessLog()),
              QStringList({"GET /share/other.abs 401 -", "GET /share/other.abs 200 Digest"}));
}

TEST_F(WebDav, ThePoolPreparesThePictureOffTheMainThread)
{
    share.putFile(QStringLiteral("/share/p.abs"), "12345");
    struct Seen
    {
        bool success = true;
        qsizetype bytes = -1;
        bool onMainThread = true;
    };
    QList<Seen> seen;
    // The preparing function runs on a pool thread and fills seen, so that list needs the lock.
    // The handler fills done on the main thread, where the test also reads it, and does without.
    std::mutex lock;
    QStringList done;
    const auto start = [&](const QString &address) {
        new TWebDavThread(
            record(QString(), address), true,
            [&](TWebDavThread *t) { done << QStringLiteral("%1:%2").arg(t->Success()).arg(t->Prepared().width()); },
            [&](bool success, const QByteArray &data) {
                std::lock_guard guard(lock);
                seen << Seen{success, data.size(), QThread::currentThread() == QCoreApplication::instance()->thread()};
                // The width is the number of bytes plus one. That lets the test read from the
                // picture what it was made from, and keeps the width at 1 for no bytes, where 0
                // would give a null image.
                return QImage(int(data.size()) + 1, 1, QImage::Format_RGB32);
            });
    };
    TWebDavThread::SetPoolSize(1);
    start(share.url(QStringLiteral("/share/p.abs")));
    start(share.url(QStringLiteral("/share/none.abs")));
    ASSERT_TRUE(zv::testkit::waitFor([&] { return done.size() == 2; }));
    // Each entry reads success:width. The 5 bytes of p.abs give "1:6", and the missing file gives
    // "0:1".
    EXPECT_EQ(done, QStringList({"1:6", "0:1"})); // a failed download is prepared from no bytes
    std::lock_guard guard(lock);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen.at(0).success);
    EXPECT_EQ(seen.at(0).bytes, 5);
    EXPECT_FALSE(seen.at(1).success);
    EXPECT_EQ(seen.at(1).bytes, 0);
    EXPECT_FALSE(seen.at(0).onMainThread);
    EXPECT_FALSE(seen.at(1).onMainThread);
}
