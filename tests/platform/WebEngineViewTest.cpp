#include "common/update/UpdateTrust.h"
#include "platform/web/WebEngineView.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/WaitFor.h"
#include "testkit/web/LoopbackHttpServer.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

using zv::testkit::LoopbackHttpServer;
using zv::testkit::ScriptedPrompts;
using zv::testkit::waitFor;
using zv::web::WebEngineView;

namespace {

// The engine starts its helper processes on the first page: a cold start takes seconds, and
// more than a minute on a loaded two-core machine running the suites side by side.
constexpr int loadBound = 180000;

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray pdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    painter.drawText(200, 200, QStringLiteral("Patient handout"));
    painter.end();
    return bytes;
}

QByteArray page(const char *title, const char *body)
{
    return QByteArray("<html><head><title>") + title + "</title></head><body>" + body + "</body></html>";
}

// The update sources as the program left them, restored after a test changed them.
class SourcesGuard
{
public:
    ~SourcesGuard() { zv::SetUpdateSources(m_saved); }

private:
    zv::UpdateSources m_saved = zv::CurrentUpdateSources();
};

class WebEngineViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Chromium does not start as root with its sandbox on, and CI runs as root. Only a
        // test turns the sandbox off; a program leaves that to whoever starts it.
        if (::geteuid() == 0)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }

    void SetUp() override
    {
        // The default browser of a form, made as the forms make it.
        made.reset(zv::web::createWebView(nullptr));
        view = qobject_cast<WebEngineView *>(made.get());
        ASSERT_NE(view, nullptr) << "the default browser is not the engine's";
        completions = std::make_unique<QSignalSpy>(view, &zv::web::WebView::downloadComplete);
        view->resize(640, 480);
        view->show();
    }

    void TearDown() override
    {
        completions.reset();
        made.reset();
    }

    // Opens an address and waits for its load to end; false when it did not end.
    bool open(const QString &address)
    {
        const qsizetype before = completions->count();
        view->navigate(address);
        return waitFor([&] { return completions->count() > before && !view->isBusy(); }, loadBound);
    }

    // Waits for the next load to end, after something the page did.
    bool nextLoad()
    {
        const qsizetype before = completions->count();
        return waitFor([&] { return completions->count() > before && !view->isBusy(); }, loadBound);
    }

    // Runs script in the page shown and returns its value.
    QVariant script(const QString &source)
    {
        QVariant result;
        bool done = false;
        view->engineView()->page()->runJavaScript(source, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; }, loadBound)) << source.toStdString();
        return result;
    }

    // The user's own key press on a link of the page: once the page has the focus and has been
    // painted, since the engine drops input that comes before a page's first paint.
    void pressLink(const QString &id)
    {
        view->engineView()->setFocus();
        ASSERT_TRUE(waitFor([&] {
            return script(QStringLiteral("document.hasFocus() && performance.getEntriesByType('paint').length > 0")).toBool();
        }, loadBound));
        script(QStringLiteral("document.getElementById('%1').focus()").arg(id));
        ASSERT_EQ(script(QStringLiteral("document.activeElement.id")).toString(), id);
        QWidget *input = view->engineView()->focusProxy();
        ASSERT_NE(input, nullptr);
        QTest::keyClick(input, Qt::Key_Return);
    }

    LoopbackHttpServer http;
    std::unique_ptr<zv::web::WebView> made;
    WebEngineView *view = nullptr;
    std::unique_ptr<QSignalSpy> completions;
};

} // namespace

