// Update locations from arbitrary text: path expansion, the server file of a class, source
// addresses and the trust check on them, the updater service's reply and the command split
// of RunImage. Nothing may crash; a login never shows; a quoted program name stays one
// argument; and a source found trusted lies below the trusted roots.

#include "FuzzInput.h"

#include "common/update/FileUpdate.h"
#include "common/update/UpdateTrust.h"
#include "platform/com/RegistrationStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdlib>

namespace {

zv::UpdateSources s_sources;
QString s_root;

const QString kMarker = QStringLiteral("Pw7qZ");

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Made here, so they go at exit before the Qt state they were made with.
    static QCoreApplication app(*argc, *argv);
    // Settings (the class registrations GetLocalFileName reads) in a folder of our own.
    static QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("ZV_FUZZ_ROOT", dir.path().toLocal8Bit());
    QDir(dir.path()).mkpath(QStringLiteral("repo/sub"));
    QDir(dir.path()).mkpath(QStringLiteral("other"));
    QFile::link(dir.filePath(QStringLiteral("other")), dir.filePath(QStringLiteral("repo/out")));
    s_root = QFileInfo(dir.filePath(QStringLiteral("repo"))).canonicalFilePath();
    zv::com::SettingsRegistrationStore().write({QUuid::fromString(QStringLiteral("{11111111-2222-3333-4444-555555555555}")),
                                                QStringLiteral("Some.Class"), QStringLiteral("Some class"),
                                                dir.filePath(QStringLiteral("repo/lib.so"))});
    s_sources = {s_root,
                 {QStringLiteral("https://objects.example.org/zv"), QStringLiteral("http://mirror.example.org:8080/zv/"),
                  QStringLiteral("ftp://files.example.org/pub")}};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const int kind = in.smallInt(0, 3);
    const QString text = in.text();
    const QString rest = in.text();

    const QString expanded = zv::ExpandUpdatePath(text);
    if (!text.isEmpty() && !text.contains(QLatin1Char('%')) && !text.contains(QLatin1String("://"))
        && !expanded.startsWith(QLatin1Char('/')))
        std::abort();

    const QString file = zv::GetLocalFileName(text, false);
    if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) && file != text.mid(5))
        std::abort();

    // A source with a login: the password never shows, in the address shown or a refusal.
    const QString scheme = kind == 0 ? QStringLiteral("ftp://") : kind == 1 ? QStringLiteral("https://")
                         : kind == 2 ? QStringLiteral("http://") : QString();
    const QString source = kind == 3 ? text : scheme + QStringLiteral("joe:") + kMarker + QLatin1Char('@') + text;
    const int inRest = int(text.count(kMarker));
    if (kind != 3 && int(zv::DisplaySource(source).count(kMarker)) > inRest)
        std::abort();
    const QString refusal = zv::UpdateSourceRefusal(source, s_sources);
    if (kind != 3 && int(refusal.count(kMarker)) > inRest)
        std::abort();
    if (kind == 0)
        (void)zv::FtpTransferUrl(source);
    // A local source found trusted is the default source folder or below it, links resolved.
    if (kind == 3 && refusal.isEmpty() && !text.contains(QLatin1String("://"))) {
        const QFileInfo info(zv::ExpandUpdatePath(text));
        const QString path = info.canonicalFilePath().isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                                                                 : info.canonicalFilePath();
        if (path != s_root && !path.startsWith(s_root + QLatin1Char('/')))
            std::abort();
    }

    const QString reply = zv::DecodeUpdaterReply(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (reply.size() > 256 || reply.contains(QChar(0)))
        std::abort();

    // A program name quoted as the registration and the "e" flag quote it stays one argument.
    if (!rest.isEmpty() && !rest.contains(QLatin1Char('"'))) {
        const QStringList args = zv::SplitCommandLine(zv::QuoteFileName(rest) + QStringLiteral(" /regserver"));
        if (args != QStringList{rest, QStringLiteral("/regserver")})
            std::abort();
    }
    (void)zv::SplitCommandLine(text);
    return 0;
}
