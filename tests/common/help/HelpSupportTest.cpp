/*
 * Checks which page a help request ends up showing, from the bare path lookup to the visible
 * window. The fixture writes a small tree of pages to a temporary directory, and the tests ask for
 * topics, context numbers and links, some of which point out of the help folder. HelpPagePath is
 * judged by the path it returns, the display calls by their result and by what
 * HelpWindow::current() then shows. That window is shared and reused, so a test that reads it
 * first makes a display call that must succeed.
 */
#include "common/help/HelpSupport.h"

#include "common/help/HelpWindow.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/TestFiles.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

using namespace zv;

namespace {

using zv::testkit::writeFile;

// A help file "man.chm" whose pages live in "man/", with a page outside the folder and a
// link inside it that points out.
class HelpSupportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The temporary directory may itself be reached through a symbolic link. Expected pages
        // are compared as plain strings, so the root is resolved here, before the other paths are
        // built from it.
        root = QFileInfo(dir.path()).canonicalFilePath();
        folder = root + "/man";
        helpFile = root + "/man.chm";
        writeFile(folder + "/index.htm", "<html><head><title>Contents</title></head><body>"
                                         "<a href=\"sub/page.htm#end\">in</a> <a href=\"../secret.htm\">out</a>"
                                         "</body></html>");
        writeFile(folder + "/1234.htm", "<html><body>context 1234</body></html>");
        writeFile(folder + "/Object Registry Manager.htm", "<html><body>registry</body></html>");
        writeFile(folder + "/sub/page.htm", "<html><body>sub page <a name=\"end\">end</a></body></html>");
        // This page really exists beside the help folder, so a refusal of it comes from where it
        // lies, not from its absence.
        writeFile(root + "/secret.htm", "<html><body>secret</body></html>");
        QFile::link(root + "/secret.htm", folder + "/link.htm");
    }

    QTemporaryDir dir;
    // No file is ever written at helpFile: the path only serves to derive the page folder,
    // "man.chm" giving "man/".
    QString root, folder, helpFile;
};

} // namespace

// Only the last extension counts, in either case: "help.chm.hlp" fails, and so does a bare "chm"
// with no dot.
TEST(HelpSupport, HtmlHelpIsTheChmExtensionBeforeAnyWindowName)
{
    EXPECT_TRUE(IsHtmlHelpFile("help.chm>main"));
    EXPECT_TRUE(IsHtmlHelpFile("C:/x/HELP.CHM"));
    EXPECT_FALSE(IsHtmlHelpFile("help.hlp"));
    EXPECT_FALSE(IsHtmlHelpFile("help.chm.hlp"));
    EXPECT_FALSE(IsHtmlHelpFile("chm"));
}

// A fifth of the area stays free on every side, offset by the area's own origin. In the second
// case left is 100 + 100 = 200, top is 50 + 200 = 250, and the size is 300 by 600.
TEST(HelpSupport, WindowTakesTheMiddleSixtyPercentOfTheWorkArea)
{
    EXPECT_EQ(HelpWindowGeometry(QRect(0, 0, 1000, 500)), QRect(200, 100, 600, 300));
    EXPECT_EQ(HelpWindowGeometry(QRect(100, 50, 500, 1000)), QRect(200, 250, 300, 600));
}

// The lookup never falls back to the contents page: a missing page and a forbidden one both give
// an empty path. "sub/../../secret" starts inside the folder but resolves to the existing
// secret.htm beside it, so the path must be judged after it is resolved.
TEST_F(HelpSupportTest, TopicsNameOnlyPagesInsideTheHelpFolder)
{
    struct Row
    {
        const char *name;
        QString topic;
        QString page; // empty: refused
    };
    const Row rows[] = {
        {"topic", "Object Registry Manager", "/Object Registry Manager.htm"},
        {"contents", "", "/index.htm"},
        {"page in a subfolder", "sub/page", "/sub/page.htm"},
        {"parent folder", "../secret", ""},
        {"climbing back in and out", "sub/../../secret", ""},
        {"absolute path", root + "/secret", ""},
        {"link that leads out", "link", ""},
        {"missing page", "nothing", ""},
        {"folder itself", "sub/..", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HelpPagePath(row.topic, helpFile), row.page.isEmpty() ? QString() : folder + row.page);
        EXPECT_EQ(HelpPagePath(row.topic, helpFile + ">main"), row.page.isEmpty() ? QString() : folder + row.page);
    }
    // man/1234.htm exists, so these fail because of the help file alone: "none" has no folder, and
    // ".hlp" is not HTML help even though man/ is there.
    EXPECT_EQ(HelpPagePath("1234", root + "/none.chm"), QString());
    EXPECT_EQ(HelpPagePath("1234", root + "/man.hlp"), QString());
}

