#include "platform/web/WebEngineView.h"

#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"
#include "platform/web/WebSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QStackedLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace zv::web {
namespace {

const QString blankAddress = QStringLiteral("about:blank");
const QString refusedAddress = QStringLiteral("Only web pages (http and https addresses) can be opened here.");

// A frame inside a page may also hold an empty or in-page document.
bool isFrameAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return isWebPage(url) || scheme == QLatin1String("about") || scheme == QLatin1String("data")
        || scheme == QLatin1String("blob");
}

// Qt WebEngine's own set-up, which a program runs before its application object when it
// links the engine; this library is loaded later. Not in Qt's public headers.
} // namespace
} // namespace zv::web
namespace QtWebEngineCore {
Q_DECL_IMPORT void initialize();
}
namespace zv::web {
namespace {

// Before the first profile. The engine shares an OpenGL context with the application's
// windows, which a program linking the engine makes at its start: without it Chromium
// crashes on a display that has OpenGL. Where there is none (the offscreen platform) the
// engine turns the GPU off itself and draws in software, with no switch needed.
// Chromium reads its switches once; it is kept from the network on its own: no component
// updates, reliability reports, pings or other background requests.
void prepareEngine()
{
    QtWebEngineCore::initialize();
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const QList<QByteArray> present = flags.split(' ');
    for (const char *own : {"--disable-background-networking", "--disable-component-update",
                            "--disable-domain-reliability", "--no-pings"}) {
        if (!present.contains(own))
            flags += ' ' + QByteArray(own);
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

// Keeps whatever the computer itself holds out of pages: only the web's own schemes load,
// and Chromium's (its PDF viewer is built of chrome: and chrome-extension: pages, which web
// pages cannot reach). Local files are refused by Chromium already; Qt's resources (qrc:)
// would not be.
class LocalResourceBlocker : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        static const QStringList allowed = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ws"),
                                            QStringLiteral("wss"),  QStringLiteral("data"),  QStringLiteral("blob"),
                                            QStringLiteral("chrome"), QStringLiteral("chrome-extension")};
        if (!allowed.contains(info.requestUrl().scheme().toLower()))
            info.block(true);
    }
};

QPointer<QWebEngineProfile> s_profile;

void releaseProfile()
{
    // Before Qt WebEngine shuts down, which its own clean-up at exit does.
    delete s_profile.data();
}

// A page that opens only web pages; a refused link of the page is handed to its viewer.
class WebOnlyPage : public QWebEnginePage
{
public:
    WebOnlyPage(QWebEngineProfile *profile, QObject *parent, std::function<void(const QUrl &)> refused)
        : QWebEnginePage(profile, parent)
        , m_refused(std::move(refused))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (!isMainFrame)
            return isFrameAddress(url);
        if (isWebPage(url) || url.toString().compare(blankAddress, Qt::CaseInsensitive) == 0)
            return true;
        // Told after the engine's own call has returned.
        QMetaObject::invokeMethod(this, [this, url] { m_refused(url); }, Qt::QueuedConnection);
        return false;
    }

private:
    std::function<void(const QUrl &)> m_refused;
};

} // namespace

QWebEngineProfile *WebEngineView::sharedProfile()
{
    if (s_profile)
        return s_profile;
    prepareEngine();
    // A profile without a storage name is kept in memory only.
    s_profile = new QWebEngineProfile;
    qAddPostRoutine(releaseProfile);
    s_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    s_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    s_profile->setUrlRequestInterceptor(new LocalResourceBlocker(s_profile));
    QWebEngineSettings *settings = s_profile->settings();
    // The PDF viewer is a plug-in: without plug-ins a PDF handout would be a download.
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
    // Popups only when the user asks for them; they open in the viewer itself.
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    // A file dropped on the page would open it.
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    return s_profile;
}

WebEngineView::WebEngineView(QWidget *parent)
    : WebView(parent)
    , m_stack(new QStackedLayout(this))
    , m_view(new QWebEngineView(this))
    , m_problem(new QPlainTextEdit(this))
{
    m_view->setObjectName(QStringLiteral("pageView"));
    m_page = new WebOnlyPage(sharedProfile(), m_view, [this](const QUrl &url) { refuseLink(url.toString()); });
    m_view->setPage(m_page);
    m_problem->setObjectName(QStringLiteral("problemView"));
    m_problem->setReadOnly(true);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_view);
    m_stack->addWidget(m_problem);
    setFocusProxy(m_view);

    using ui::guarded;
    connect(m_page, &QWebEnginePage::loadingChanged, this, guarded(this, &WebEngineView::onLoadingChanged));
    connect(m_page, &QWebEnginePage::newWindowRequested, this, guarded([this](QWebEngineNewWindowRequest &request) {
                navigate(request.requestedUrl().toString());
            }));
    connect(m_page, &QWebEnginePage::printRequested, this, guarded(this, &WebEngineView::print));
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            guarded([this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status != QWebEnginePage::NormalTerminationStatus)
                    showProblem(m_view->url().toString(), QStringLiteral("The page stopped working and is no longer shown."));
            }));
    connect(m_view, &QWebEngineView::printFinished, this, guarded(this, &WebEngineView::onPrintFinished));
    connect(m_page->profile(), &QWebEngineProfile::downloadRequested, this,
            guarded(this, &WebEngineView::onDownloadRequested));
}

