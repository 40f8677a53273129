#include "imaging/webdav/TWebDavClient.h"

#include "common/update/CurlHandle.h"
#include "imaging/server/zvrImaging.h"
#include "imaging/webdav/ShareTransfer.h"
#include "imaging/webdav/TWebDavConnection.h"
#include "platform/settings/RegistryStore.h"

#include <QCryptographicHash>
#include <QList>
#include <QThread>
#include <QUrl>

#include <memory>

namespace zvImaging70 {

namespace {

const QString kSettingsKey = QStringLiteral("Software\\Halvorn\\zvImaging");

struct Body
{
    const QByteArray *data = nullptr;
    qint64 position = 0;
};

struct Transfer
{
    QByteArray *received = nullptr;
    QString statusLine;
    std::atomic<bool> *cancelled = nullptr;
    const std::atomic<bool> *stop = nullptr;
    // The login schemes the last answer offered ("basic", "digest"), lower case.
    QList<QByteArray> offered;
};

size_t receive(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    t->received->append(data, qsizetype(size * count));
    return size * count;
}

size_t header(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (line.startsWith("HTTP/")) {
        t->statusLine = QString::fromLatin1(line);
        t->offered.clear();
    } else if (line.toLower().startsWith("www-authenticate:")) {
        const QByteArray challenge = line.mid(qsizetype(sizeof "www-authenticate:") - 1).trimmed();
        t->offered << challenge.left(challenge.indexOf(' ')).toLower();
    }
    return size * count;
}

size_t send(char *buffer, size_t size, size_t count, void *user)
{
    auto *b = static_cast<Body *>(user);
    const qint64 left = b->data->size() - b->position;
    const qint64 n = std::min<qint64>(left, qint64(size * count));
    memcpy(buffer, b->data->constData() + b->position, size_t(n));
    b->position += n;
    return size_t(n);
}

// The body is sent again when the share's challenge asks for credentials first.
int rewind(void *user, curl_off_t offset, int origin)
{
    auto *b = static_cast<Body *>(user);
    if (origin != SEEK_SET || offset < 0 || offset > b->data->size())
        return CURL_SEEKFUNC_CANTSEEK;
    b->position = offset;
    return CURL_SEEKFUNC_OK;
}

int progress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *t = static_cast<Transfer *>(user);
    return t->cancelled->load() || (t->stop && t->stop->load()) ? 1 : 0;
}

bool keptInPath(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
        return true;
    switch (u) {
    case u'/': case u'-': case u'.': case u'_': case u'~': case u'!': case u'$': case u'&': case u'\'':
    case u'(': case u')': case u'*': case u'+': case u',': case u';': case u'=': case u':': case u'@':
        return true;
    default:
        return false;
    }
}

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The server gives the path of a file on the share, not an address: "#" or "?" in a file's
// name would end the path there, and the request would reach another file. Each segment is
// written out (percent-encoded, UTF-8) where it holds what an address reads otherwise; an
// escape already written ("%20") stays, and "\" separators become "/".
QString encodedPath(const QString &address)
{
    QString text = address;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype scheme = text.indexOf(QLatin1String("://"));
    const qsizetype slash = text.indexOf(QLatin1Char('/'), scheme < 0 ? 0 : scheme + 3);
    if (slash < 0)
        return text;
    const auto kept = [&text](qsizetype i) {
        const QChar c = text.at(i);
        return keptInPath(c) || (c == u'%' && i + 2 < text.size() && isHex(text.at(i + 1)) && isHex(text.at(i + 2)));
    };
    qsizetype first = slash;
    while (first < text.size() && kept(first))
        ++first;
    if (first == text.size())
        return text; // most paths hold nothing to write out
    QString out = text.left(first);
    out.reserve(text.size() + 16);
    for (qsizetype i = first; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (kept(i)) {
            out += c;
            continue;
        }
        const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        out += QString::fromLatin1(text.mid(i, length).toUtf8().toPercentEncoding());
        i += length - 1;
    }
    return out;
}

// An address as the transfer uses it: "/" separators, no user information inside it.
QString cleanAddress(const QString &address)
{
    QString text = address;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // No "@", no user information: a list of previews need not parse hundreds of addresses.
    if (!text.contains(QLatin1Char('@')))
        return text;
    QUrl url(text, QUrl::TolerantMode);
    if (!url.userInfo().isEmpty()) {
        url.setUserInfo(QString());
        return url.toString(QUrl::FullyEncoded);
    }
    return text;
}

} // namespace

QString TWebDavClient::CertificateFile()
{
    const zv::settings::RegistryStore store(zv::settings::RegistryRoot::CurrentUser, kSettingsKey);
    return store.readString(QString(), QStringLiteral("CertificateFile")).trimmed();
}