TEST_F(HelpSupportTest, DisplayHelpShowsTheContextPageOrTheContentsPlaced)
{
    ASSERT_TRUE(DisplayHelp(1234, helpFile));
    HelpWindow *window = HelpWindow::current();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->page(), folder + "/1234.htm");
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->browser()->toPlainText().contains("context 1234"));
    EXPECT_EQ(window->geometry(), HelpWindowGeometry(QGuiApplication::primaryScreen()->availableGeometry()));

    ASSERT_TRUE(DisplayHelp(0, helpFile));
    EXPECT_EQ(HelpWindow::current(), window); // one window, reused
    EXPECT_EQ(window->page(), folder + "/index.htm");
    EXPECT_EQ(window->windowTitle(), "Contents");

    // A refused request returns false and must leave the page already on show untouched.
    EXPECT_FALSE(DisplayTopic("../secret", helpFile));
    EXPECT_FALSE(DisplayHelp(1234, root + "/man.hlp")); // no WinHelp engine
    EXPECT_EQ(window->page(), folder + "/index.htm");
}

TEST_F(HelpSupportTest, LinksAndResourcesStayInsideTheHelpFolder)
{
    ASSERT_TRUE(DisplayTopic("", helpFile));
    HelpWindow *window = HelpWindow::current();
    QTextBrowser *browser = window->browser();

    // An invalid QVariant is how loadResource reports a refusal. The link.htm case matters because
    // its name lies inside the folder while its target does not.
    EXPECT_FALSE(browser->loadResource(QTextDocument::HtmlResource, QUrl("../secret.htm")).isValid());
    EXPECT_FALSE(browser->loadResource(QTextDocument::ImageResource, QUrl::fromLocalFile(root + "/secret.htm")).isValid());
    EXPECT_FALSE(browser->loadResource(QTextDocument::HtmlResource, QUrl("link.htm")).isValid());
    EXPECT_TRUE(browser->loadResource(QTextDocument::HtmlResource, QUrl("sub/page.htm")).isValid());

    // Emitting the signal stands in for a mouse click on a link, so the window's own handler
    // decides whether to move.
    Q_EMIT browser->anchorClicked(QUrl("../secret.htm"));
    EXPECT_EQ(window->page(), folder + "/index.htm");
    Q_EMIT browser->anchorClicked(QUrl("http://example.invalid/"));
    EXPECT_EQ(window->page(), folder + "/index.htm");
    Q_EMIT browser->anchorClicked(QUrl("sub/page.htm#end"));
    EXPECT_EQ(window->page(), folder + "/sub/page.htm");
    // Relative links now start from sub/, so two steps up are needed to reach secret.htm.
    Q_EMIT browser->anchorClicked(QUrl("../../secret.htm"));
    EXPECT_EQ(window->page(), folder + "/sub/page.htm");
    EXPECT_FALSE(browser->toPlainText().contains("secret"));
}

TEST_F(HelpSupportTest, HelpWithoutItsPagesSaysWhereTheyBelong)
{
    zv::testkit::ScriptedPrompts prompts;
    writeFile(root + "/empty/readme.txt", "no pages");
    const struct
    {
        const char *name;
        QString helpFile;
        // Holds the path the message must name: the help file with any ">main" cut off, not the
        // page folder.
        QString folder;
    } rows[] = {
        {"no folder", root + "/none.chm", root + "/none.chm"},
        {"no contents page", root + "/empty.chm>main", root + "/empty.chm"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        prompts.clearShown();
        // The answer is scripted before the call because the prompt comes up while DisplayHelp is
        // still running.
        prompts.answer(ui::IDOK, "Help is not installed: " + row.folder);
        EXPECT_FALSE(DisplayHelp(0, row.helpFile));
        prompts.answer(ui::IDOK, "Help is not installed: " + row.folder);
        EXPECT_FALSE(DisplayTopic("Object Registry Manager", row.helpFile));
        EXPECT_EQ(prompts.messages().size(), 2);
    }
    EXPECT_TRUE(prompts.unused().isEmpty());
}

// Unlike "../secret", a name that merely has no page counts as success and opens the contents.
// Context 4321 has no 4321.htm and takes the same way.
TEST_F(HelpSupportTest, ATopicWithoutItsOwnPageShowsTheContents)
{
    ASSERT_TRUE(DisplayTopic("XANQM SITE NAME", helpFile));
    EXPECT_EQ(HelpWindow::current()->page(), folder + "/index.htm");
    ASSERT_TRUE(DisplayHelp(4321, helpFile));
    EXPECT_EQ(HelpWindow::current()->page(), folder + "/index.htm");
}

TEST_F(HelpSupportTest, HelpAskedForFromAModalFormBelongsToIt)
{
    QDialog form;
    form.setModal(true);
    form.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &form);
    ASSERT_TRUE(DisplayHelp(1234, helpFile));
    // The form owns this window as its child and could delete it, so a QPointer is held, which
    // turns null instead of dangling.
    QPointer<HelpWindow> window = HelpWindow::current();
    EXPECT_EQ(window->parentWidget(), &form);
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->isVisible());
    // Hiding ends the modal state but keeps the form alive, so the missing parent below comes from
    // the new request and not from the form's destruction.
    form.hide();

    // Asked for again without a modal form, it stands on its own.
    ASSERT_TRUE(DisplayHelp(0, helpFile));
    EXPECT_EQ(HelpWindow::current()->parentWidget(), nullptr);
    EXPECT_TRUE(HelpWindow::current()->isVisible());
}
