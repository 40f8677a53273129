/*
 * Exercises the imaging windows end to end: the demo host's menu, keys and message boxes on one
 * side, a demo server and a loopback file share on the other. The server hands out image lists
 * whose rows point into the share, the thumbnail frame fetches previews from there, and a viewer
 * loads the full image. Checks therefore look at both ends, at tiles, titles and boxes as well as
 * at the calls and deletions the server recorded. Box answers are queued before the key or menu
 * action that raises them, and background image work has to be waited for.
 */
#include "DemoScenario.h"

#include "common/mstrings/MFunctions.h"
#include "imaging/forms/TfrmImageViewer.h"
#include "imaging/forms/TfrmImaging.h"
#include "imaging/frames/TfraImageFrame.h"
#include "imaging/frames/TfraThumbnails.h"
#include "imaging/graphics/IGraphic.h"
#include "imaging/graphics/TzvGraphicScrollBox.h"
#include "imaging/server/zvrImaging.h"
#include "imaging/server/zvuImaging.h"
#include "imaging/webdav/TWebDavThread.h"
#include "platform/ui/MessageFlags.h"
#include "controls/listviews/TzvListGroup.h"
#include "platform/ui/Clock.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/webdav/LoopbackShare.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidgetItem>

using namespace zvImaging70;

namespace {

// Joins the demo host to a running share for the length of one test. The share is a member, so it
// is up before SetUp and outlives TearDown, where downloads still reading from it are waited for.
class ImagingScenario : public DemoScenario
{
protected:
    void SetUp() override
    {
        // Caches outlive a single test within the process, so they are reset before the host
        // starts and again after it has gone; otherwise one test's lists or credentials could
        // answer the next one's calls.
        ResetImagingCaches();
        DemoScenario::SetUp();
        // A fatal failure here skips the test body, but googletest still runs TearDown.
        ASSERT_TRUE(share.isRunning()) << qPrintable(share.errorString());
        // The server has to know the share before a test asks for images, because the rows it
        // returns carry the share's URLs.
        demo.imaging().useShare(share);
        // Registered under the bare name, the sink records longer entries such as
        // "QUNTMAG.CHANGED.ADMIN", and the tests look for those whole strings.
        host->session()->RegisterEvent(QStringLiteral("QUNTMAG.CHANGED"), sink);
    }

    void TearDown() override
    {
        // Name and sink must match the pair registered in SetUp.
        host->session()->UnregisterEvent(QStringLiteral("QUNTMAG.CHANGED"), sink);
        // Windows go first, so that what they own is released before the wait for downloads and
        // before the host is torn down.
        TfrmImageViewer::CloseAll();
        TfrmImaging::CloseAllGroups();
        // Objects released with deleteLater normally wait for an event loop to come round; this
        // destroys them now, while the host they belong to still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // An EXPECT rather than an ASSERT, so the base teardown and the cache reset still run when
        // a download hangs.
        EXPECT_TRUE(zv::testkit::waitFor([] { return TWebDavThread::RunningDownloads() == 0; }, 20000));
        DemoScenario::TearDown();
        ResetImagingCaches();
    }

    // Opens the patient's images from the Control menu and waits until every preview is in.
    TfrmImaging *openPatientImages()
    {
        // ASSERT macros cannot be used in a function that returns a value, so failures are
        // recorded with EXPECT and a null result tells the caller to stop; callers assert on the
        // pointer.
        EXPECT_TRUE(window->mnuControl->actions().contains(window->mnuPatientImages));
        EXPECT_EQ(window->mnuPatientImages->text(), QStringLiteral("Patient &Images..."));
        window->mnuPatientImages->trigger();
        const QList<TfrmImaging *> open = TfrmImaging::OpenLists();
        // Exactly one list may be open. A second one, such as a window left over from an earlier
        // attempt, fails here instead of being picked by chance.
        EXPECT_EQ(open.size(), 1);
        if (open.size() != 1)
            return nullptr;
        TfrmImaging *images = open.first();
        TfraThumbnails *frame = images->ThumbnailsFrame;
        // Two stages must both be over: no tile still holds a download, and the frame has no
        // graphics pending. A timeout is recorded as a failure, yet the window is still returned.
        EXPECT_TRUE(imagingWait([&] {
            for (int i = 0; i < frame->TileCount(); ++i) {
                if (frame->TileData(frame->Tile(i))->download)
                    return false;
            }
            return frame->PendingGraphics() == 0;
        }));
        return images;
    }

