#include "common/help/HelpSupport.h"

#include "common/help/HelpWindow.h"
#include "common/help/TzvHelpViewer.h"
#include "platform/ui/Prompts.h"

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
    const QFileInfo info(file);
    const QString folder = info.isDir() ? file : QDir(info.path()).filePath(info.completeBaseName());
    const QFileInfo folderInfo(folder);
    return folderInfo.isDir() ? folderInfo.canonicalFilePath() : QString();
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
    const QString page = HelpPagePath(topic, helpFile);
    if (page.isEmpty())
        return false;
    HelpWindow &window = HelpWindow::instance();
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
