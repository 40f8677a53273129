#include "common/update/FileUpdate.h"
#include "common/update/UpdateText.h"

#include "common/update/CurlHandle.h"
#include "common/update/UpdateTrust.h"
#include "platform/Error.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/RegistrationStore.h"
#include "platform/crypto/Cipher.h"
#include "platform/settings/RegistryStore.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/WireCodec.h"
#include "platform/ui/Timer.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QUrl>
#include <QUuid>
#include <QtEndian>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>

#include <stdio.h>
#include <unistd.h>

namespace zv {

bool DeferFreeLibrary = false;

namespace {

constexpr int kPipeWaitMs = 10000;
constexpr int kReplyLimit = 256;

using updateText::hasFlag;
using updateText::startsWithNoCase;

// The file-name part, taking both separators the callers may use.
QString namePart(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

size_t writeToFile(char *data, size_t size, size_t count, void *stream)
{
    return std::fwrite(data, size, count, static_cast<FILE *>(stream));
}

// One transfer into an open file; empty when it brought the whole file, else why not.
QString curlFetch(const QString &url, QFileDevice &out, bool textMode, bool http)
{
    FILE *stream = fdopen(dup(out.handle()), "wb");
    if (!stream)
        return QStringLiteral("the file to receive it could not be written");
    // Only the schemes this routine is for; a server that stops sending ends the fetch instead
    // of holding the program for good.
    CURL *curl = NewCurlHandle("http,https,ftp", long(kPipeWaitMs), 60L);
    if (!curl) {
        std::fclose(stream);
        return QStringLiteral("no transfer could be started");
    }
    const QByteArray address = url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    // No redirect may lead elsewhere.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &writeToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, stream);
    if (textMode)
        curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 1L);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    const bool flushed = std::fclose(stream) == 0;
    if (rc != CURLE_OK)
        return QString::fromUtf8(curl_easy_strerror(rc));
    if (http && status != 200)
        return QStringLiteral("the server answered %1").arg(status);
    if (!flushed)
        return QStringLiteral("the file to receive it could not be written");
    return {};
}

// The source itself is missing: the one failure that keeps the old words.
const QString kNotFound = QStringLiteral("not found");

// A local file copied into an open file; empty when all of it arrived, else why not.
// A file, never one of Qt's resources (names starting with ":").
QString localPath(const QString &source)
{
    return source.startsWith(u':') ? QStringLiteral("./") + source : source;
}

QString copyInto(const QString &source, QFileDevice &out)
{
    QFile in(localPath(source));
    if (!QFileInfo(in).isFile())
        return kNotFound;
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("it cannot be read");
    QByteArray chunk;
    while (!(chunk = in.read(1 << 16)).isEmpty()) {
        if (out.write(chunk) != chunk.size())
            return QStringLiteral("the file to receive it could not be written");
    }
    if (in.error() != QFileDevice::NoError)
        return QStringLiteral("it cannot be read");
    return {};
}

// What a failed update says: why the new file did not come, and what stands.
QString updateFailure(const QString &source, const QString &destination, const QString &failure, bool existed)
{
    // A location may carry a password; the message names the file only.
    const QString shown = DisplaySource(source);
    QString text = failure == kNotFound ? QStringLiteral("File not found: ") + shown
                                        : QStringLiteral("The file could not be fetched from ") + shown
                                              + QStringLiteral(": ") + failure + u'.';
    text += existed ? QStringLiteral("\r\n\r\nThe installed file ") + destination + QStringLiteral(" was kept as it was.")
                    : QStringLiteral("\r\n\r\nNothing was copied to ") + destination + u'.';
    return text;
}

// What a failed update says when the new file came but could not be put in place.
QString placeFailure(const QString &destination, const QString &why, bool existed, bool registered = true)
{
    QString text = QStringLiteral("File cannot be updated: ") + destination + QStringLiteral(" (") + why + QStringLiteral(").");
    if (!existed)
        return text + QStringLiteral("\r\n\r\nNothing was copied to ") + destination + u'.';
    if (!registered)
        return text + QStringLiteral("\r\n\r\nThe installed file ") + destination
            + QStringLiteral(" was kept, but it could not be registered again: register it once more before it is used.");
    return text + QStringLiteral("\r\n\r\nThe installed file ") + destination + QStringLiteral(" was kept as it was.");
}

// What a failed update says when the new file came but could not be registered.
QString registerFailure(const QString &destination, const QString &why, bool existed, bool restored)
{
    QString text = QStringLiteral("File cannot be registered: ") + destination + QStringLiteral(" (") + why + QStringLiteral(").");
    if (!existed)
        return text + QStringLiteral("\r\n\r\nNothing was copied to ") + destination + u'.';
    if (!restored)
        return text + QStringLiteral("\r\n\r\nThe installed file ") + destination
            + QStringLiteral(" could not be put back as it was: update it again before it is used.");
    return text + QStringLiteral("\r\n\r\nThe installed file ") + destination
        + QStringLiteral(" was kept as it was, with its registration.");
}

QString failureText(const std::exception &failure)
{
    if (const auto *error = dynamic_cast<const Error *>(&failure))
        return error->message();
    return QString::fromLocal8Bit(failure.what());
}

// Registered by what it serves (RegisterCOMObject), not by running or adding it.
bool isComponentLibrary(const QString &fileName)
{
    static const QStringList others{QStringLiteral("exe"), QStringLiteral("tlb"), QStringLiteral("inf"), QStringLiteral("fnt"),
                                    QStringLiteral("fon"), QStringLiteral("ttf"), QStringLiteral("fot")};
    return !others.contains(QFileInfo(fileName).suffix().toLower());
}

// A name beside the destination: hidden, in its folder (so a rename puts it in place at once)
// and with its suffix (so it registers as its kind).
QString besideName(const QString &destination, const QString &what, const QString &unique)
{
    const QFileInfo info(destination);
    const QString suffix = info.suffix();
    return info.path() + QStringLiteral("/.") + info.fileName() + u'-' + what + u'-' + unique
        + (suffix.isEmpty() ? QString() : u'.' + suffix);
}

bool renameOver(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A second name of the installed file while the new one takes its place: should the new one
// not stand, the installed one is put back from it. Gone with the object unless taken back.
class InstalledCopy
{
public:
    explicit InstalledCopy(const QString &installed)
    {
        for (int attempt = 0; attempt < 16 && m_path.isEmpty(); ++attempt) {
            const QString candidate =
                besideName(installed, QStringLiteral("old"), QString::number(QRandomGenerator::global()->generate(), 36));
            if (::link(QFile::encodeName(installed).constData(), QFile::encodeName(candidate).constData()) == 0)
                m_path = candidate;
            else if (errno != EEXIST)
                break;
        }
    }
    ~InstalledCopy()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    InstalledCopy(const InstalledCopy &) = delete;
    InstalledCopy &operator=(const InstalledCopy &) = delete;

    // The installed file back in its place.
    bool putBack(const QString &installed)
    {
        if (m_path.isEmpty() || !renameOver(m_path, installed))
            return false;
        m_path.clear();
        return true;
    }

private:
    QString m_path;
};

// The records a component library's registration left: those naming its path, and those made
// bare by side-by-side versioning (its file name alone).
QList<com::ClassRecord> recordsOfInstalled(const QString &destination)
{
    auto &registry = com::ClassRegistry::instance();
    QList<com::ClassRecord> records = registry.recordsOfServer(destination);
    const QString bare = QFileInfo(destination).fileName();
    const auto store = registry.store();
    for (const QUuid &clsid : store->classIds()) {
        const std::optional<com::ClassRecord> record = store->find(clsid);
        if (record && record->libraryPath == bare)
            records << *record;
    }
    return records;
}

// New before old: the new file is fetched beside the installed one, a component library is
// loaded from there (it must serve its classes), and only then does it take the installed one's
// place and its registration; the installed file's registration goes ("u") once the new one
// stands. A step that fails puts back what stood and raises UpdateError naming the step.
void replaceInstalled(const QString &source, const QString &destination, const QString &flags, bool exists)
{
    const bool registering = hasFlag(flags, u'r');
    const bool unregistering = exists && hasFlag(flags, u'u');
    const bool component = isComponentLibrary(destination);

    QTemporaryFile incoming(besideName(destination, QStringLiteral("new"), QStringLiteral("XXXXXX")));
    if (!incoming.open())
        throw UpdateError(UpdateStep::Placing,
                          placeFailure(destination, QStringLiteral("no file could be made beside it to receive the new one"), exists));
    const bool http = startsWithNoCase(source, QLatin1StringView("http://")) || startsWithNoCase(source, QLatin1StringView("https://"));
    const bool ftp = startsWithNoCase(source, QLatin1StringView("ftp://"));
    QString failure = http ? curlFetch(source, incoming, false, true)
        : ftp              ? curlFetch(FtpTransferUrl(source), incoming, hasFlag(flags, u't'), false)
                           : copyInto(source, incoming);
    if (failure.isEmpty() && (!incoming.flush() || ::fsync(incoming.handle()) != 0))
        failure = QStringLiteral("the file to receive it could not be written");
    if (!failure.isEmpty())
        throw UpdateError(UpdateStep::Fetching, updateFailure(source, destination, failure, exists));
    // A copy keeps its source's mode, as copying does; a fetched file the installed one's. The
    // user may replace it either way.
    const QFileDevice::Permissions mode = !http && !ftp ? QFileInfo(localPath(source)).permissions()
        : exists ? QFile::permissions(destination)
                 : QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    incoming.setPermissions(mode | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    incoming.close();
    const QString beside = incoming.fileName();

    // The new component is registered beside the installed one first: a library it needs that
    // is missing, or a file that is no component, stops the update here.
    auto &registry = com::ClassRegistry::instance();
    const std::shared_ptr<com::RegistrationStore> store = registry.store();
    QList<com::ClassRecord> served;
    if (registering && component) {
        QString why;
        try {
            served = registry.serverClasses(beside);
            for (com::ClassRecord &record : served)
                record.libraryPath = QFileInfo(destination).absoluteFilePath();
            if (served.isEmpty())
                why = QStringLiteral("it serves no classes");
        } catch (const std::exception &e) {
            why = failureText(e).replace(beside, destination);
        }
        if (!why.isEmpty())
            throw UpdateError(UpdateStep::Registering, registerFailure(destination, why, exists, true));
    }

    // What stands now, to be put back should the new file not stand after all.
    QList<QUuid> servedIds;
    QList<std::pair<QUuid, std::optional<com::ClassRecord>>> overwritten;
    for (const com::ClassRecord &record : std::as_const(served)) {
        servedIds << record.clsid;
        overwritten.append({record.clsid, store->find(record.clsid)});
    }
    QList<com::ClassRecord> givenUp;
    if (component && unregistering) {
        for (const com::ClassRecord &record : recordsOfInstalled(destination)) {
            if (!servedIds.contains(record.clsid))
                givenUp << record;
        }
    }
    std::optional<InstalledCopy> installed;
    if (exists)
        installed.emplace(destination);
    // Anything else registers by its installed file (a program by running it), so that file's
    // registration goes just before the new one takes its place.
    const bool unregisteredFirst = unregistering && !component;
    if (unregisteredFirst)
        RegisterObject(destination, true);

    if (!renameOver(beside, destination)) {
        const bool registered = !unregisteredFirst || RegisterObject(destination, false);
        throw UpdateError(UpdateStep::Placing,
                          placeFailure(destination, QStringLiteral("the new file could not take its place"), exists, registered));
    }
    incoming.setAutoRemove(false);
    const com::ClassRegistry::LibraryMove move = registry.libraryMoved(beside, destination);

    QString why;
    try {
        for (const com::ClassRecord &record : std::as_const(served))
            store->write(record);
        for (const com::ClassRecord &record : std::as_const(givenUp))
            store->remove(record.clsid);
        if (registering && !component && !RegisterObject(destination, false))
            why = QStringLiteral("its registration did not succeed");
    } catch (const std::exception &e) {
        why = failureText(e);
    }
    if (why.isEmpty())
        return;
    // The new file did not stand: the installed one comes back, with its registration.
    bool restored = true;
    try {
        for (const auto &[clsid, before] : std::as_const(overwritten)) {
            if (before)
                store->write(*before);
            else
                store->remove(clsid);
        }
        for (const com::ClassRecord &record : std::as_const(givenUp))
            store->write(record);
    } catch (const std::exception &) {
        restored = false;
    }
    // What this process has loaded follows the file: the installed one's library serves its
    // classes again, unless the new file could not be taken back.
    const bool putBack = exists ? installed->putBack(destination) : QFile::remove(destination);
    if (putBack)
        registry.undoLibraryMove(move);
    restored = (putBack || !exists) && restored;
    if (unregisteredFirst)
        restored = RegisterObject(destination, false) && restored;
    throw UpdateError(UpdateStep::Registering, registerFailure(destination, why, exists, restored));
}

} // namespace

UpdateError::UpdateError(UpdateStep step, const QString &message)
    : Error(message)
    , m_step(step)
{
}

UpdateError::~UpdateError() = default;

void NTCrypto(QByteArray &text, const QString &key, bool encrypt)
{
    text = encrypt ? crypto::encrypt(text, key) : crypto::decrypt(text, key);
}

QString FtpTransferUrl(const QString &source)
{
    // Without a user, the anonymous login of RFC 1635.
    const QString rest = source.mid(6);
    const qsizetype slash = rest.indexOf(u'/');
    QString host = slash < 0 ? rest : rest.left(slash);
    const QString path = slash < 0 ? QString() : rest.mid(slash + 1);
    QString user = QStringLiteral("ANONYMOUS");
    QString password = QStringLiteral("ANONYMOUS");
    const qsizetype at = host.lastIndexOf(u'@');
    if (at >= 0) {
        const QString login = host.left(at);
        host = host.mid(at + 1);
        const qsizetype colon = login.indexOf(u':');
        user = colon < 0 ? login : login.left(colon);
        password = colon < 0 ? QString() : login.mid(colon + 1);
    }
    const auto enc = [](const QString &t) { return QString::fromLatin1(QUrl::toPercentEncoding(t)); };
    return QStringLiteral("ftp://") + enc(user) + u':' + enc(password) + u'@' + host + u'/' + path;
}

QString UpdaterSocketName()
{
    // The service's pipe "\\.\pipe\zvUpdater" becomes a socket in the user's own
    // configuration folder: a name in the shared temporary folder could be taken by anyone.
    return QDir(settings::RegistryStore::configFolder()).filePath(QStringLiteral("zvUpdater"));
}

QString UpdaterKeyText()
{
    const settings::RegistryStore classes(settings::RegistryRoot::ClassesRoot, QStringLiteral("zvUpdater.ServiceID"));
    return classes.readString(QStringLiteral("Clsid"), QString());
}

QString UpdaterRequest(const QString &command)
{
    const QString key = UpdaterKeyText();
    if (key.isEmpty())
        return {};
    QByteArray body = text::toWire(QStringLiteral("{XAN}^") + command);
    NTCrypto(body, key, true);
    QByteArray message(4, '\0');
    qToLittleEndian<quint32>(quint32(body.size()), message.data());
    message += body;

    QLocalSocket socket;
    socket.connectToServer(UpdaterSocketName());
    if (!socket.waitForConnected(kPipeWaitMs))
        return {};
    socket.write(message);
    if (!socket.waitForBytesWritten(kPipeWaitMs))
        return {};
    QByteArray reply;
    // The service answers one message and closes; read until then or until the buffer is full.
    while (reply.size() < kReplyLimit) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(kPipeWaitMs))
            break;
        reply += socket.read(kReplyLimit - reply.size());
    }
    socket.abort();
    return DecodeUpdaterReply(reply);
}

QString DecodeUpdaterReply(QByteArrayView reply)
{
    QByteArrayView text = reply.first(std::min<qsizetype>(reply.size(), kReplyLimit));
    // A reply padded with terminators in a fixed buffer ends at the first one.
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0)
        text = text.first(nul);
    return text::fromWire(text);
}

