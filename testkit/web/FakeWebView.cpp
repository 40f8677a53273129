/*
 * Stands in for the browser in tests: navigate() only notes the address and turns busy on, and
 * complete() later settles the page and raises the signal.
 */
#include "testkit/web/FakeWebView.h"

#include "platform/web/WebSettings.h"

namespace zv::testkit {

FakeWebView::FakeWebView(QWidget *parent)
    : web::WebView(parent)
{
    setObjectName(QStringLiteral("fakeWebView"));
}

void FakeWebView::navigate(const QString &address)
{
    m_navigations << address;
    m_pending = address;
    m_busy = true;
}

void FakeWebView::stop()
{
    m_actions << QStringLiteral("stop");
    m_busy = false;
}

void FakeWebView::goSearch()
{
    m_actions << QStringLiteral("search");
    navigate(web::searchPage());
}

void FakeWebView::complete(const QString &title, const QString &address)
{
    m_address = address.isEmpty() ? m_pending : address;
    m_title = title;
    // Cleared before the signal, so its slots see the load as finished.
    m_busy = false;
    Q_EMIT downloadComplete();
}

FakeWebViews::FakeWebViews()
{
    m_previous = web::setWebViewFactory([this](QWidget *parent) {
        auto *view = new FakeWebView(parent);
        m_made << view;
        return view;
    });
}

FakeWebViews::~FakeWebViews()
{
    // Nested instances must end in reverse order, since each puts back the factory it found.
    web::setWebViewFactory(std::move(m_previous));
}

} // namespace zv::testkit