long TWebDavClient::WriteStallSeconds()
{
    const zv::settings::RegistryStore store(zv::settings::RegistryRoot::CurrentUser, kSettingsKey);
    return std::clamp<long>(store.readInteger(QString(), QStringLiteral("WriteStallSeconds"), int(StallSeconds)), 1, 300);
}

int TWebDavClient::DownloadThreads()
{
    const zv::settings::RegistryStore store(zv::settings::RegistryRoot::CurrentUser, kSettingsKey);
    // Downloads mostly wait for the share: up to eight keep it busy while the pool decodes.
    // Unless set, no more than the machine has cores: each download also reads and reduces
    // its preview, and threads beyond the cores only take turns with the window waiting for
    // them (on two cores, eight made the first screenful of previews half as slow again).
    const int cores = std::max(QThread::idealThreadCount(), 2);
    return std::clamp(store.readInteger(QString(), QStringLiteral("DownloadThreads"), std::min(8, cores)), 1, 16);
}

TWebDavClient::TWebDavClient(const QString &Address, const QString &UserName, const QString &Password)
    : m_address(cleanAddress(encodedPath(Address)))
    , m_userName(UserName)
    , m_password(Password)
{
}

TWebDavClient::~TWebDavClient() = default;

bool TWebDavClient::perform(Method method, const QString &address, const QByteArray *body, TWebDavConnection *connection)
{
    m_status = 0;
    m_response.clear();
    m_refusedBasic = false;
    m_noAnswer = false;
    m_stopped = false;
    m_timedOut = false;
    const QUrl url(address, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        m_response = QStringLiteral("Not an http or https address");
        return false;
    }
    const QByteArray caFile = (m_certificateFile ? *m_certificateFile : CertificateFile()).toLocal8Bit();
    const QByteArray user = m_userName.toUtf8();
    const QByteArray password = m_password.toUtf8();
    CURL *curl = nullptr;
    if (connection) {
        // What a kept handle has learnt (the share's challenge) belongs to one share, user and
        // CA file; the key is hashed so no second copy of the password is kept.
        QCryptographicHash key(QCryptographicHash::Sha256);
        key.addData(scheme.toUtf8() + "://" + url.host().toLower().toUtf8() + ':' + QByteArray::number(url.port(-1)));
        for (const QByteArray &part : {user, password, caFile}) {
            key.addData("\n" + QByteArray::number(part.size()) + ':');
            key.addData(part);
        }
        curl = connection->Acquire(key.result(), ConnectTimeoutMs, StallSeconds);
    } else {
        curl = zv::NewCurlHandle("http,https", ConnectTimeoutMs,
                                 method == Method::Get && !m_writeStall ? StallSeconds : WriteStall());
    }
    if (!curl) {
        m_response = QStringLiteral("Unable to start a transfer");
        return false;
    }
    const QByteArray target = url.toEncoded();
    QByteArray sink;
    Transfer transfer{method == Method::Get ? &m_buffer : &sink, QString(), &m_cancelled, m_stop, {}};
    Body upload{body, 0};
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, target.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &receive);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // Redirects are followed; curl sends no credentials to another host on the way.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_UNRESTRICTED_AUTH, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    const bool secure = scheme == QLatin1String("https");
    if (!m_userName.isEmpty()) {
        // curl asks without credentials first and answers the challenge. Digest never sends the
        // password; Basic sends it as it is, so only inside TLS.
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, long(secure ? CURLAUTH_DIGEST | CURLAUTH_BASIC : CURLAUTH_DIGEST));
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    switch (method) {
    case Method::Get:
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        break;
    case Method::Put:
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &send);
        curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
        curl_easy_setopt(curl, CURLOPT_SEEKFUNCTION, &rewind);
        curl_easy_setopt(curl, CURLOPT_SEEKDATA, &upload);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(body ? body->size() : 0));
        break;
    case Method::MakeCol:
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "MKCOL");
        break;
    case Method::Delete:
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE");
        break;
    case Method::Head:
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        break;
    }
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &m_status);
    if (connection) {
        // A redirect may have taught the handle another host's challenge: start afresh then.
        // (The count of redirects counts the retry that answers a challenge too.)
        const char *effective = nullptr;
        curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
        const bool moved = !effective || target != effective;
        // The buffers set above are this call's own.
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);
        connection->Release(rc == CURLE_OK && !moved);
        // A share that restarted refuses what the kept handle learnt from its challenge (an
        // old nonce) without asking again: answer its challenge once more, afresh.
        if (connection->WasKept() && rc == CURLE_OK && m_status == 401 && method == Method::Get) {
            connection->Release(false);
            m_buffer.clear();
            return perform(method, address, body, connection);
        }
    } else {
        curl_easy_cleanup(curl);
    }
    if (rc != CURLE_OK) {
        // libcurl's texts name no credentials; the address is the caller's own.
        m_response = QString::fromUtf8(*error ? error : curl_easy_strerror(rc));
        m_stopped = rc == CURLE_ABORTED_BY_CALLBACK;
        m_timedOut = rc == CURLE_OPERATION_TIMEDOUT;
        m_noAnswer = m_status == 0 && !m_stopped;
        return false;
    }
    m_response = transfer.statusLine;
    m_refusedBasic = !secure && !m_userName.isEmpty() && m_status == 401 && transfer.offered.contains("basic")
                     && !transfer.offered.contains("digest");
    if (m_refusedBasic)
        m_response = QStringLiteral("The image share %1 asks for the password in plain text (Basic login over http), so it "
                                    "was not sent. The share needs an https address, or Digest login.")
                         .arg(url.host());
    return true;
}