    // Waits for cond; the image workers' calls reach the main thread by their queue's own
    // real-time timer, whatever the test's clock does meanwhile.
    static bool imagingWait(const std::function<bool()> &cond)
    {
        return zv::testkit::waitFor(cond, 20000);
    }

    // Finds a tile by exact match on its first column and gives the first hit, or -1 when there is
    // none. The index holds only until the list is read again, since a deletion shifts the tiles
    // after it.
    static int tileOf(TfraThumbnails *frame, const QString &description)
    {
        for (int i = 0; i < frame->TileCount(); ++i) {
            if (frame->Tile(i)->text(0) == description)
                return i;
        }
        return -1;
    }

    // Waits until the viewer's image can be measured or rotated. The graphic is fetched anew at
    // each poll and tested for null before use, because it may not exist until the download ends;
    // both it and the control showing it must be idle.
    bool loaded(TfrmImageViewer *viewer)
    {
        return imagingWait([&] {
            const IGraphicPtr &g = viewer->imgFrame->Graphic();
            return !viewer->IsDownloading() && g && g->GetLoaded() && !g->GetBusy() && !viewer->imgFrame->Viewer->GetBusy();
        });
    }

    zv::testkit::LoopbackShare share{QStringLiteral("scenario-share-password")};
    // Hears the image change notifications, from the host and from the server.
    std::shared_ptr<EventEar> sink = std::make_shared<EventEar>();
};

} // namespace