bool UpdateServiceAvailable()
{
    return UpdaterRequest(QString()) == QLatin1StringView("OK");
}

bool UpdaterCommand(const QString &source, const QString &destination, const QString &flags)
{
    const QString reply = UpdaterRequest(flags + u'^' + source + u'^' + destination);
    if (reply.isEmpty())
        return false;
    if (reply == QLatin1StringView("OK"))
        return true;
    throw Error(reply);
}

QString ExpandUpdatePath(const QString &path)
{
    QString result = path;
    if (result.contains(u'%')) {
        static const QRegularExpression var(QStringLiteral("%([^%]+)%"));
        QString expanded;
        qsizetype from = 0;
        auto it = var.globalMatch(result);
        while (it.hasNext()) {
            const auto m = it.next();
            expanded += result.mid(from, m.capturedStart() - from);
            const QByteArray name = m.captured(1).toLocal8Bit();
            // An unknown variable stays as it was written, as the platform leaves it.
            expanded += qEnvironmentVariableIsSet(name.constData()) ? qEnvironmentVariable(name.constData())
                                                                      : m.captured(0);
            from = m.capturedEnd();
        }
        expanded += result.mid(from);
        result = expanded.left(260);
    }
    if (!result.contains(QLatin1StringView("://")) && !result.isEmpty()) {
        // Joined by hand: Qt would take a name that starts with ":" for one of its resources.
        if (!result.startsWith(u'/'))
            result = QDir::currentPath() + u'/' + result;
        result = QDir::cleanPath(result);
    }
    return result;
}