bool TWebDavClient::GetResource(TWebDavConnection *Connection)
{
    m_buffer.clear();
    if (!perform(Method::Get, m_address, nullptr, Connection)) {
        m_buffer.clear();
        return false;
    }
    // An error page is no image.
    if (m_status < 200 || m_status >= 300) {
        m_buffer.clear();
        return false;
    }
    return true;
}

bool TWebDavClient::PutResource(const QByteArray &Data)
{
    m_putSent = false;
    if (!EnsurePath())
        return false;
    m_buffer = Data;
    m_putSent = true;
    const bool sent = perform(Method::Put, m_address, &m_buffer);
    m_buffer.clear();
    return sent && m_status >= 200 && m_status < 300;
}

bool TWebDavClient::DeleteResource()
{
    if (!perform(Method::Delete, m_address, nullptr))
        return false;
    return (m_status >= 200 && m_status < 300) || m_status == 404 || m_status == 410;
}

bool TWebDavClient::HasResource()
{
    return perform(Method::Head, m_address, nullptr) && m_status >= 200 && m_status < 300;
}

bool TWebDavClient::EnsurePath()
{
    const QUrl url(m_address, QUrl::TolerantMode);
    // The base is what the address parses to, never a guess from where the path text occurs.
    QUrl base;
    base.setScheme(url.scheme());
    base.setHost(url.host());
    base.setPort(url.port());
    const QString path = url.path(QUrl::FullyEncoded);
    const QString folder = path.left(std::max<qsizetype>(path.lastIndexOf(QLatin1Char('/')), 0));
    return ensureFolder(base.toString(QUrl::FullyEncoded), folder, true);
}

bool TWebDavClient::ensureFolder(const QString &base, const QString &folder, bool climb)
{
    if (folder.isEmpty())
        return false;
    perform(Method::MakeCol, base + folder, nullptr);
    bool present = m_status == 405 || (m_status >= 200 && m_status < 300);
    // A login refused is refused for the parents too; a share that did not answer is not
    // asked about the parents (each would wait as long again), nor sent the file.
    if (!present && climb && !m_refusedBasic && !m_noAnswer && !m_stopped) {
        const QString parent = folder.left(std::max<qsizetype>(folder.lastIndexOf(QLatin1Char('/')), 0));
        if (ensureFolder(base, parent, true)) {
            perform(Method::MakeCol, base + folder, nullptr);
            present = m_status == 405 || (m_status >= 200 && m_status < 300);
        }
    }
    return present;
}

