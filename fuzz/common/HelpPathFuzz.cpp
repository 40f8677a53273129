// Help topics and help file names from arbitrary text: the page found for a topic is always
// a file inside the help folder, however the topic tries to leave it ("..", absolute paths,
// links, NULs, a window suffix), and a page outside is never reached.

#include "FuzzInput.h"

#include "common/help/HelpSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

QString s_helpFile;
QString s_folder;
QString s_secret;

void touch(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.write("<html><body>page</body></html>");
}

// Inside is the folder itself or below it, by the canonical names.
bool inside(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Made here, so they go at exit before the Qt state they were made with.
    static QCoreApplication app(*argc, *argv);
    // A help file "zvManager.chm" whose pages sit in the folder "zvManager" beside it, with a
    // link that points out of it and a page next to the folder that no topic may reach.
    static QTemporaryDir dir;
    const QDir root(dir.path());
    root.mkpath(QStringLiteral("zvManager/sub"));
    touch(root.filePath(QStringLiteral("zvManager/index.htm")));
    touch(root.filePath(QStringLiteral("zvManager/1234.htm")));
    touch(root.filePath(QStringLiteral("zvManager/sub/topic.htm")));
    touch(root.filePath(QStringLiteral("secret.htm")));
    QFile::link(root.filePath(QStringLiteral("secret.htm")), root.filePath(QStringLiteral("zvManager/out.htm")));
    QFile::link(root.path(), root.filePath(QStringLiteral("zvManager/up")));
    s_helpFile = root.filePath(QStringLiteral("zvManager.chm"));
    s_folder = zv::HelpFolder(s_helpFile);
    s_secret = QFileInfo(root.filePath(QStringLiteral("secret.htm"))).canonicalFilePath();
    if (s_folder.isEmpty() || zv::HelpPagePath(QStringLiteral("sub/topic"), s_helpFile).isEmpty())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const int kind = in.smallInt(0, 2);
    const QString topic = in.text();
    const QString other = in.text();

    // The help file: ours, ours with a window suffix, or any text at all.
    const QString helpFile = kind == 0 ? s_helpFile : kind == 1 ? s_helpFile + QLatin1Char('>') + other : other;
    const QString folder = zv::HelpFolder(helpFile);
    if (!folder.isEmpty() && !zv::IsHtmlHelpFile(helpFile))
        std::abort();
    const QString page = zv::HelpPagePath(topic, helpFile);
    if (!page.isEmpty()) {
        // A file inside the folder, named canonically, never the folder and never the page
        // that sits beside it.
        if (folder.isEmpty() || page == folder || !inside(page, folder) || !QFileInfo(page).isFile())
            std::abort();
        if (page != QFileInfo(page).canonicalFilePath())
            std::abort();
        if (kind != 2 && page == s_secret)
            std::abort();
    }
    return 0;
}