// Follows one image, number 1001, through preview, view, rotation and deletion. The steps build on
// each other, so the order matters.
TEST_F(ImagingScenario, PatientImagesViewsRotatesAndDeletesAnImageOnTheDemoShare)
{
    TfrmImaging *images = openPatientImages();
    ASSERT_TRUE(images);
    EXPECT_TRUE(images->isVisible());
    EXPECT_EQ(images->windowTitle(), QStringLiteral("Patient Images"));
    TfraThumbnails *frame = images->ThumbnailsFrame;
    const QStringList groups = [&] {
        QStringList out;
        for (int i = 0; i < frame->lgThumbnails->GroupIds().size(); ++i)
            out << frame->lgThumbnails->GroupHeader(i);
        return out;
    }();
    // Tests for membership, not equality, so further groups in the demo data do no harm.
    for (const char *group : {"General", "Progress Note", "Patient Photo"})
        EXPECT_TRUE(groups.contains(QString::fromLatin1(group))) << group << " in " << qPrintable(groups.join(u','));
    // Every preview came from the share with the location's digest credentials.
    const int consent = tileOf(frame, QStringLiteral("Consent for treatment"));
    ASSERT_GE(consent, 0);
    EXPECT_FALSE(frame->TileData(frame->Tile(consent))->download);
    EXPECT_EQ(frame->Tile(consent)->text(2), QStringLiteral("Image Type: .JPG"));
    // One call served all the previews: the share's credentials are asked for once and then
    // reused.
    EXPECT_EQ(calls(QStringLiteral("QUNTMAG SHARE")), 1);
    EXPECT_TRUE(zv::testkit::waitFor([&] {
        for (const QString &line : share.accessLog()) {
            // The .ABS file is the one fetched for the preview. Requiring both 200 and "Digest" on
            // the same line rules out a first unauthenticated request that was turned down.
            if (line.contains(QStringLiteral("GET /share/images/QUN1001.ABS")) && line.contains(QStringLiteral(" 200 \"Digest ")))
                return true;
        }
        return false;
    })) << qPrintable(share.accessLog().join(u'\n'));
    EXPECT_EQ(argumentsOf(QStringLiteral("QUNTMAG PAT IMAGES")), QStringList{QString::number(zv::testkit::demo::patient.dfn)});

    // View: Enter on the tile opens its viewer, and the server logs the view.
    frame->lgThumbnails->setCurrentItem(frame->Tile(consent));
    ASSERT_TRUE(activate(frame->lgThumbnails));
    frame->lgThumbnails->setFocus();
    QTest::keyClick(frame->lgThumbnails, Qt::Key_Return);
    ASSERT_EQ(TfrmImageViewer::OpenViewers().size(), 1);
    TfrmImageViewer *viewer = TfrmImageViewer::OpenViewers().first();
    ASSERT_TRUE(loaded(viewer));
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Consent for treatment"));
    EXPECT_EQ(demo.imaging().viewLog(), QStringList{QStringLiteral("IMG^%1^1001").arg(zv::testkit::demo::patient.dfn)});
    // Held by value and watched across the rotation below, so the test also requires that rotating
    // changes this same graphic and does not swap in a new one.
    const IGraphicPtr graphic = viewer->imgFrame->Graphic();
    // Portrait, 1240 by 1754; a quarter turn has to give 1754 by 1240.
    EXPECT_EQ(QSize(graphic->GetWidth(), graphic->GetHeight()), QSize(1240, 1754));

    // Rotate right with the viewer's button: the page turns on its side.
    ASSERT_TRUE(viewer->imgFrame->actRotateRight->isEnabled());
    viewer->imgFrame->actRotateRight->trigger();
    // The new width alone is not enough, as the graphic may still be busy when it appears; the
    // height is read only after both conditions hold.
    ASSERT_TRUE(imagingWait([&] { return graphic->GetWidth() == 1754 && !graphic->GetBusy(); }));
    EXPECT_EQ(graphic->GetHeight(), 1240);
    // QPointer turns null when the viewer is destroyed, which lets the test tell a deleted window
    // from one that is merely hidden.
    QPointer<TfrmImageViewer> closing(viewer);
    viewer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(zv::testkit::waitFor([&] { return closing.isNull(); }));

    // Delete: Del on the tile asks, the server deletes, and both notifications reach the host.
    ASSERT_TRUE(activate(frame->lgThumbnails));
    // The index found at the start is still good, because nothing has reread the list since.
    frame->lgThumbnails->setCurrentItem(frame->Tile(consent));
    frame->lgThumbnails->setFocus();
    // Queued ahead of the key press, since the box opens while the key is being handled and needs
    // its answer there.
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete \"Consent for treatment\"?"),
                   QStringLiteral("Confirm"));
    QTest::keyClick(frame->lgThumbnails, Qt::Key_Delete);
    EXPECT_EQ(argumentsOf(QStringLiteral("MAGG IMAGE DELETE")), QStringList{QStringLiteral("1001")});
    EXPECT_EQ(demo.imaging().deletedImages(), QStringList{QStringLiteral("1001")});
    // The deletion is finished when the key press returns, but the notification arrives later and
    // has to be polled for.
    ASSERT_TRUE(pollUntil([&] { return sink->heard.contains(QStringLiteral("QUNTMAG.CHANGED.ADMIN")); }))
        << qPrintable(sink->heard.join(u','));
    EXPECT_TRUE(sink->heard.contains(QStringLiteral("QUNTMAG.CHANGED.")));

    // The list was read again after the delete, without it; F5 reads it again the same.
    EXPECT_EQ(tileOf(frame, QStringLiteral("Consent for treatment")), -1);
    // The count after the deletion is the baseline: a refresh must neither bring the tile back nor
    // lose another.
    const int after = frame->TileCount();
    ASSERT_TRUE(activate(images));
    QTest::keyClick(frame->lgThumbnails, Qt::Key_F5);
    EXPECT_EQ(frame->TileCount(), after);
    EXPECT_EQ(tileOf(frame, QStringLiteral("Consent for treatment")), -1);
}

// The connection closed after the server deleted the image, the user reconnecting: the list
// read again shows it gone, the user is told so, and its tile goes; nothing is sent twice.
TEST_F(ImagingScenario, ADeleteWhoseReplyIsLostIsToldFromTheListReadAgain)
{
    TfrmImaging *images = openPatientImages();
    ASSERT_TRUE(images);
    TfraThumbnails *frame = images->ThumbnailsFrame;
    const int consent = tileOf(frame, QStringLiteral("Consent for treatment"));
    ASSERT_GE(consent, 0);
    const int before = frame->TileCount();
    ASSERT_TRUE(activate(frame->lgThumbnails));
    frame->lgThumbnails->setCurrentItem(frame->Tile(consent));
    frame->lgThumbnails->setFocus();
    // The server reads and carries out the request, then closes the connection before replying, so
    // the client cannot know from the call itself whether the image is gone.
    server.injectFault({'R', QStringLiteral("MAGG IMAGE DELETE")},
                       zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete \"Consent for treatment\"?"),
                   QStringLiteral("Confirm"));
    // The boxes come in this order: confirm the deletion, offer to reconnect, then report what the
    // reread list showed.
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("The server did not answer, but the image \"Consent for treatment\" was deleted."));
    QTest::keyClick(frame->lgThumbnails, Qt::Key_Delete);
    // A count of 1 proves that the delete was not repeated after reconnecting.
    EXPECT_EQ(calls(QStringLiteral("MAGG IMAGE DELETE")), 1);
    EXPECT_EQ(demo.imaging().deletedImages(), QStringList{QStringLiteral("1001")});
    EXPECT_EQ(tileOf(frame, QStringLiteral("Consent for treatment")), -1);
    EXPECT_EQ(frame->TileCount(), before - 1);
}