bool SameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(ExpandUpdatePath(a));
    const QFileInfo fb(ExpandUpdatePath(b));
    const QString ca = fa.canonicalFilePath();
    const QString cb = fb.canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

bool ClearReadOnly(const QString &fileName)
{
    QFile file(fileName);
    return file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
}

QString QuoteFileName(const QString &fileName)
{
    return fileName.startsWith(u'"') ? fileName : u'"' + fileName + u'"';
}

QStringList SplitCommandLine(const QString &commandLine)
{
    return QProcess::splitCommand(commandLine);
}

bool RunImage(const QString &commandLine, int timeoutMs, const QString &folder, ShowState show)
{
    QStringList args = SplitCommandLine(commandLine);
    if (args.isEmpty())
        return false;
    const QString program = args.takeFirst();
    return RunImage(program, args, timeoutMs, folder, show);
}

bool RunImage(const QString &program, const QStringList &args, int timeoutMs, const QString &folder, ShowState)
{
    if (program.isEmpty())
        return false;
    const QString dir = folder.isEmpty() ? QDir::currentPath() : folder;
    if (timeoutMs == 0)
        return QProcess::startDetached(program, args, dir);

    // Owned by no one, so a program that outlives the wait is never stopped by its
    // QProcess going away; the object goes when the program ends.
    auto *process = new QProcess;
    process->setWorkingDirectory(dir);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->start(program, args);
    if (!process->waitForStarted(kPipeWaitMs)) {
        process->deleteLater();
        return false;
    }
    QEventLoop loop;
    bool finished = false;
    QObject::connect(process, &QProcess::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    ui::Timer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &ui::Timer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (process->state() != QProcess::NotRunning)
        loop.exec();
    else
        finished = true;
    if (!finished)
        process->disconnect(&loop);
    return finished;
}

bool RegisterFont(const QString &fileName, bool unregister)
{
    // Fonts are the application's own here; each is known by the id adding it gave.
    static QHash<QString, int> added;
    const QString path = QFileInfo(fileName).absoluteFilePath();
    if (unregister) {
        const auto it = added.find(path);
        if (it == added.end() || !QFontDatabase::removeApplicationFont(it.value()))
            return false;
        added.erase(it);
        return true;
    }
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0)
        return false;
    added.insert(path, id);
    return true;
}

