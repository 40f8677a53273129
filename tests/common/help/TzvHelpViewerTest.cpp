/*
 * Exercises the single help viewer object: its fixed answers, its registration count and its
 * handling of F1. SetApplicationHelpFile names the default help file, but GetHelpFile returns it
 * only while the viewer is registered, and F1 opens help only then too. The viewer, the
 * application help file and the help window outlive a test, so tests that change the first two
 * undo it at their end.
 */
#include "common/help/TzvHelpViewer.h"

#include "common/help/HelpSupport.h"
#include "common/help/HelpWindow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace zv;

TEST(TzvHelpViewer, AnswersAsTheOnlyViewerOfTheProgram)
{
    TzvHelpViewer &viewer = TzvHelpViewer::instance();
    EXPECT_EQ(viewer.GetViewerName(), "TzvHelpViewer");
    EXPECT_EQ(viewer.GetHelpStrings("Site Parameters"), QStringList{"TzvHelpViewer: Site Parameters"});
    EXPECT_EQ(viewer.UnderstandsKeyword("anything"), 1);
    EXPECT_TRUE(viewer.CanShowTableOfContents());
    EXPECT_FALSE(viewer.CanShowTopic("x", "y.chm"));
    EXPECT_FALSE(viewer.CanShowContext(1, "y.chm"));
    EXPECT_FALSE(viewer.CanShowALink("x", "y.chm"));
    EXPECT_EQ(viewer.GetHelpPath(), QString());
}

// Registrations are counted, not switched: after two registers, one unregister leaves the viewer
// active and the second releases it. The count stops at zero, so a surplus unregister cannot
// cancel a later register.
TEST(TzvHelpViewer, LeavesTheManagerOnlyAfterAsManyUnregistersAsRegisters)
{
    TzvHelpViewer &viewer = TzvHelpViewer::instance();
    SetApplicationHelpFile("/opt/zv/zvManager.chm");
    EXPECT_EQ(viewer.GetDefaultHelpFile(), "/opt/zv/zvManager.chm");
    EXPECT_EQ(viewer.GetHelpFile(), QString());

    RegisterHelpViewer(true);
    RegisterHelpViewer(true);
    EXPECT_EQ(viewer.registrationCount(), 2);
    EXPECT_NE(viewer.viewerId(), 0);
    EXPECT_EQ(viewer.GetHelpFile(), "/opt/zv/zvManager.chm");
    RegisterHelpViewer(false);
    EXPECT_TRUE(viewer.isRegistered());
    RegisterHelpViewer(false);
    EXPECT_FALSE(viewer.isRegistered());
    EXPECT_EQ(viewer.GetHelpFile(), QString());
    RegisterHelpViewer(false); // one too many changes nothing
    EXPECT_EQ(viewer.registrationCount(), 0);
    SetApplicationHelpFile(QString());
}

// F1 is resolved by walking up from the focused widget through its parents. The chain here is
// edit, page, frame, and the first widget whose keyword or context leads to an existing page wins;
// with none, as for other, the contents open.
TEST(TzvHelpViewer, F1ShowsTheNearestKeywordOrContextWhileRegistered)
{
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    QDir().mkpath(root + "/zvManager");
    for (const QString name : {"index", "1234", "SiteParameters"}) {
        QFile f(root + "/zvManager/" + name + ".htm");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body>" + name.toUtf8() + "</body></html>");
    }
    SetApplicationHelpFile(root + "/zvManager.chm");

    QWidget frame;
    frame.setProperty("helpContext", 1234);
    auto *page = new QWidget(&frame);
    auto *edit = new QWidget(page);
    QWidget other;
    frame.show();
    other.show();

    QTest::keyClick(edit, Qt::Key_F1); // not registered: nothing
    // A window may already exist from an earlier test, so both no window and a different page are
    // accepted.
    EXPECT_TRUE(HelpWindow::current() == nullptr || !HelpWindow::current()->page().endsWith("/1234.htm"));

    RegisterHelpViewer(true);
    QTest::keyClick(edit, Qt::Key_F1);
    ASSERT_NE(HelpWindow::current(), nullptr);
    EXPECT_EQ(HelpWindow::current()->page(), root + "/zvManager/1234.htm");
    page->setProperty("helpKeyword", "SiteParameters");
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(HelpWindow::current()->page(), root + "/zvManager/SiteParameters.htm");
    QTest::keyClick(&other, Qt::Key_F1);
    EXPECT_EQ(HelpWindow::current()->page(), root + "/zvManager/index.htm");
    // A keyword without a page of its own leads to the nearest one that has a page.
    edit->setProperty("helpKeyword", "XANQM SITE NAME");
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(HelpWindow::current()->page(), root + "/zvManager/SiteParameters.htm");
    // Setting an invalid QVariant removes the dynamic property. The edit's keyword still has no
    // page, so the search climbs on to the frame's context 1234.
    page->setProperty("helpKeyword", QVariant());
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(HelpWindow::current()->page(), root + "/zvManager/1234.htm");
    RegisterHelpViewer(false);
    SetApplicationHelpFile(QString());
}