// The same lost reply while the host takes another patient behind the reconnect box: the
// closing words name what the server holds for the patient the delete began with.
TEST_F(ImagingScenario, ALostDeleteBehindAPatientChangeIsToldForThePatientItBeganWith)
{
    TfrmImaging *images = openPatientImages();
    ASSERT_TRUE(images);
    TfraThumbnails *frame = images->ThumbnailsFrame;
    const int consent = tileOf(frame, QStringLiteral("Consent for treatment"));
    ASSERT_GE(consent, 0);
    ASSERT_TRUE(activate(frame->lgThumbnails));
    frame->lgThumbnails->setCurrentItem(frame->Tile(consent));
    frame->lgThumbnails->setFocus();
    server.injectFault({'R', QStringLiteral("MAGG IMAGE DELETE")},
                       zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete \"Consent for treatment\"?"),
                   QStringLiteral("Confirm"));
    // The callback runs while the reconnect box is up, so the patient has already changed when the
    // client goes on to find out what became of the delete.
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"))
        .during([&] { EXPECT_TRUE(window->changePatient(zv::testkit::demo::child.dfn)); });
    prompts.answer(zv::ui::IDOK, QStringLiteral("The server did not answer, but the image \"Consent for treatment\" was "
                                                "deleted for DEMO,PATIENT ONE; the patient is now DEMO,CHILD TWO."));
    QTest::keyClick(frame->lgThumbnails, Qt::Key_Delete);
    // With no answer left over, all three boxes were shown, including the closing one that names
    // both patients.
    EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.messages().join(u'|'));
    // Checking on the first patient's images must not switch the host back to that patient.
    EXPECT_EQ(host->patient()->DFN(), zv::testkit::demo::child.dfn);
    EXPECT_EQ(demo.imaging().deletedImages(), QStringList{QStringLiteral("1001")});
}

// Opens a group tile as a second list window, then sends the server requests it has to turn down.
TEST_F(ImagingScenario, AGroupOpensItsOwnWindowAndTheServerRefusesWhatARealOneWould)
{
    TfrmImaging *images = openPatientImages();
    ASSERT_TRUE(images);
    TfraThumbnails *frame = images->ThumbnailsFrame;
    const int series = tileOf(frame, QStringLiteral("Skin lesion series"));
    ASSERT_GE(series, 0);
    // The third column, which gives the file type for a single image, gives the number of images
    // for a group.
    EXPECT_EQ(frame->Tile(series)->text(2), QStringLiteral("2 images in group"));
    frame->lgThumbnails->setCurrentItem(frame->Tile(series));
    ASSERT_TRUE(activate(frame->lgThumbnails));
    QTest::keyClick(frame->lgThumbnails, Qt::Key_Return);
    // The patient's list stays open beside the group's, and the newest window is last in
    // OpenLists.
    ASSERT_EQ(TfrmImaging::OpenLists().size(), 2);
    TfrmImaging *group = TfrmImaging::OpenLists().last();
    EXPECT_EQ(group->windowTitle(), QStringLiteral("Skin lesion series"));
    EXPECT_EQ(group->ThumbnailsFrame->TileCount(), 2);

    // Straight calls a client could get wrong: a stranger's list, another patient's image
    // log, an unknown image to delete, an image list without its root.
    QString error;
    // DeleteImage reports a refusal by returning false with the server's text in error, whereas
    // the raw calls below throw.
    EXPECT_FALSE(DeleteImage(QStringLiteral("999999"), error));
    EXPECT_EQ(error, QStringLiteral("Image 999999 does not exist."));
    QStringList list;
    EXPECT_ANY_THROW(zv::CallRPCList(QStringLiteral("QUNTMAG PAT IMAGES"), {QStringLiteral("8")}, &list));
    EXPECT_ANY_THROW(zv::CallRPC(QStringLiteral("MAG3 LOGACTION"), {QStringLiteral("IMG^8^1002")}));
    EXPECT_TRUE(demo.imaging().deletedImages().isEmpty());
}

