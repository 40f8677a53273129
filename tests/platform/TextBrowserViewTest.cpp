/*
 * Drives the text-based web view against a small HTTP server on the local machine. The fixture
 * serves three linked pages, and open() navigates and waits until the downloadComplete signal has
 * been counted and the view is idle; tests then compare the address, the title, the visible text
 * and the list of requests the server saw. Refused and failed loads also complete, with an
 * explanation as the page, while a stopped load does not.
 */
#include "platform/settings/RegistryStore.h"
#include "platform/web/TextBrowserView.h"
#include "platform/web/WebSettings.h"
#include "testkit/WaitFor.h"
#include "testkit/web/LoopbackHttpServer.h"

#include <QSignalSpy>
#include <QTextBrowser>

#include <gtest/gtest.h>

using zv::testkit::LoopbackHttpServer;
using zv::testkit::waitFor;
using zv::web::TextBrowserView;

namespace {

// Title and body go in unescaped, so a body can carry markup such as links and images.
QByteArray page(const char *title, const char *body)
{
    return QByteArray("<html><head><title>") + title + "</title></head><body>" + body + "</body></html>";
}

class TextBrowserViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The relative link serves the link test, and the image is there to show that it is not
        // requested.
        http.setPage(QStringLiteral("/a"), page("Page A", "<p>Alpha</p><a href=\"b\">to b</a><img src=\"/pic.png\">"));
        http.setPage(QStringLiteral("/b"), page("Page B", "<p>Beta</p>"));
        http.setPage(QStringLiteral("/c"), page("Page C", "<p>Gamma</p>"));
    }

    // Opens an address and waits for its load to end; false when it did not end.
    bool open(const QString &address)
    {
        // The count is taken before navigating, so a load that completes within the call itself is
        // not missed.
        const int before = completions.count();
        view.navigate(address);
        // Both conditions matter: the signal has to be a new one, and the view must have nothing
        // more under way.
        return waitFor([&] { return completions.count() > before && !view.isBusy(); });
    }

    QString shownText() const { return view.textBrowser()->toPlainText(); }

    // The order of these members matters: the spy is built from the view and so must be declared
    // after it. Destruction runs the other way, spy first and server last.
    LoopbackHttpServer http;
    TextBrowserView view;
    QSignalSpy completions{&view, &zv::web::WebView::downloadComplete};
};

} // namespace

TEST_F(TextBrowserViewTest, ALoopbackPageShowsWithItsAddressAndTitle)
{
    ASSERT_TRUE(open(http.url(QStringLiteral("/a"))));
    EXPECT_EQ(completions.count(), 1);
    EXPECT_EQ(view.address(), http.url(QStringLiteral("/a")));
    EXPECT_EQ(view.title(), QStringLiteral("Page A"));
    EXPECT_TRUE(shownText().contains(QStringLiteral("Alpha")));
    // Outside resources stay out of the page.
    EXPECT_EQ(http.requests(), QStringList{QStringLiteral("/a")});
}

TEST_F(TextBrowserViewTest, OnlyWebAddressesAreFetched)
{
    // A local file, a script, another network protocol and inline data: each has a scheme other
    // than the web's.
    const char *refused[] = {"file:///etc/passwd", "javascript:alert(1)", "ftp://127.0.0.1/x", "data:text/html,<b>x</b>"};
    for (const char *address : refused) {
        SCOPED_TRACE(address);
        // A refusal still ends as a completed load, so open() returns true and the explanation is
        // what the view shows.
        ASSERT_TRUE(open(QString::fromUtf8(address)));
        EXPECT_EQ(view.title(), QStringLiteral("Page not shown"));
        EXPECT_TRUE(shownText().contains(QStringLiteral("Only web pages")));
    }
    // None of the refused addresses led to a request at the server.
    EXPECT_TRUE(http.requests().isEmpty());
}

TEST_F(TextBrowserViewTest, BackAndForwardMoveAlongTheHistory)
{
    ASSERT_TRUE(open(http.url(QStringLiteral("/a"))));
    ASSERT_TRUE(open(http.url(QStringLiteral("/b"))));
    // From here each step along the history is expected to add one completion, hence the waits for
    // more than before, before + 1 and before + 2.
    const int before = completions.count();
    view.goBack();
    ASSERT_TRUE(waitFor([&] { return completions.count() > before; }));
    EXPECT_EQ(view.title(), QStringLiteral("Page A"));
    view.goForward();
    ASSERT_TRUE(waitFor([&] { return completions.count() > before + 1; }));
    EXPECT_EQ(view.title(), QStringLiteral("Page B"));

    // A new page after going back ends the way forward.
    view.goBack();
    ASSERT_TRUE(waitFor([&] { return completions.count() > before + 2; }));
    ASSERT_TRUE(open(http.url(QStringLiteral("/c"))));
    const int settled = completions.count();
    // Opening C from A has dropped B, so there is nowhere to go. No signal can be waited for; the
    // test lets pending events run and checks that nothing moved.
    view.goForward();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.isBusy());
    EXPECT_EQ(completions.count(), settled);
    EXPECT_EQ(view.title(), QStringLiteral("Page C"));
}

