/*
 * Chooses the viewer for a new web view and holds two process-wide hooks, the viewer factory and
 * the download rule. Each hook starts empty, and its setter returns the previous one so that a
 * caller can put it back.
 */
#include "platform/web/WebView.h"

#include "platform/web/BrowserEngine.h"
#include "platform/web/TextBrowserView.h"

#include <utility>

namespace zv::web {
namespace {

// Made on the first call, so it can be used even while other static objects are being set up.
WebViewFactory &factorySlot()
{
    static WebViewFactory factory;
    return factory;
}

DownloadRule &downloadRuleSlot()
{
    static DownloadRule rule;
    return rule;
}

} // namespace

WebView::WebView(QWidget *parent)
    : QWidget(parent)
{
}

WebView::~WebView() = default;

bool isWebPage(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool isWebAddress(const QString &address)
{
    const QString text = address.trimmed();
    return !text.isEmpty() && isWebPage(QUrl::fromUserInput(text));
}

WebView *createWebView(QWidget *parent)
{
    // A factory set by the program comes before the engine, which is then not even looked for.
    if (const WebViewFactory &factory = factorySlot())
        return factory(parent);
    if (const WebViewFactory engine = engineFactory())
        return engine(parent);
    return new TextBrowserView(parent);
}

WebViewFactory setWebViewFactory(WebViewFactory factory)
{
    return std::exchange(factorySlot(), std::move(factory));
}

// An empty result means the download may go ahead; without a rule every address is refused.
QString downloadRefusal(const QString &address)
{
    if (const DownloadRule &rule = downloadRuleSlot())
        return rule(address);
    return QStringLiteral("no trusted sources are known to this program.");
}

DownloadRule setDownloadRule(DownloadRule rule)
{
    return std::exchange(downloadRuleSlot(), std::move(rule));
}

} // namespace zv::web