WebEngineView::~WebEngineView()
{
    // The page goes before the view that shows it.
    m_page->disconnect(this);
    delete m_page;
}

void WebEngineView::navigate(const QString &address)
{
    stop();
    const QString text = address.trimmed();
    if (text.isEmpty() || text.compare(blankAddress, Qt::CaseInsensitive) == 0) {
        m_busy = true;
        m_view->setUrl(QUrl(blankAddress));
        return;
    }
    const QUrl url = QUrl::fromUserInput(text);
    if (!isWebPage(url)) {
        showProblem(text, refusedAddress);
        return;
    }
    m_busy = true;
    m_view->setUrl(url);
}

void WebEngineView::goBack()
{
    // A refused address stands in front of the page before it.
    if (!m_problemAddress.isEmpty()) {
        showPage();
        Q_EMIT downloadComplete();
        return;
    }
    if (m_view->history()->canGoBack())
        m_view->back();
}

void WebEngineView::goForward()
{
    if (m_problemAddress.isEmpty() && m_view->history()->canGoForward())
        m_view->forward();
}

void WebEngineView::print()
{
    // The engine prints after the call has returned; one print at a time.
    if (m_printer)
        return;
    auto printer = std::make_unique<QPrinter>();
    QPrintDialog dialog(printer.get(), this);
    if (ui::runModal(dialog) != QDialog::Accepted)
        return;
    m_printer = std::move(printer);
    m_view->print(m_printer.get());
}

void WebEngineView::stop()
{
    if (!m_busy)
        return;
    // Its end still comes from the engine, after this call; it is no load that ended.
    m_stoppedAddress = m_view->url().toString();
    m_busy = false;
    m_page->triggerAction(QWebEnginePage::Stop);
}

void WebEngineView::goSearch()
{
    navigate(searchPage());
}

QString WebEngineView::address() const
{
    return m_problemAddress.isEmpty() ? m_view->url().toString() : m_problemAddress;
}

QString WebEngineView::title() const
{
    return m_problemAddress.isEmpty() ? m_view->title() : QStringLiteral("Page not shown");
}

void WebEngineView::focusView()
{
    m_stack->currentWidget()->setFocus();
}

QString WebEngineView::problemText() const
{
    return m_problemAddress.isEmpty() ? QString() : m_problem->toPlainText();
}

void WebEngineView::showProblem(const QString &address, const QString &problem)
{
    m_busy = false;
    m_problemAddress = address.isEmpty() ? blankAddress : address;
    m_problem->setPlainText(problem + QStringLiteral("\n\n") + address);
    m_stack->setCurrentWidget(m_problem);
    Q_EMIT downloadComplete();
}

void WebEngineView::showPage()
{
    m_problemAddress.clear();
    m_stack->setCurrentWidget(m_view);
}

void WebEngineView::refuseLink(const QString &address)
{
    stop();
    showProblem(address, refusedAddress);
}

void WebEngineView::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_stoppedAddress.clear();
        m_busy = true;
        showPage();
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        if (!m_stoppedAddress.isEmpty() && info.url().toString() == m_stoppedAddress) {
            m_stoppedAddress.clear();
            return;
        }
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus:
        break;
    }
    // A failed page shows the engine's own error page; a page turned into a download ends too.
    m_busy = false;
    Q_EMIT downloadComplete();
}

void WebEngineView::onDownloadRequested(QWebEngineDownloadRequest *download)
{
    if (download->page() != m_page)
        return;
    const QUrl url = download->url();
    const QString name = download->downloadFileName();
    const QString caption = QStringLiteral("Save File");
    // Files a page makes itself (data:, blob:) have no source the trusted sources could name.
    const QString refusal = isWebPage(url) ? downloadRefusal(url.toString())
                                              : QStringLiteral("it does not come from a web address.");
    if (!refusal.isEmpty()) {
        download->cancel();
        ui::messageBox(QStringLiteral("The file %1 is not saved: %2").arg(name, refusal), caption, ui::MB_ICONEXCLAMATION,
                       this);
        return;
    }
    const QString path = ui::chooseSaveFile(caption, QDir(download->downloadDirectory()).filePath(name),
                                            QStringLiteral("All files (*)"), QString(), this);
    if (path.isEmpty()) {
        download->cancel();
        return;
    }
    const QFileInfo target(path);
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    const QPointer<QWebEngineDownloadRequest> watched(download);
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, ui::guarded([this, watched, caption] {
                if (watched && watched->state() == QWebEngineDownloadRequest::DownloadInterrupted)
                    ui::messageBox(QStringLiteral("The file %1 could not be saved: %2")
                                       .arg(QDir(watched->downloadDirectory()).filePath(watched->downloadFileName()),
                                            watched->interruptReasonString()),
                                   caption, ui::MB_ICONEXCLAMATION, this);
            }));
    download->accept();
}

void WebEngineView::onPrintFinished(bool success)
{
    m_printer.reset();
    if (!success)
        ui::messageBox(QStringLiteral("The page could not be printed."), QStringLiteral("Print"), ui::MB_ICONEXCLAMATION, this);
}

} // namespace zv::web

// What the plain viewer's factory looks up when it loads this library.
extern "C" ZV_PLATFORM_EXPORT zv::web::WebView *zvCreateEngineView(QWidget *parent)
{
    return new zv::web::WebEngineView(parent);
}
