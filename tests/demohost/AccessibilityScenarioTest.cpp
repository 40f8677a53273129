/*
 * Drives the demo host as a user would and checks what its windows tell a screen reader. One test
 * shows each registered control in turn, reads it and presses its buttons; the other opens the
 * capture window and the patient images and compares the accessible list with the list's own
 * contents. Findings gather in a ReadingPrompts and are asserted at the end of each test, so one
 * run reports them together. The fixture gives the demo imaging server a loopback share for its
 * files and resets the imaging caches around each test.
 */
#include "DemoScenario.h"

#include "common/components/ILauncher.h"
#include "controls/listviews/TzvListGroup.h"
#include "imaging/forms/TfrmImageCapture.h"
#include "imaging/forms/TfrmImaging.h"
#include "imaging/frames/TfraThumbnails.h"
#include "imaging/server/zvrImaging.h"
#include "imaging/webdav/TWebDavThread.h"
#include "testkit/AccessibleTree.h"
#include "testkit/ReadingPrompts.h"
#include "testkit/webdav/LoopbackShare.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidgetItem>

#include <algorithm>

#include <iostream>

using namespace zvImaging70;

namespace {

using zv::testkit::ReadingPrompts;

class AccessibilityScenario : public DemoScenario
{
protected:
    void SetUp() override
    {
        // Cleared ahead of the base set-up, so that nothing cached by an earlier test is there
        // when this scenario starts.
        ResetImagingCaches();
        DemoScenario::SetUp();
        ASSERT_TRUE(share.isRunning()) << qPrintable(share.errorString());
        demo.imaging().useShare(share);
    }

    void TearDown() override
    {
        // Windows go first, then their downloads, then the host. Deleting a null pointer does
        // nothing, so a test that opened no capture window can pass through here too.
        delete TfrmImageCapture::CaptureWindow();
        TfrmImaging::CloseAllGroups();
        // Objects released with deleteLater outside an event loop are not destroyed by
        // processEvents; asking for DeferredDelete by name, for every receiver, destroys them now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The share is a member and outlives TearDown, so downloads still running can end against
        // it, within 20 seconds.
        EXPECT_TRUE(zv::testkit::waitFor([] { return TWebDavThread::RunningDownloads() == 0; }, 20000));
        DemoScenario::TearDown();
        ResetImagingCaches();
    }

    static QStringList controls()
    {
        return zvDemoHost::registerComponentLibraries({QStringLiteral(ZV_COMPONENT_DIR)}).controls;
    }

    // Enables and presses each of a control's buttons, as a user trying every command would.
    static void pressEveryCommand(QWidget *control)
    {
        // A click may destroy other buttons, so the list holds QPointers, which turn null. It is
        // taken once: buttons that a click creates are not pressed.
        QList<QPointer<QAbstractButton>> buttons;
        for (QAbstractButton *b : control->findChildren<QAbstractButton *>()) {
            // Checkable buttons are left alone, as are buttons in a separate window that merely
            // has the control as its ancestor.
            if (!qobject_cast<QRadioButton *>(b) && !b->isCheckable() && b->window() == control->window())
                buttons << b;
        }
        for (const QPointer<QAbstractButton> &b : buttons) {
            if (b && b->isVisible() && b->isEnabled())
                b->click();
            // Runs after skipped buttons too, so that work queued by one click is done before the
            // next button's state is looked at.
            QCoreApplication::processEvents();
        }
    }

    zv::testkit::LoopbackShare share{QStringLiteral("scenario-share-password")};
};

} // namespace

TEST_F(AccessibilityScenario, EveryControlAndTheFormsItOpensTellAScreenReaderWhatEachElementIs)
{
    const QStringList progIds = controls();
    // With no controls the loop below would check nothing and the test would still pass.
    ASSERT_FALSE(progIds.isEmpty());
    ReadingPrompts reader;
    for (const QString &progId : progIds) {
        SCOPED_TRACE(progId.toStdString());
        // A control that cannot be shown is passed over, not counted as a failure.
        if (!show(progId))
            continue;
        QWidget *control = window->site().widget();
        ASSERT_TRUE(control);
        activate(control);
        reader.readAgain(QStringLiteral("host"));
        reader.read(*window, QStringLiteral("host"));
        // A launcher's button starts another program, which would outlive the test: it is read only.
        if (!window->site().as<zv::ILauncher>())
            pressEveryCommand(control);
    }
    // Prints just the part of the report before its first colon; the full report appears if the
    // expectation below fails.
    std::cout << "[ accessibility ] controls and forms: " << qPrintable(reader.report().section(u':', 0, 0)) << '\n';
    EXPECT_TRUE(reader.problems.isEmpty()) << qPrintable(reader.report());
}

