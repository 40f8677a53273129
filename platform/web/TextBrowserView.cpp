/*
 * Fetches one page at a time and shows it as text or simple HTML, keeping its own history. Typed
 * addresses, searches, clicked links and history steps all reach load(), which first drops a
 * running fetch. onReadyRead() gathers bytes in m_body until onFinished() picks a way to show
 * them. A load that is not stopped ends in finish(), the one place where history, address and
 * title change. m_reply is set only while a fetch runs.
 */
#include "platform/web/TextBrowserView.h"

#include "platform/ui/Prompts.h"
#include "platform/web/WebSettings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace zv::web {
namespace {

const QString blankAddress = QStringLiteral("about:blank");

// A text browser that fetches nothing by itself: outside resources (images, style sheets)
// and local files stay out of the page.
class PageBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int, const QUrl &) override { return {}; }
};

QString charsetOf(const QString &contentType)
{
    // The quotes are optional: both charset=utf-8 and charset="utf-8" give utf-8, as the closing
    // quote is outside the captured set.
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([A-Za-z0-9._:-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = charset.match(contentType);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The server's charset wins, then for HTML what the document itself declares, then UTF-8. A
// charset name Qt does not know makes an invalid decoder and falls through to the next step.
QString decode(const QByteArray &body, const QString &contentType, bool html)
{
    const QString declared = charsetOf(contentType);
    if (!declared.isEmpty()) {
        QStringDecoder decoder(declared.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    if (html) {
        QStringDecoder decoder = QStringDecoder::decoderForHtml(body);
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

} // namespace

TextBrowserView::TextBrowserView(QWidget *parent)
    : WebView(parent)
    , m_view(new PageBrowser(this))
    , m_network(new QNetworkAccessManager(this))
{
    m_view->setObjectName(QStringLiteral("pageView"));
    // Otherwise the text browser would follow a link itself through loadResource(), which returns
    // nothing here. anchorClicked is still emitted.
    m_view->setOpenLinks(false);
    m_view->setOpenExternalLinks(false);
    // Redirects may go from http to https but not back, so the address shown is taken from the
    // reply, not from the request.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
    connect(m_view, &QTextBrowser::anchorClicked, this, &TextBrowserView::onAnchorClicked);
}

TextBrowserView::~TextBrowserView()
{
    // abort() emits finished() at once, and onFinished() must not run on an object being
    // destroyed. The reply itself is deleted with m_network, its parent.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void TextBrowserView::navigate(const QString &address)
{
    load(address, Move::New);
}

void TextBrowserView::goBack()
{
    if (m_back.isEmpty())
        return;
    // The entry is only read here; finish() takes it off the list, so a stopped load leaves the
    // history as it was.
    load(m_back.last(), Move::Back);
}

void TextBrowserView::goForward()
{
    if (m_forward.isEmpty())
        return;
    load(m_forward.last(), Move::Forward);
}

void TextBrowserView::print()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (ui::runModal(dialog) == QDialog::Accepted)
        m_view->print(&printer);
}

// Ends the fetch silently: the page, address and history stay, and downloadComplete() is not
// emitted. The reply is forgotten and disconnected before abort(), whose immediate finished()
// would otherwise show a problem page. It is deleted later because onReadyRead() calls this from
// within the reply's own signal.
void TextBrowserView::stop()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    m_body.clear();
}

void TextBrowserView::goSearch()
{
    navigate(searchPage());
}

bool TextBrowserView::isBusy() const
{
    return !m_reply.isNull();
}

void TextBrowserView::focusView()
{
    m_view->setFocus();
}

void TextBrowserView::load(const QString &address, Move move)
{
    stop();
    m_move = move;
    const QString text = address.trimmed();
    m_requested = text;
    // A blank page needs no fetch, so downloadComplete() is emitted before load() returns; a
    // refused address below does the same.
    if (text.isEmpty() || text.compare(blankAddress, Qt::CaseInsensitive) == 0) {
        showPage(blankAddress, QString(), QString(), true);
        return;
    }
    const QUrl url = QUrl::fromUserInput(text);
    if (!isWebPage(url)) {
        showProblem(text, QStringLiteral("Only web pages (http and https addresses) can be opened here."));
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(m_transferTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    // A fetch that failed leaves its bytes here, as onFinished() returns before taking them.
    m_body.clear();
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &TextBrowserView::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &TextBrowserView::onFinished);
}

void TextBrowserView::onReadyRead()
{
    if (!m_reply)
        return;
    m_body += m_reply->readAll();
    // Counts the bytes received, not the length the server announces: with the default limit
    // 8388608 bytes pass and one more ends the load.
    if (m_body.size() > m_maxPageBytes) {
        // Read before stop(), which clears m_reply.
        const QString address = m_reply->url().toString();
        stop();
        showProblem(address, QStringLiteral("The page is too large to be shown here."));
    }
}

void TextBrowserView::onFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // Cleared first, so isBusy() is already false when downloadComplete() reaches its listeners.
    m_reply = nullptr;
    reply->deleteLater();
    m_body += reply->readAll();
    const QString address = reply->url().toString();
    // HTTP error statuses such as 404 count as errors too, so the server's own error page is not
    // shown.
    if (reply->error() != QNetworkReply::NoError) {
        showProblem(address, QStringLiteral("The page could not be loaded: ") + reply->errorString());
        return;
    }
    const QString contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    // "Text/HTML; charset=utf-8" gives "text/html".
    const QString mime = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    const QByteArray body = std::exchange(m_body, {});
    // A reply without a content type is taken for HTML.
    if (mime == QLatin1String("text/html") || mime == QLatin1String("application/xhtml+xml") || mime.isEmpty()) {
        showPage(address, QString(), decode(body, contentType, true), false);
    } else if (mime.startsWith(QLatin1String("text/"))) {
        showPage(address, QString(), decode(body, contentType, false), true);
    } else {
        showProblem(address, QStringLiteral("This page holds ") + mime + QStringLiteral(", which cannot be shown here."));
    }
}

void TextBrowserView::showPage(const QString &address, const QString &title, const QString &content, bool plain)
{
    if (plain)
        m_view->setPlainText(content);
    else
        m_view->setHtml(content);
    QString shownTitle = title;
    // An HTML page without a given title uses its own, with line breaks folded into spaces;
    // failing that, the address serves as title.
    if (shownTitle.isEmpty() && !plain)
        shownTitle = m_view->document()->metaInformation(QTextDocument::DocumentTitle).simplified();
    finish(address, shownTitle.isEmpty() ? address : shownTitle);
}

// Ends in finish() like a page, so a refused address becomes the current one and goBack() leads to
// the page before it.
void TextBrowserView::showProblem(const QString &address, const QString &problem)
{
    m_view->setPlainText(problem + QStringLiteral("\n\n") + address);
    finish(address, QStringLiteral("Page not shown"));
}

// With A behind and B shown, going back leaves nothing behind, B ahead and A shown; opening C from
// B instead leaves A and B behind and nothing ahead.
void TextBrowserView::finish(const QString &address, const QString &title)
{
    // Back and forward move along the history; a new page starts a new branch of it.
    switch (m_move) {
    case Move::New:
        // Loading the current address again adds no entry.
        if (!m_address.isEmpty() && m_address != address)
            m_back << m_address;
        m_forward.clear();
        break;
    case Move::Back:
        if (!m_back.isEmpty())
            m_back.removeLast();
        if (!m_address.isEmpty())
            m_forward << m_address;
        break;
    case Move::Forward:
        if (!m_forward.isEmpty())
            m_forward.removeLast();
        if (!m_address.isEmpty())
            m_back << m_address;
        break;
    }
    m_move = Move::New;
    m_address = address;
    m_title = title;
    // Comes last, so listeners that ask for address() or title() get the new page's.
    Q_EMIT downloadComplete();
}

void TextBrowserView::onAnchorClicked(const QUrl &link)
{
    const QUrl base(m_address);
    const QUrl target = base.resolved(link);
    if (!link.fragment().isEmpty() && target.adjusted(QUrl::RemoveFragment) == base.adjusted(QUrl::RemoveFragment)) {
        m_view->scrollToAnchor(link.fragment());
        return;
    }
    navigate(target.toString());
}

} // namespace zv::web
