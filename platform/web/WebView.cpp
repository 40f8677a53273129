#include "platform/web/WebView.h"

#include "platform/web/BrowserEngine.h"
#include "platform/web/TextBrowserView.h"

#include <utility>

namespace zv::web {
namespace {

WebViewFactory &factorySlot()
{
    static WebViewFactory factory;
    return factory;
}

} // namespace

WebView::WebView(QWidget *parent)
    : QWidget(parent)
{
}

WebView::~WebView() = default;

WebView *createWebView(QWidget *parent)
{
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

} // namespace zv::web
