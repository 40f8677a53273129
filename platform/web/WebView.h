#pragma once

#include "platform/Export.h"

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

namespace zv::web {

// The embedded browser of the web-reference forms: navigation, history, printing and the
// page's address and title. Operations never fail towards the caller: a refused or failed
// page is shown as a page of its own, and back or forward without history do nothing.
class ZV_PLATFORM_EXPORT WebView : public QWidget
{
    Q_OBJECT
public:
    explicit WebView(QWidget *parent = nullptr);
    ~WebView() override;

    // Opens an address; only http and https pages are fetched. Empty opens a blank page.
    virtual void navigate(const QString &address) = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    // Prints the page after the print dialog.
    virtual void print() = 0;
    // Ends the load in progress; the page shown stays.
    virtual void stop() = 0;
    // Opens the browser's own search page.
    virtual void goSearch() = 0;
    virtual bool isBusy() const = 0;
    // The page shown (after redirections), and its title.
    virtual QString address() const = 0;
    virtual QString title() const = 0;
    // Gives the page the keyboard focus.
    virtual void focusView() = 0;

Q_SIGNALS:
    // After every load that ended, also one that failed (its error page is then shown).
    void downloadComplete();
};

// The browser's one rule for the pages it opens: an http or https address with a host. Typed
// text is read as the address box reads it (no scheme means http); "about:blank" is no page.
ZV_PLATFORM_EXPORT bool isWebPage(const QUrl &url);
ZV_PLATFORM_EXPORT bool isWebAddress(const QString &address);

// Makes the browser of a form: the browser engine (scripts, style sheets, images, PDF), or the
// plain viewer where the engine cannot run; a test installs its own.
using WebViewFactory = std::function<WebView *(QWidget *parent)>;
ZV_PLATFORM_EXPORT WebView *createWebView(QWidget *parent);
// Installs a factory (an empty one restores the default); returns the one it replaces.
ZV_PLATFORM_EXPORT WebViewFactory setWebViewFactory(WebViewFactory factory);

// Whether a file a page sends may be saved, from the web address it comes from: empty when it
// may, otherwise the reason. The program's trusted sources decide, and they are kept above
// this library, which installs the rule; until one is installed nothing is saved.
using DownloadRule = std::function<QString(const QString &address)>;
ZV_PLATFORM_EXPORT QString downloadRefusal(const QString &address);
// Installs a rule (an empty one refuses every file again); returns the one it replaces.
ZV_PLATFORM_EXPORT DownloadRule setDownloadRule(DownloadRule rule);

} // namespace zv::web
