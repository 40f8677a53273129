#include "common/help/HelpWindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace zv {

namespace {

QPointer<HelpWindow> s_window;

// The canonical local file a URL names, or empty when it is no local file or does not exist.
QString localCanonical(const QUrl &url)
{
    if (!url.isLocalFile() && !url.scheme().isEmpty())
        return {};
    return QFileInfo(url.toLocalFile()).canonicalFilePath();
}

// A text browser that reads nothing from outside its help folder: pages, style sheets and
// images all go through loadResource.
class HelpBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;

    QString root;

    QVariant loadResource(int type, const QUrl &name) override
    {
        const QUrl url = source().isValid() && name.isRelative() ? source().resolved(name) : name;
        const QString path = localCanonical(url);
        if (path.isEmpty() || root.isEmpty() || !IsInsideFolder(path, root) || path == root)
            return {};
        return QTextBrowser::loadResource(type, QUrl::fromLocalFile(path));
    }
};

} // namespace

bool IsInsideFolder(const QString &canonicalPath, const QString &canonicalFolder)
{
    if (canonicalPath.isEmpty() || canonicalFolder.isEmpty())
        return false;
    if (canonicalPath == canonicalFolder)
        return true;
    const QString prefix = canonicalFolder.endsWith(QLatin1Char('/')) ? canonicalFolder : canonicalFolder + QLatin1Char('/');
    return canonicalPath.startsWith(prefix);
}

HelpWindow &HelpWindow::instance()
{
    if (!s_window) {
        s_window = new HelpWindow;
        // The window has no owner; it goes when the program ends.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, s_window.data(), &QObject::deleteLater);
    }
    return *s_window;
}

HelpWindow *HelpWindow::current()
{
    return s_window.data();
}

HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(tr("Help"));
    auto *browser = new HelpBrowser(this);
    browser->setObjectName(QStringLiteral("browser"));
    browser->setOpenLinks(false);
    browser->setOpenExternalLinks(false);
    m_browser = browser;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
}

bool HelpWindow::showPage(const QString &folder, const QString &page)
{
    if (!IsInsideFolder(page, folder) || page == folder || !QFileInfo(page).isFile())
        return false;
    m_folder = folder;
    static_cast<HelpBrowser *>(m_browser)->root = folder;
    m_browser->setSource(QUrl::fromLocalFile(page));
    const QString title = m_browser->documentTitle();
    setWindowTitle(title.isEmpty() ? tr("Help") : title);
    return true;
}

QString HelpWindow::page() const
{
    return localCanonical(m_browser->source());
}

void HelpWindow::followLink(const QUrl &url)
{
    if (url.isRelative() && url.path().isEmpty() && url.hasFragment()) {
        m_browser->scrollToAnchor(url.fragment());
        return;
    }
    const QUrl target = url.isRelative() ? m_browser->source().resolved(url) : url;
    const QString path = localCanonical(target);
    if (!IsInsideFolder(path, m_folder) || path == m_folder || !QFileInfo(path).isFile())
        return; // other sites and files outside the help are not opened from help pages
    showPage(m_folder, path);
    if (target.hasFragment())
        m_browser->scrollToAnchor(target.fragment());
}

} // namespace zv