TEST_F(WebEngineViewTest, APageShowsWithItsStyleSheetAndImage)
{
    http.setPage(QStringLiteral("/ref"),
                 page("Reference", "<link rel=\"stylesheet\" href=\"/ref.css\">"
                                   "<p id=\"note\">Dosing</p><img id=\"figure\" src=\"/figure.png\">"));
    http.setPage(QStringLiteral("/ref.css"), QByteArrayLiteral("#note { color: rgb(12, 34, 56); }"),
                 QByteArrayLiteral("text/css"));
    http.setPage(QStringLiteral("/figure.png"), png(37, 5), QByteArrayLiteral("image/png"));

    ASSERT_TRUE(open(http.url(QStringLiteral("/ref"))));
    EXPECT_EQ(view->address(), http.url(QStringLiteral("/ref")));
    EXPECT_EQ(view->title(), QStringLiteral("Reference"));
    // The style sheet applied and the image loaded: what the plain viewer never did.
    EXPECT_EQ(script(QStringLiteral("getComputedStyle(document.getElementById('note')).color")).toString(),
              QStringLiteral("rgb(12, 34, 56)"));
    EXPECT_EQ(script(QStringLiteral("document.getElementById('figure').naturalWidth")).toInt(), 37);
    EXPECT_TRUE(http.requests().contains(QStringLiteral("/ref.css")));
    EXPECT_TRUE(http.requests().contains(QStringLiteral("/figure.png")));
}

TEST_F(WebEngineViewTest, OnlyWebPagesOpenAndNothingOfTheComputersOwnLoads)
{
    const char *refused[] = {"file:///etc/passwd", "javascript:alert(1)", "ftp://127.0.0.1/x",
                             "data:text/html,<b>x</b>", "qrc:/qt-project.org/qmessagebox/images/qtlogo-64.png"};
    for (const char *address : refused) {
        SCOPED_TRACE(address);
        ASSERT_TRUE(open(QString::fromUtf8(address)));
        EXPECT_EQ(view->title(), QStringLiteral("Page not shown"));
        EXPECT_EQ(view->address(), QString::fromUtf8(address));
        EXPECT_TRUE(view->problemText().contains(QStringLiteral("Only web pages")));
    }
    EXPECT_TRUE(http.requests().isEmpty());

    // A page's own link to another scheme is refused the same way (the engine would hand it to
    // the desktop's handler); a resource of Qt's own (qrc:) stays out of the page, as local
    // files do.
    http.setPage(QStringLiteral("/links"),
                 page("Links", "<img id=\"own\" src=\"qrc:/qt-project.org/qmessagebox/images/qtlogo-64.png\">"
                               "<img id=\"local\" src=\"file:///usr/share/icons/hicolor/48x48/apps/x.png\">"
                               "<a id=\"other\" href=\"mailto:clinic@example.org\">x</a>"));
    ASSERT_TRUE(open(http.url(QStringLiteral("/links"))));
    EXPECT_EQ(view->title(), QStringLiteral("Links"));
    EXPECT_TRUE(view->problemText().isEmpty());
    EXPECT_EQ(script(QStringLiteral("document.getElementById('own').naturalWidth")).toInt(), 0);
    EXPECT_EQ(script(QStringLiteral("document.getElementById('local').naturalWidth")).toInt(), 0);
    pressLink(QStringLiteral("other"));
    ASSERT_TRUE(nextLoad());
    EXPECT_EQ(view->title(), QStringLiteral("Page not shown"));
    // Back from the refusal shows the page before it.
    view->goBack();
    EXPECT_EQ(view->title(), QStringLiteral("Links"));
    EXPECT_EQ(view->address(), http.url(QStringLiteral("/links")));
}

TEST_F(WebEngineViewTest, BackForwardAndAFailedLoadEachEndWithACompletion)
{
    http.setPage(QStringLiteral("/a"), page("Page A", "<p>Alpha</p>"));
    http.setPage(QStringLiteral("/b"), page("Page B", "<p>Beta</p>"));
    ASSERT_TRUE(open(http.url(QStringLiteral("/a"))));
    ASSERT_TRUE(open(http.url(QStringLiteral("/b"))));
    view->goBack();
    ASSERT_TRUE(nextLoad());
    EXPECT_EQ(view->title(), QStringLiteral("Page A"));
    view->goForward();
    ASSERT_TRUE(nextLoad());
    EXPECT_EQ(view->title(), QStringLiteral("Page B"));

    // Nothing listens on port 1: the engine's error page is shown, and the load still ends.
    ASSERT_TRUE(open(QStringLiteral("http://127.0.0.1:1/")));
    EXPECT_FALSE(view->isBusy());
}

