#include "common/help/HelpSupport.h"

#include "common/help/HelpWindow.h"
#include "common/help/TzvHelpViewer.h"
#include "platform/InstallPaths.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace zv {

namespace {

QString s_applicationHelpFile;

QString fileOf(const QString &helpFile)
{
    return helpFile.section(QLatin1Char('>'), 0, 0).trimmed();
}

// The folder of a help file's pages: the file taken as a folder, or the folder of its base name.
QString pagesFolder(const QString &file)
{
    const QFileInfo info(file);
    const QString folder = info.isDir() ? file : QDir(info.path()).filePath(info.completeBaseName());
    const QFileInfo folderInfo(folder);
    return folderInfo.isDir() ? folderInfo.canonicalFilePath() : QString();
}

// The same help file's name in the installed help folder (share/zv/help); empty when the
// runtime library's folder is not known.
QString installedHelpFile(const QString &file)
{
    const QString data = install::dataFolder();
    return data.isEmpty() ? QString() : data + QStringLiteral("/help/") + QFileInfo(file).fileName();
}

} // namespace

bool IsHtmlHelpFile(const QString &helpFile)
{
    return fileOf(helpFile).endsWith(QLatin1String(".chm"), Qt::CaseInsensitive);
}

QString HelpFolder(const QString &helpFile)
{
    if (!IsHtmlHelpFile(helpFile))
        return {};
    QString file = fileOf(helpFile);
    if (QFileInfo(file).isRelative())
        file = QDir(QCoreApplication::applicationDirPath()).filePath(file);
    const QString folder = pagesFolder(file);
    if (!folder.isEmpty())
        return folder;
    // An installed program's pages lie in the suite's data folder, not beside the program.
    const QString installed = installedHelpFile(file);
    return installed.isEmpty() ? QString() : pagesFolder(installed);
}

QString HelpInstallFolder(const QString &helpFile)
{
    QString file = fileOf(helpFile);
    if (QFileInfo(file).isRelative())
        file = QDir(QCoreApplication::applicationDirPath()).filePath(file);
    const QString data = install::dataFolder();
    if (!data.isEmpty() && QFileInfo(data).isDir())
        file = installedHelpFile(file);
    return QDir::cleanPath(file);
}

QString HelpPagePath(const QString &topic, const QString &helpFile)
{
    const QString folder = HelpFolder(helpFile);
    if (folder.isEmpty() || topic.contains(QChar(0)))
        return {};
    const QString name = topic.isEmpty() ? QStringLiteral("index.htm") : topic + QStringLiteral(".htm");
    // A topic is a page name, never a way out: the canonical page must lie inside the folder.
    const QFileInfo page(QDir(folder).filePath(name));
    const QString path = page.canonicalFilePath();
    if (path.isEmpty() || !QFileInfo(path).isFile() || !IsInsideFolder(path, folder) || path == folder)
        return {};
    return path;
}

QRect HelpWindowGeometry(const QRect &workArea)
{
    const int dx = workArea.width() / 5;
    const int dy = workArea.height() / 5;
    return QRect(workArea.left() + dx, workArea.top() + dy, workArea.width() - 2 * dx, workArea.height() - 2 * dy);
}

bool DisplayHelp(int context, const QString &helpFile)
{
    if (!IsHtmlHelpFile(helpFile))
        return false; // no WinHelp engine here
    return DisplayTopic(context != 0 ? QString::number(context) : QString(), helpFile);
}

bool DisplayTopic(const QString &topic, const QString &helpFile)
{
    if (!IsHtmlHelpFile(helpFile))
        return false;
    // Without its pages a help request would do nothing at all: say where they belong.
    const QString contents = HelpPagePath(QString(), helpFile);
    if (contents.isEmpty()) {
        ui::messageBox(QStringLiteral("Help is not installed: ") + HelpInstallFolder(helpFile), QStringLiteral("Help"),
                       ui::MB_OK | ui::MB_ICONINFORMATION);
        return false;
    }
    QString page = HelpPagePath(topic, helpFile);
    if (page.isEmpty()) {
        // A topic without its own page shows the contents; one that leads out shows nothing.
        const QString folder = HelpFolder(helpFile);
        const QString wanted = QDir::cleanPath(QDir(folder).filePath(topic + QStringLiteral(".htm")));
        if (topic.contains(QChar(0)) || QFileInfo::exists(wanted) || !IsInsideFolder(wanted, folder) || wanted == folder)
            return false;
        page = contents;
    }
    HelpWindow &window = HelpWindow::instance();
    // A modal form blocks every other window: the help opened from it belongs to it.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal != &window && window.parentWidget() != modal)
        window.setParent(modal, Qt::Window);
    if (!window.showPage(HelpFolder(helpFile), page))
        return false;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window.setGeometry(HelpWindowGeometry(screen->availableGeometry()));
    ui::showModeless(window);
    return true;
}

void RegisterHelpViewer(bool doRegister)
{
    TzvHelpViewer &viewer = TzvHelpViewer::instance();
    if (doRegister)
        viewer.Register();
    else
        viewer.Unregister();
}

QString ApplicationHelpFile()
{
    return s_applicationHelpFile;
}

void SetApplicationHelpFile(const QString &helpFile)
{
    s_applicationHelpFile = helpFile;
}

} // namespace zv