// A failed list must leave neither a window nor a remembered empty result behind, or the second
// try would show that instead of asking the server.
TEST_F(ImagingScenario, AListTheServerDidNotGiveIsAskedForAgainAtTheNextTry)
{
    const QString rpc = QStringLiteral("QUNTMAG PAT IMAGES");
    // The real handler is kept so that it can be put back for the second try.
    const zv::testkit::RpcHandler list = server.handler(rpc);
    server.setHandler(rpc, [](const zv::testkit::RpcContext &) {
        return zv::testkit::RpcReply::error(1, QStringLiteral("The image index is being rebuilt."));
    });
    prompts.answer(zv::ui::IDOK, QStringLiteral("The image index is being rebuilt."));
    window->mnuPatientImages->trigger();
    EXPECT_TRUE(TfrmImaging::OpenLists().isEmpty()) << "no hidden window for the next try to raise";

    server.setHandler(rpc, list);
    TfrmImaging *images = openPatientImages();
    ASSERT_TRUE(images);
    EXPECT_TRUE(images->isVisible());
    EXPECT_GT(images->ThumbnailsFrame->TileCount(), 0);
    // One refused call and one answered call. A count of 1 would mean that the second try had been
    // served from a cache.
    EXPECT_EQ(calls(rpc), 2);
}

TEST_F(ImagingScenario, TheAssociatedNoteAskedForIsAnsweredInTheStatusBar)
{
    TfrmImaging *images = openPatientImages();
    ASSERT_TRUE(images);
    TfraThumbnails *frame = images->ThumbnailsFrame;
    const int wound = tileOf(frame, QStringLiteral("Wound, left forearm"));
    ASSERT_GE(wound, 0);
    frame->lgThumbnails->setCurrentItem(frame->Tile(wound));
    // Emitting the signal by hand lets the menu adapt to the current tile without a real popup, so
    // the enabled state is checked after it.
    Q_EMIT frame->PopupAboutToShow();
    ASSERT_TRUE(images->mnuShowDocument->isEnabled());
    images->mnuShowDocument->trigger();
    EXPECT_EQ(window->statusBar()->currentMessage(),
              QStringLiteral("Note 3301 was asked for; zvDemoHost has no note window to show it in."));
}

