#pragma once

#include "platform/Export.h"
#include "platform/web/WebView.h"

#include <QString>

#include <memory>

class QPlainTextEdit;
class QPrinter;
class QStackedLayout;
class QWebEngineDownloadRequest;
class QWebEngineLoadingInfo;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

namespace zv::web {

// The browser engine's viewer: pages with their scripts, style sheets and images, and PDF
// documents in the engine's own viewer. Pages come over http and https only (links and
// new windows open in the viewer itself), nothing of the computer's own is loaded (local
// files, Qt resources), and a file the page sends for saving is saved only from a trusted
// source (Settings\TrustedSources), where the user chooses. All viewers of a process share one
// profile kept in memory: no cookies, cache or history are written to disk.
class ZV_PLATFORM_EXPORT WebEngineView : public WebView
{
    Q_OBJECT
public:
    explicit WebEngineView(QWidget *parent = nullptr);
    ~WebEngineView() override;

    void navigate(const QString &address) override;
    void goBack() override;
    void goForward() override;
    void print() override;
    void stop() override;
    void goSearch() override;
    bool isBusy() const override { return m_busy; }
    QString address() const override;
    QString title() const override;
    void focusView() override;

    QWebEngineView *engineView() const { return m_view; }
    // The text shown instead of a page that was refused (empty while a page is shown).
    QString problemText() const;

    // The profile the viewers share, made on first use.
    static QWebEngineProfile *sharedProfile();

private:
    void showProblem(const QString &address, const QString &problem);
    void showPage();
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onDownloadRequested(QWebEngineDownloadRequest *download);
    void onPrintFinished(bool success);
    void refuseLink(const QString &address);

    QStackedLayout *m_stack = nullptr;
    QWebEngineView *m_view = nullptr;
    QWebEnginePage *m_page = nullptr;
    QPlainTextEdit *m_problem = nullptr;
    std::unique_ptr<QPrinter> m_printer; // while a print runs
    QString m_problemAddress;
    QString m_stoppedAddress; // the load stop() ended, whose end is still to come
    bool m_busy = false;
};

} // namespace zv::web