bool RegisterCOMObject(const QString &fileName, bool unregister)
{
    try {
        auto &registry = com::ClassRegistry::instance();
        if (unregister)
            registry.unregisterServer(fileName);
        else
            return !registry.registerServer(fileName).isEmpty();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool RegisterObject(const QString &fileName, bool unregister)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    try {
        const QString ext = QFileInfo(fileName).suffix().toLower();
        if (ext == QLatin1StringView("exe"))
            return RunImage(QuoteFileName(fileName) + QStringLiteral(" /") + (unregister ? QStringLiteral("Un") : QString())
                                + QStringLiteral("regserver"),
                            kPipeWaitMs, QString(), ShowState::MinimisedNoActivate);
        if (ext == QLatin1StringView("tlb") || ext == QLatin1StringView("inf"))
            return false; // no type libraries or setup information files on this platform
        if (ext == QLatin1StringView("fnt") || ext == QLatin1StringView("fon") || ext == QLatin1StringView("ttf")
            || ext == QLatin1StringView("fot"))
            return RegisterFont(fileName, unregister);
        return RegisterCOMObject(fileName, unregister);
    } catch (const std::exception &) {
        return false;
    }
}

QString GetLocalFileName(const QString &id, bool sideBySide)
{
    const qsizetype colon = id.indexOf(u':');
    if (colon >= 0 && text::asciiCompareNoCase(id.left(colon), QStringLiteral("FILE")) == 0)
        return id.mid(colon + 1);
    const settings::RegistryStore classes(settings::RegistryRoot::ClassesRoot, QStringLiteral("CLSID"));
    QString clsid = id;
    if (!id.startsWith(u'{')) {
        // A ProgID names its class under its own key; refuse names that would be paths.
        if (!com::SettingsRegistrationStore::isValidProgId(id))
            return {};
        const settings::RegistryStore prog(settings::RegistryRoot::ClassesRoot, id);
        clsid = prog.readString(QStringLiteral("CLSID"), QString());
        if (clsid.isEmpty())
            return {};
    }
    if (QUuid::fromString(clsid).isNull())
        return {};
    const QString base = QUuid::fromString(clsid).toString(QUuid::WithBraces).toUpper();
    QString sub = base + QStringLiteral("\\InprocServer32");
    if (!classes.keyExists(sub)) {
        sub = base + QStringLiteral("\\LocalServer32");
        if (!classes.keyExists(sub))
            return {};
    }
    const QString assembly = classes.readString(sub, QStringLiteral("Assembly"));
    if (!assembly.isEmpty())
        return assembly.section(u',', 0, 0) + QStringLiteral(".dll");
    QString result = classes.readString(sub, QString());
    if (result.endsWith(QLatin1StringView("mscoree.dll"), Qt::CaseInsensitive))
        return {};
    if (sideBySide && (result.contains(u'\\') || result.contains(u'/'))) {
        if (!UpdaterCommand(id, QString(), QStringLiteral("b"))) {
            settings::RegistryStore writable(settings::RegistryRoot::ClassesRoot, QStringLiteral("CLSID"));
            try {
                const QString bare = namePart(result);
                writable.writeString(sub, QString(), bare);
                return bare;
            } catch (const Error &) {
            }
        }
    }
    return result;
}

TVersion GetCOMVersion(const QString &id, bool sideBySide)
{
    return GetFileVersion(GetLocalFileName(id, sideBySide));
}

bool UpdateFile(const QString &fileName, const QString &sourceFolder, const QString &flags)
{
    const PlannedUpdate update = PlanUpdateFile(fileName, sourceFolder, flags);
    return UpdateFile2(update.source, update.destination, update.flags);
}

bool UpdateFile2(const QString &source, const QString &destination, const QString &flags)
{
    // A file to be registered or run must come from a trusted source, and the user says yes
    // to it, before anything is deleted, fetched or handed to the service.
    if (!ConfirmUpdate({source, destination, flags}))
        return false;
    if (UpdaterCommand(source, destination, flags))
        return true;
    const bool exists = QFileInfo::exists(destination);
    const bool keep = hasFlag(flags, u'n') && exists;
    if (exists && !keep && !hasFlag(flags, u'p') && SameFile(source, destination))
        throw Error(QStringLiteral("Source and destination files are the same: ") + destination);
    if (hasFlag(flags, u'p')) {
        if (exists && hasFlag(flags, u'u'))
            RegisterObject(destination, true);
        if (exists && !keep) {
            ClearReadOnly(destination);
            if (!QFile::remove(destination))
                throw Error(QStringLiteral("File cannot be updated: ") + destination);
        }
        return true;
    }
    bool result = true;
    if (keep) {
        if (hasFlag(flags, u'u'))
            RegisterObject(destination, true);
        if (hasFlag(flags, u'r'))
            result = RegisterObject(destination, false);
    } else {
        replaceInstalled(source, destination, flags, exists);
    }
    if (result && hasFlag(flags, u'e')) {
        // A fetched file arrives without the mode bit that lets it run here.
        QFile::setPermissions(destination, QFile::permissions(destination) | QFileDevice::ExeOwner);
        result = RunImage(QuoteFileName(destination), kPipeWaitMs, QString(), ShowState::Normal);
    }
    if (hasFlag(flags, u'd'))
        QFile::remove(destination);
    return result;
}

} // namespace zv
