#pragma once

#include "platform/Export.h"
#include "platform/web/WebView.h"

#include <QByteArray>
#include <QPointer>
#include <QStringList>

class QNetworkAccessManager;
class QNetworkReply;
class QTextBrowser;
class QUrl;

namespace zv::web {

// The plain viewer: pages fetched over http and https and shown by a text browser, which
// renders HTML without scripts, plug-ins or outside resources (no images, no style sheets,
// no local files). Links open in the viewer itself, again over http and https only.
class ZV_PLATFORM_EXPORT TextBrowserView : public WebView
{
    Q_OBJECT
public:
    explicit TextBrowserView(QWidget *parent = nullptr);
    ~TextBrowserView() override;

    void navigate(const QString &address) override;
    void goBack() override;
    void goForward() override;
    void print() override;
    void stop() override;
    void goSearch() override;
    bool isBusy() const override;
    QString address() const override { return m_address; }
    QString title() const override { return m_title; }
    void focusView() override;

    // The largest page fetched; a bigger one is refused (8 MB unless set).
    void setMaxPageBytes(qint64 bytes) { m_maxPageBytes = bytes; }
    // How long a load may stall before it is given up (30 s unless set).
    void setTransferTimeout(int ms) { m_transferTimeoutMs = ms; }

    QTextBrowser *textBrowser() const { return m_view; }

private:
    enum class Move { New, Back, Forward };

    void load(const QString &address, Move move);
    void onReadyRead();
    void onFinished();
    void showPage(const QString &address, const QString &title, const QString &html, bool plain);
    void showProblem(const QString &address, const QString &problem);
    void finish(const QString &address, const QString &title);
    void onAnchorClicked(const QUrl &link);

    QTextBrowser *m_view = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    Move m_move = Move::New;
    QString m_requested;
    QString m_address;
    QString m_title;
    QStringList m_back;
    QStringList m_forward;
    qint64 m_maxPageBytes = 8 * 1024 * 1024;
    int m_transferTimeoutMs = 30000;
};

} // namespace zv::web
