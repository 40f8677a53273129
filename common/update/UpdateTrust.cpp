/*
 * Decides whether an update that registers or runs its file may go ahead: first by where it comes
 * from, then by the user's answer. PlanUpdateFile settles the source and destination,
 * UpdateSourceRefusal compares the source with the shared s_sources, and ConfirmUpdate asks unless
 * a living UpdateApproval already covers the update. Checks read s_sources at the time they run,
 * so SetUpdateSources has to come before them.
 */
#include "common/update/UpdateTrust.h"

#include "common/update/FileUpdate.h"
#include "common/update/UpdateText.h"
#include "common/utility/Utility.h"
#include "platform/Error.h"
#include "platform/text/AsciiCase.h"
#include "platform/web/WebView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <curl/curl.h>

#include <memory>
#include <optional>

namespace zv {
namespace {

UpdateSources s_sources;
// Not owned: an approval enters in its constructor and leaves in its destructor, so the list holds
// only living objects.
QList<const UpdateApproval *> s_approvals;

// Local is also what remains for text with none of the three known prefixes; it is then compared
// as a file path.
enum class Transport { Local, Https, Plain };

using updateText::hasFlag;
using updateText::startsWithNoCase;

Transport transportOf(const QString &source)
{
    if (startsWithNoCase(source, QLatin1StringView("https://")))
        return Transport::Https;
    if (startsWithNoCase(source, QLatin1StringView("http://")) || startsWithNoCase(source, QLatin1StringView("ftp://")))
        return Transport::Plain;
    return Transport::Local;
}

// A location split by libcurl itself, so what is checked is what the fetch will ask for.
struct Address
{
    QString scheme;
    QString host;
    QString port;
    QString path; // decoded
};

QString urlPart(CURLU *url, CURLUPart part, unsigned flags)
{
    // libcurl allocates the text, so it is copied and then released with curl_free. A part that is
    // absent comes back empty.
    char *text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK || !text)
        return {};
    const QString out = QString::fromUtf8(text);
    curl_free(text);
    return out;
}

std::optional<Address> parseAddress(const QString &location)
{
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    if (!url)
        return std::nullopt;
    const QByteArray bytes = location.toUtf8();
    // libcurl stops reading at a zero byte and would judge a shorter address than the one given,
    // so such text is refused.
    if (bytes.contains('\0') || curl_url_set(url.get(), CURLUPART_URL, bytes.constData(), 0) != CURLUE_OK)
        return std::nullopt;
    Address a;
    a.scheme = text::asciiLower(urlPart(url.get(), CURLUPART_SCHEME, 0));
    a.host = text::asciiLower(urlPart(url.get(), CURLUPART_HOST, 0));
    // The scheme's own port is filled in, so an https address with ":443" and one without a port
    // compare equal.
    a.port = urlPart(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    // Decoding comes before the split, so "%2e%2e" is seen as ".." and "%2F" as a separator.
    a.path = urlPart(url.get(), CURLUPART_PATH, CURLU_URLDECODE);
    if (a.host.isEmpty() || a.path.isEmpty())
        return std::nullopt;
    // Dot segments written with escapes survive libcurl's clean-up and a server may still
    // follow them; such a path is inside nothing.
    const QStringList segments = a.path.split(u'/');
    if (a.path.contains(u'\\') || segments.contains(QStringLiteral("..")) || segments.contains(QStringLiteral(".")))
        return std::nullopt;
    return a;
}

bool pathIsBelow(const QString &path, const QString &root)
{
    if (root.isEmpty())
        return false;
    if (path == root || root == QLatin1StringView("/"))
        return true;
    // The closing slash keeps the match to whole folder names: "/updates" covers "/updates/a.dll"
    // but not "/updates-old/a.dll".
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    return path.startsWith(prefix);
}

bool addressIsBelow(const Address &source, const QString &entry)
{
    // The entry is parsed by the same rules as the source; one that cannot be parsed covers
    // nothing. Scheme, host and port must be equal, and the path is compared with regard to case.
    const std::optional<Address> root = parseAddress(entry);
    return root && root->scheme == source.scheme && root->host == source.host && root->port == source.port
        && pathIsBelow(source.path, root->path);
}

// A folder or file as the system finally names it, so links cannot lead out of a root.
QString canonicalLocalPath(const QString &path)
{
    const QFileInfo info(ExpandUpdatePath(path));
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist; the absolute path with its dot
    // segments removed is used then.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool isLocation(const QString &entry)
{
    return entry.contains(QLatin1StringView("://"));
}

bool covers(const QString &entry, const QString &source, Transport transport)
{
    if (entry.isEmpty())
        return false;
    // A local source can match only entries without "://", and a remote one only entries that
    // parse as addresses.
    if (transport == Transport::Local)
        return !isLocation(entry) && pathIsBelow(canonicalLocalPath(source), canonicalLocalPath(entry));
    const QString address = startsWithNoCase(source, QLatin1StringView("ftp://")) ? FtpTransferUrl(source) : source;
    const std::optional<Address> parsed = parseAddress(address);
    return parsed && addressIsBelow(*parsed, entry);
}

QString describe(const PlannedUpdate &update)
{
    // All three values go into one arg call, so a "%1" inside a path is not taken for a
    // placeholder.
    return QStringLiteral("%1 (flags \"%2\", from %3)").arg(update.destination, update.flags, DisplaySource(update.source));
}

// Asks once for all the updates listed; true on Yes.
bool askUser(const QList<PlannedUpdate> &updates)
{
    QStringList lines;
    for (const PlannedUpdate &update : updates)
        lines << describe(update);
    return Confirm(QStringLiteral("These files will be registered or run on this computer:\n\n") + lines.join(u'\n')
                       + QStringLiteral("\n\nDo you want to go on?"),
                   QStringLiteral("Register Files"));
}

void refuseUntrusted(const PlannedUpdate &update)
{
    // The sources are read anew here, so a change made after an update was planned still counts.
    const QString refusal = UpdateSourceRefusal(update.source, CurrentUpdateSources());
    if (!refusal.isEmpty())
        throw Error(update.destination + QStringLiteral(" is not registered or run: ") + refusal);
}

// The updates that register or run their file, each from a trusted source; raises the
// refusal for the first that is not.
QList<PlannedUpdate> trustedUpdates(const QList<PlannedUpdate> &updates)
{
    QList<PlannedUpdate> out;
    for (const PlannedUpdate &update : updates) {
        if (!RegistersOrRuns(update))
            continue;
        refuseUntrusted(update);
        out << update;
    }
    return out;
}

// A file a web page sends is saved only from where an update may come from. The web view
// lives below this library, so the rule is handed to it when the library loads.
[[maybe_unused]] const bool s_downloadRuleInstalled = [] {
    // The rule reads the sources at each call, so it may be installed before SetUpdateSources has
    // run.
    web::setDownloadRule([](const QString &address) { return UpdateSourceRefusal(address, CurrentUpdateSources()); });
    return true;
}();

} // namespace

void SetUpdateSources(const UpdateSources &sources)
{
    s_sources = sources;
}

UpdateSources CurrentUpdateSources()
{
    return s_sources;
}

QStringList ParseTrustedSources(const QString &settingText)
{
    QStringList entries;
    for (const QString &piece : settingText.split(u';')) {
        const QString entry = piece.trimmed();
        // Empty pieces are dropped: "a; ;b;" gives the two entries "a" and "b".
        if (!entry.isEmpty())
            entries << entry;
    }
    return entries;
}

QString UpdateSourceRefusal(const QString &source, const UpdateSources &sources)
{
    const QString setting = QString::fromLatin1(kTrustedSourcesSetting);
    const Transport transport = transportOf(source);
    const QString shown = DisplaySource(source);
    bool listed = false;
    for (const QString &entry : sources.trustedSources)
        listed = listed || covers(entry, source, transport);
    // Plain transport passes only through a listed entry; matching the default source is not
    // enough, and the message says so.
    if (transport == Transport::Plain) {
        if (listed)
            return {};
        return QStringLiteral("%1 comes over plain http or ftp, which only a location listed in %2 allows.").arg(shown, setting);
    }
    // An empty default source covers nothing, so with no entries listed every source is refused.
    if (listed || covers(sources.defaultSource, source, transport))
        return {};
    return QStringLiteral("its source %1 is neither the default source path nor a trusted source; "
                          "the location can be allowed in %2.")
        .arg(shown, setting);
}

QString DisplaySource(const QString &source)
{
    if (!isLocation(source))
        return source;
    const QString address = startsWithNoCase(source, QLatin1StringView("ftp://")) ? FtpTransferUrl(source) : source;
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    const QByteArray bytes = address.toUtf8();
    if (url && !bytes.contains('\0') && curl_url_set(url.get(), CURLUPART_URL, bytes.constData(), 0) == CURLUE_OK) {
        // Setting a part to null removes it, so the address can appear in messages and questions
        // without its login.
        curl_url_set(url.get(), CURLUPART_USER, nullptr, 0);
        curl_url_set(url.get(), CURLUPART_PASSWORD, nullptr, 0);
        curl_url_set(url.get(), CURLUPART_OPTIONS, nullptr, 0);
        const QString shown = urlPart(url.get(), CURLUPART_URL, 0);
        if (!shown.isEmpty())
            return shown;
    }
    // Not a location the fetch can read: shown up to its authority, so no login shows.
    const qsizetype begin = address.indexOf(QLatin1StringView("://")) + 3;
    return address.left(begin) + QStringLiteral("...");
}

PlannedUpdate PlanUpdateFile(const QString &fileName, const QString &sourceFolder, const QString &flags)
{
    QString name = fileName;
    // With one kind of separator, the last "/" finds the bare name whichever way the caller wrote
    // the path.
    name.replace(u'\\', u'/');
    const QString bare = name.mid(name.lastIndexOf(u'/') + 1);
    // The destination is the chosen folder and a plain name in it, never a path that leaves it.
    if (bare.isEmpty() || bare == QLatin1StringView(".") || bare == QLatin1StringView(".."))
        throw Error(QStringLiteral("File cannot be updated: ") + fileName);
    QString source;
    // A name with a folder part is its own source and sourceFolder is ignored: "sub/a.dll" is read
    // from "sub", while the destination keeps only "a.dll".
    if (name.contains(u'/')) {
        source = name;
    } else {
        source = sourceFolder;
        if (!source.isEmpty() && !source.endsWith(u'/') && !source.endsWith(u'\\'))
            source += u'/';
        source += name;
    }
    QString folder;
    // The order decides when flags are combined: "xw" goes to the temporary folder, not to the
    // application's.
    if (hasFlag(flags, u'x'))
        folder = QDir::tempPath();
    else if (hasFlag(flags, u'w') || hasFlag(flags, u's'))
        folder = QCoreApplication::applicationDirPath();
    else
        folder = QDir::currentPath();
    // Both paths are expanded here, so what is checked and shown to the user is the final
    // location.
    return {ExpandUpdatePath(source), ExpandUpdatePath(folder + u'/' + bare), flags};
}

bool RegistersOrRuns(const PlannedUpdate &update)
{
    // "p" outweighs the others: "r" gives true, "rp" false.
    return !hasFlag(update.flags, u'p') && (hasFlag(update.flags, u'r') || hasFlag(update.flags, u'e'));
}

UpdateApproval::UpdateApproval()
{
    s_approvals.append(this);
}

UpdateApproval::~UpdateApproval()
{
    s_approvals.removeAll(this);
}

bool UpdateApproval::ask(const QList<PlannedUpdate> &updates)
{
    // Raises for an untrusted source before the user is asked, so a refusal leaves m_approved as
    // it was.
    const QList<PlannedUpdate> asked = trustedUpdates(updates);
    // With nothing to register or run there is no question, and the answer is yes.
    if (asked.isEmpty())
        return true;
    if (!askUser(asked))
        return false;
    m_approved += asked;
    return true;
}

bool UpdateApproval::ask(const QList<PlannedUpdate> &updates, const QString &question, const QString &caption)
{
    // Unlike the other overload, this one asks even when no update registers or runs, since the
    // question is the caller's own. The source check still comes first, and a "no" approves
    // nothing.
    const QList<PlannedUpdate> asked = trustedUpdates(updates);
    if (!Confirm(question, caption))
        return false;
    m_approved += asked;
    return true;
}

bool UpdateApproval::covers(const PlannedUpdate &update) const
{
    return m_approved.contains(update);
}

bool ConfirmUpdate(const PlannedUpdate &update)
{
    if (!RegistersOrRuns(update))
        return true;
    // The source is checked before the approvals, so an approved update is still refused if its
    // source has stopped being trusted since.
    refuseUntrusted(update);
    for (const UpdateApproval *approval : s_approvals) {
        if (approval->covers(update))
            return true;
    }
    // This answer is not stored; the same update is asked about again next time unless an approval
    // covers it.
    return askUser({update});
}

} // namespace zv