TEST_F(AccessibilityScenario, TheCaptureWindowAndPatientImagesAreWindowsWithTheirHeadingsInTheOrderShown)
{
    ReadingPrompts reader;
    window->mnuAttachImages->trigger();
    TfrmImageCapture *capture = TfrmImageCapture::CaptureWindow();
    ASSERT_TRUE(capture);
    QAccessibleInterface *captureWindow = QAccessible::queryAccessibleInterface(capture);
    ASSERT_TRUE(captureWindow);
    EXPECT_EQ(captureWindow->role(), QAccessible::Window);
    EXPECT_EQ(captureWindow->text(QAccessible::Name), capture->windowTitle());
    // Each page is read under its own kind, such as "capture page 0". Disabled tabs are skipped,
    // and events are processed after the switch so that the page is up to date when read.
    for (int page = 0; page < capture->pgFrames->count(); ++page) {
        if (!capture->pgFrames->isTabEnabled(page))
            continue;
        capture->pgFrames->setCurrentIndex(page);
        QCoreApplication::processEvents();
        const QString kind = QStringLiteral("capture page %1").arg(page);
        reader.read(*capture, kind);
    }

    window->mnuPatientImages->trigger();
    const QList<TfrmImaging *> open = TfrmImaging::OpenLists();
    ASSERT_EQ(open.size(), 1);
    TfrmImaging *images = open.first();
    QAccessibleInterface *imagesWindow = QAccessible::queryAccessibleInterface(images);
    ASSERT_TRUE(imagesWindow);
    EXPECT_EQ(imagesWindow->role(), QAccessible::Window);
    EXPECT_EQ(imagesWindow->text(QAccessible::Name), QStringLiteral("Patient Images"));
    reader.read(*images, QStringLiteral("Patient Images"));

    // The class headings, each before its images, in the order they stand on the screen.
    zv::TzvListGroup *list = images->ThumbnailsFrame->lgThumbnails;
    QAccessibleInterface *listIface = QAccessible::queryAccessibleInterface(list);
    ASSERT_TRUE(listIface);
    EXPECT_EQ(listIface->role(), QAccessible::List);
    QStringList read;
    QList<int> tops;
    for (int i = 0; i < listIface->childCount(); ++i) {
        QAccessibleInterface *entry = listIface->child(i);
        ASSERT_TRUE(entry);
        // A heading is marked with "# ", so "General" as a heading reads "# General" and cannot be
        // mistaken for an image of the same name.
        read << (entry->role() == QAccessible::Heading ? QStringLiteral("# ") : QString()) + entry->text(QAccessible::Name);
        tops << entry->rect().top();
    }
    // The expected order is built from the list itself: each group's heading, then the items that
    // belong to it. An item read aloud but in none of these groups would make the two lists
    // differ.
    QStringList shown;
    for (const int id : list->GroupIds()) {
        shown << QStringLiteral("# ") + list->GroupHeader(id);
        for (QTreeWidgetItem *item : list->Items()) {
            if (list->GetGroup(item) == id)
                shown << list->TileText(item).join(QStringLiteral(", "));
        }
    }
    EXPECT_EQ(read, shown);
    // Equal tops count as sorted, so images side by side in a row pass: 10, 30, 30, 90 is in
    // order, 10, 90, 30 is not.
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end())) << qPrintable(read.join(u'\n'));
    // Two empty lists would also be equal; these headings prove that there was something to
    // compare.
    for (const char *heading : {"# General", "# Progress Note", "# Patient Photo"})
        EXPECT_TRUE(read.contains(QString::fromLatin1(heading))) << heading;

    std::cout << "[ accessibility ] imaging windows: " << qPrintable(reader.report().section(u':', 0, 0)) << '\n';
    EXPECT_TRUE(reader.problems.isEmpty()) << qPrintable(reader.report());
}