namespace {

// What the share answered, or why it did not: the user can tell a full disk or a refused write
// from a share that is down, and a share that never answered from one stopped by the user.
QString shareReason(const TWebDavClient &client)
{
    if (client.Stopped())
        return QStringLiteral("the transfer was stopped");
    if (client.RefusedBasicLogin() || client.ResponseText().trimmed().isEmpty())
        return client.ResponseText();
    if (client.StatusCode() != 0)
        return QStringLiteral("the share answered: ") + client.ResponseText().trimmed();
    if (!client.TimedOut())
        return QStringLiteral("no answer from the share: ") + client.ResponseText().trimmed();
    // A share that takes the connection and never answers is given up after a bounded wait.
    const long seconds = client.WriteStall();
    return QStringLiteral("no answer from the share in %1 %2: ")
               .arg(seconds)
               .arg(seconds == 1 ? QStringLiteral("second") : QStringLiteral("seconds"))
           + client.ResponseText().trimmed();
}

// The reason as the paragraph of an upload's error text.
QString shareAnswer(const TWebDavClient &client)
{
    const QString reason = shareReason(client);
    if (reason.isEmpty())
        return {};
    return client.RefusedBasicLogin() ? QStringLiteral("\r\n\r\n") + reason : QStringLiteral("\r\n\r\n(") + reason + QLatin1Char(')');
}

// A client with Login, its settings read here on the main thread for the request that runs on
// the transfer's.
std::unique_ptr<TWebDavClient> shareClient(const QString &Address, const ShareLogin &Login)
{
    auto client = std::make_unique<TWebDavClient>(Address, Login.user, Login.password);
    client->UseCertificateFile(TWebDavClient::CertificateFile());
    client->UseWriteStallSeconds(TWebDavClient::WriteStallSeconds());
    return client;
}

// The same with the first network location's credentials.
std::unique_ptr<TWebDavClient> shareClient(const QString &Address)
{
    return shareClient(Address, ShareLoginOf(QString()));
}

// Runs one request of Client through the transfer window; Request runs off the main thread.
template <typename Request>
void transfer(TWebDavClient &Client, const QString &What, Request request, std::function<void()> *Stopper = nullptr)
{
    ShareTransfer::Run(
        What,
        [&Client, &request](const std::atomic<bool> &Stop) {
            Client.StopWith(&Stop);
            request();
            Client.StopWith(nullptr);
        },
        Stopper);
}

// The file's name, for the transfer window: the address may be long.
QString fileOf(const QString &address)
{
    return address.mid(address.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

ShareLogin ShareLoginOf(const QString &Location)
{
    const QString credentials = GetUserPass(Location);
    return {credentials.section(QLatin1Char('^'), 0, 0), credentials.section(QLatin1Char('^'), 1)};
}

bool FetchResource(const QString &What, const QString &Address, const ShareLogin &Login, QByteArray &Data,
                   FetchOutcome &Outcome, std::function<void()> *Stopper)
{
    Data.clear();
    Outcome = FetchOutcome();
    const std::unique_ptr<TWebDavClient> client = shareClient(Address, Login);
    bool ok = false;
    transfer(*client, What, [&] { ok = client->GetResource(); }, Stopper);
    Outcome.answered = !client->NoAnswer();
    Outcome.stopped = client->Stopped();
    Outcome.response = client->ResponseText();
    if (ok)
        Data = std::move(client->Buffer());
    else
        Outcome.reason = shareReason(*client);
    return ok;
}

bool UploadResource(const QString &Name, const QString &Address, const QByteArray &Data, QString &Error,
                    UploadOutcome *Outcome)
{
    Error.clear();
    if (Outcome)
        *Outcome = UploadOutcome();
    const std::unique_ptr<TWebDavClient> client = shareClient(Address);
    bool ok = false;
    transfer(*client, QStringLiteral("Sending ") + Name + QStringLiteral(" to the image share..."),
             [&] { ok = client->PutResource(Data); });
    if (Outcome)
        *Outcome = UploadOutcome{client->PutSent() && (ok || client->NoAnswer() || client->Stopped()), !client->NoAnswer(), client->Stopped()};
    if (ok)
        return true;
    Error = QStringLiteral("Unable to upload ") + Name + QStringLiteral(" to server: \r\n\r\nUnable to upload image file: \r\n\r\n")
            + client->Address() + shareAnswer(*client);
    return false;
}

bool DeleteResource(const QString &Address, QString &Error, bool *Answered, bool *Stopped)
{
    Error.clear();
    const std::unique_ptr<TWebDavClient> client = shareClient(Address);
    bool gone = false;
    transfer(*client, QStringLiteral("Deleting ") + fileOf(client->Address()) + QStringLiteral(" from the image share..."),
             [&] { gone = client->DeleteResource(); });
    if (Answered)
        *Answered = !client->NoAnswer();
    if (Stopped)
        *Stopped = client->Stopped();
    if (!gone)
        Error = shareReason(*client);
    return gone;
}

ResourceState ProbeResource(const QString &Address, bool *Answered, bool *Stopped)
{
    if (Answered)
        *Answered = true;
    const std::unique_ptr<TWebDavClient> client = shareClient(Address);
    bool present = false;
    transfer(*client, QStringLiteral("Looking for ") + fileOf(client->Address()) + QStringLiteral(" on the image share..."),
             [&] { present = client->HasResource(); });
    if (Answered)
        *Answered = !client->NoAnswer();
    if (Stopped)
        *Stopped = client->Stopped();
    if (present)
        return ResourceState::Present;
    return client->StatusCode() == 404 || client->StatusCode() == 410 ? ResourceState::Absent : ResourceState::Unknown;
}

} // namespace zvImaging70