// Files a document through the import call, finds it again in the patient's list, and then tries
// imports that must be refused.
TEST_F(ImagingScenario, WhatTheClientFilesIsKeptAndListedWithItsEvent)
{
    QString reply;
    // The last argument carries the result either way: on success "number^folder^file name", on
    // failure the reason.
    ASSERT_TRUE(ImportAdminDoc(QString(), QStringLiteral(".jpg"), QStringLiteral("Jan 05,2024"), QStringLiteral("4"),
                               QStringLiteral("Referral letter"), QStringLiteral("From the county clinic\r\nTwo pages"), reply))
        << qPrintable(reply);
    // The server assigns the number, so the expected file names are built from the reply rather
    // than fixed in the test.
    const QString number = zv::Piece(reply, u'^', 1);
    EXPECT_EQ(zv::Piece(reply, u'^', 2), share.url(QStringLiteral("/share/images/")));
    EXPECT_EQ(zv::Piece(reply, u'^', 3), QStringLiteral("QUN%1.JPG").arg(number));
    ASSERT_TRUE(pollUntil([&] { return sink->heard.contains(QStringLiteral("QUNTMAG.CHANGED.ADMIN")); }));

    QStringList list;
    GetPatientImages(list);
    // In a list row the image number is the second ^-piece, with the full image's URL third and
    // the preview's fourth.
    const auto filed = std::find_if(list.cbegin(), list.cend(), [&](const QString &r) { return zv::Piece(r, u'^', 2) == number; });
    // Has to be fatal, because the checks below dereference the iterator.
    ASSERT_NE(filed, list.cend());
    EXPECT_EQ(zv::Piece(*filed, u'^', 3), share.url(QStringLiteral("/share/images/QUN%1.JPG").arg(number)));
    EXPECT_EQ(zv::Piece(*filed, u'^', 4), share.url(QStringLiteral("/share/images/QUN%1.ABS").arg(number)));
    EXPECT_EQ(zv::Piece(*filed, u'^', 5), QStringLiteral("Referral letter"));
    // The date comes back as year less 1700, then month and day: "Jan 05,2024" gives 324, 01 and
    // 05, hence 3240105.
    EXPECT_EQ(zv::Piece(*filed, u'^', 6), QStringLiteral("3240105"));
    EXPECT_EQ(zv::Piece(*filed, u'^', 8), QStringLiteral("ADMIN"));
    // Category "4" went in as a number and is listed by its name.
    EXPECT_EQ(zv::Piece(*filed, u'^', 9), QStringLiteral("Correspondence"));
    const QStringList sent = demo.imaging().addedImages().last();
    // The long description is split at its line break, and the second line travels under index
    // 001.
    EXPECT_TRUE(sent.contains(QStringLiteral("LONGDES001=11^Two pages"))) << qPrintable(sent.join(u'|'));

    // Refusals come back as the import's failure text, and file nothing.
    struct Row
    {
        const char *name;
        // Each row has one bad value, and message is the exact text expected for it. Feb 31 is
        // well formed but no real day, and 61 characters is one past the limit of 60.
        QString ext, date, category, description, message;
    } rows[] = {
        {"an unknown file type", QStringLiteral("exe"), QStringLiteral("Jan 05,2024"), QString(), QStringLiteral("Scan"),
         QStringLiteral("Unsupported file type: EXE")},
        {"an unknown category", QStringLiteral("jpg"), QStringLiteral("Jan 05,2024"), QStringLiteral("77"), QStringLiteral("Scan"),
         QStringLiteral("Invalid category: 77")},
        {"a date that is none", QStringLiteral("jpg"), QStringLiteral("Feb 31,2024"), QString(), QStringLiteral("Scan"),
         QStringLiteral("Invalid procedure date: Feb 31,2024")},
        {"a description too long", QStringLiteral("jpg"), QString(), QString(), QString(61, QLatin1Char('x')),
         QStringLiteral("The short description must be 1 to 60 characters.")},
    };
    for (const Row &row : rows) {
        // Adds the row's name to any failure inside the loop, which would otherwise not say which
        // case broke.
        SCOPED_TRACE(row.name);
        QString failure;
        EXPECT_FALSE(ImportAdminDoc(QString(), row.ext, row.date, row.category, row.description, QString(), failure));
        EXPECT_EQ(failure, row.message);
    }
    GetPatientImages(list);
    // The list has one line more than the server holds images for the patient. The same variable
    // is filled a second time, so GetPatientImages must replace its contents, not append to them.
    EXPECT_EQ(list.size(), demo.imaging().patientImages(zv::testkit::demo::patient.dfn).size() + 1);
}

// An image another workstation deleted while the list was open: the user's delete gets the
// server's "does not exist", the list read again shows it gone, and that counts as deleted (no
// error box); its tile goes.
TEST_F(ImagingScenario, DeletingAnImageAlreadyGoneIsNoFailure)
{
    TfrmImaging *images = openPatientImages();
    ASSERT_TRUE(images);
    TfraThumbnails *frame = images->ThumbnailsFrame;
    const int consent = tileOf(frame, QStringLiteral("Consent for treatment"));
    ASSERT_GE(consent, 0);
    const int before = frame->TileCount();
    // Elsewhere, through a session of its own as far as the server can tell.
    QString error;
    // Called directly, past the window, so the open list keeps showing a tile for an image the
    // server no longer has.
    ASSERT_TRUE(DeleteImage(QStringLiteral("1001"), error)) << qPrintable(error);
    sink->heard.clear();

    ASSERT_TRUE(activate(frame->lgThumbnails));
    frame->lgThumbnails->setCurrentItem(frame->Tile(consent));
    frame->lgThumbnails->setFocus();
    // Only the confirmation is given an answer, as no further box is expected.
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete \"Consent for treatment\"?"),
                   QStringLiteral("Confirm"));
    QTest::keyClick(frame->lgThumbnails, Qt::Key_Delete);
    // The direct call and the user's own make two, while the server records a single deletion
    // because the second was refused.
    EXPECT_EQ(calls(QStringLiteral("MAGG IMAGE DELETE")), 2);
    EXPECT_EQ(demo.imaging().deletedImages(), QStringList{QStringLiteral("1001")});
    EXPECT_EQ(tileOf(frame, QStringLiteral("Consent for treatment")), -1);
    EXPECT_EQ(frame->TileCount(), before - 1);
}