TEST_F(WebEngineViewTest, StopEndsTheLoadWithoutACompletion)
{
    http.setPage(QStringLiteral("/a"), page("Page A", "<p>Alpha</p>"));
    http.setPage(QStringLiteral("/slow"), page("Slow", "<p>late</p>"));
    http.setPage(QStringLiteral("/c"), page("Page C", "<p>Gamma</p>"));
    ASSERT_TRUE(open(http.url(QStringLiteral("/a"))));
    http.setHeld(QStringLiteral("/slow"), true);
    view->navigate(http.url(QStringLiteral("/slow")));
    EXPECT_TRUE(view->isBusy());
    ASSERT_TRUE(waitFor([&] { return http.requests().contains(QStringLiteral("/slow")); }, loadBound));
    const qsizetype before = completions->count();
    view->stop();
    EXPECT_FALSE(view->isBusy());

    // The stopped load's end, which the engine reports late, is not taken for the next one's.
    ASSERT_TRUE(open(http.url(QStringLiteral("/c"))));
    EXPECT_EQ(completions->count(), before + 1);
    EXPECT_EQ(view->title(), QStringLiteral("Page C"));
    http.releaseHeld();
}

TEST_F(WebEngineViewTest, ALinkForANewWindowOpensInTheViewer)
{
    http.setPage(QStringLiteral("/a"), page("Page A", "<a id=\"out\" href=\"/b\" target=\"_blank\">more</a>"));
    http.setPage(QStringLiteral("/b"), page("Page B", "<p>Beta</p>"));
    ASSERT_TRUE(open(http.url(QStringLiteral("/a"))));
    // Pages cannot open windows by script alone.
    pressLink(QStringLiteral("out"));
    ASSERT_TRUE(nextLoad());
    EXPECT_EQ(view->title(), QStringLiteral("Page B"));
    EXPECT_EQ(view->address(), http.url(QStringLiteral("/b")));
}

TEST_F(WebEngineViewTest, APdfShowsInTheEnginesViewerInsteadOfDownloading)
{
    http.setPage(QStringLiteral("/handout.pdf"), pdf(), QByteArrayLiteral("application/pdf"));
    ScriptedPrompts prompts; // a download would ask
    ASSERT_TRUE(open(http.url(QStringLiteral("/handout.pdf"))));
    EXPECT_EQ(view->address(), http.url(QStringLiteral("/handout.pdf")));
    EXPECT_EQ(script(QStringLiteral("document.contentType")).toString(), QStringLiteral("application/pdf"));
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(WebEngineViewTest, AFileIsSavedOnlyFromATrustedSourceWhereTheUserChooses)
{
    const SourcesGuard restore;
    const QByteArray archive("PK\x03\x04 reference tables", 22);
    http.setPage(QStringLiteral("/tables.zip"), archive, QByteArrayLiteral("application/zip"));
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("saved.zip"));

    {
        SCOPED_TRACE("untrusted");
        zv::SetUpdateSources({});
        ScriptedPrompts prompts;
        prompts.answer(1, QStringLiteral("Settings\\TrustedSources"));
        ASSERT_TRUE(open(http.url(QStringLiteral("/tables.zip"))));
        ASSERT_TRUE(waitFor([&] { return prompts.unused().isEmpty(); }, loadBound));
        EXPECT_TRUE(prompts.messages().value(0).startsWith(QStringLiteral("The file tables.zip is not saved:")));
    }
    {
        SCOPED_TRACE("trusted");
        // Plain http counts only where the location itself is listed.
        zv::SetUpdateSources({QString(), {http.url(QStringLiteral("/"))}});
        ScriptedPrompts prompts;
        prompts.onFile({target});
        ASSERT_TRUE(open(http.url(QStringLiteral("/tables.zip"))));
        ASSERT_TRUE(waitFor([&] {
            QFile file(target);
            return file.open(QIODevice::ReadOnly) && file.readAll() == archive;
        }, loadBound));
        EXPECT_TRUE(prompts.messages().isEmpty());
    }
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("tables.zip"))));
}