TEST_F(TextBrowserViewTest, ALinkOpensInTheViewer)
{
    ASSERT_TRUE(open(http.url(QStringLiteral("/a"))));
    const int before = completions.count();
    // Emits the browser's signal directly in place of a mouse click. The address is the bare "b"
    // from the page, which the view must resolve against /a to reach /b.
    Q_EMIT view.textBrowser()->anchorClicked(QUrl(QStringLiteral("b")));
    ASSERT_TRUE(waitFor([&] { return completions.count() > before; }));
    EXPECT_EQ(view.address(), http.url(QStringLiteral("/b")));
    EXPECT_EQ(view.title(), QStringLiteral("Page B"));
}

TEST_F(TextBrowserViewTest, RedirectsAreFollowedAndPlainTextStaysPlain)
{
    http.setRedirect(QStringLiteral("/old"), http.url(QStringLiteral("/notes")));
    // Sent as text/plain, so the tags must appear as characters instead of being rendered.
    http.setPage(QStringLiteral("/notes"), QByteArrayLiteral("<b>not bold</b>"), QByteArrayLiteral("text/plain"));
    ASSERT_TRUE(open(http.url(QStringLiteral("/old"))));
    // After a redirect the view reports the address it arrived at, not the one asked for.
    EXPECT_EQ(view.address(), http.url(QStringLiteral("/notes")));
    EXPECT_EQ(shownText(), QStringLiteral("<b>not bold</b>"));
}

TEST_F(TextBrowserViewTest, AFailedOrOversizedLoadShowsWhyAndStillCompletes)
{
    ASSERT_TRUE(open(http.url(QStringLiteral("/missing"))));
    EXPECT_EQ(view.title(), QStringLiteral("Page not shown"));
    EXPECT_TRUE(shownText().contains(QStringLiteral("could not be loaded")));

    http.setPage(QStringLiteral("/big"), QByteArray(4096, 'x'));
    // The page of 4096 bytes is four times this limit. The limit can be changed between loads and
    // applies to the next one.
    view.setMaxPageBytes(1024);
    ASSERT_TRUE(open(http.url(QStringLiteral("/big"))));
    EXPECT_TRUE(shownText().contains(QStringLiteral("too large")));
}

TEST_F(TextBrowserViewTest, StopEndsTheLoadAndKeepsThePageShown)
{
    ASSERT_TRUE(open(http.url(QStringLiteral("/a"))));
    // The server has to hold /b back before the view asks for it; otherwise the load could finish
    // before stop() is called.
    http.setHeld(QStringLiteral("/b"), true);
    view.navigate(http.url(QStringLiteral("/b")));
    EXPECT_TRUE(view.isBusy());
    // Two requests are /a and /b. Waiting for the second makes sure the stop hits a load that has
    // reached the server.
    ASSERT_TRUE(waitFor([&] { return http.requests().size() == 2; }));
    view.stop();
    EXPECT_FALSE(view.isBusy());
    http.releaseHeld();
    QCoreApplication::processEvents();
    // The single completion is that of /a: neither the stopped load nor its late answer adds
    // another or replaces the page.
    EXPECT_EQ(completions.count(), 1);
    EXPECT_EQ(view.title(), QStringLiteral("Page A"));
}

TEST_F(TextBrowserViewTest, TheSearchPageIsTheSearchHostsFirstPage)
{
    http.setPage(QStringLiteral("/"), page("Search", "<p>find</p>"));
    zv::settings::RegistryStore store(zv::settings::RegistryRoot::CurrentUser, QStringLiteral("Software\\Halvorn\\zvWebReferences"));
    // goSearch() takes no address: it finds the host in this value, so the value must be written
    // first. An empty path gives the test server's root address.
    store.writeString(QString(), QStringLiteral("SearchHost"), http.url(QString()));
    view.goSearch();
    ASSERT_TRUE(waitFor([&] { return completions.count() == 1; }));
    EXPECT_EQ(view.title(), QStringLiteral("Search"));
    store.deleteKey(QString());
}
