// The patient images window on the demo server when a delete's reply is lost and the user does
// not reconnect: the box says the connection is gone and offers the sign-on; signed on from it,
// the list read then says what the delete did.

#include "DemoScenario.h"

#include "controls/listviews/TzvListGroup.h"
#include "imaging/forms/TfrmImaging.h"
#include "imaging/frames/TfraThumbnails.h"
#include "imaging/server/zvrImaging.h"
#include "imaging/server/zvuImaging.h"
#include "imaging/webdav/TWebDavThread.h"
#include "testkit/webdav/LoopbackShare.h"

#include <QAction>
#include <QTest>
#include <QTreeWidgetItem>

using namespace zvImaging70;

namespace {

// Deletes an image from the thumbnails list while the server closes the connection after reading
// the call, then compares the boxes shown, the broker, the server's record of deletions and the
// tiles. The fixture serves images from a loopback share and waits for the tiles to settle before
// the fault is set. The answers to the boxes are queued before the key press, because the delete
// runs through all of them inside it.
class ImagingSignOnScenario : public DemoScenario
{
protected:
    void SetUp() override
    {
        ResetImagingCaches();
        DemoScenario::SetUp();
        ASSERT_TRUE(share.isRunning()) << qPrintable(share.errorString());
        demo.imaging().useShare(share);
    }
    void TearDown() override
    {
        // Closed windows can leave objects waiting for deleteLater with no event loop to carry it
        // out, so the deferred deletes are sent by hand. Running downloads are waited out after
        // that, while the share, a member of the fixture, still exists to serve them.
        TfrmImaging::CloseAllGroups();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(zv::testkit::waitFor([] { return TWebDavThread::RunningDownloads() == 0; }, 20000));
        DemoScenario::TearDown();
        ResetImagingCaches();
    }
    TfrmImaging *openPatientImages()
    {
        window->mnuPatientImages->trigger();
        const QList<TfrmImaging *> open = TfrmImaging::OpenLists();
        if (open.size() != 1)
            return nullptr;
        TfraThumbnails *frame = open.first()->ThumbnailsFrame;
        // A tile still downloading or a graphic still pending keeps the wait going. A timeout is
        // recorded as a failure but the window is still returned; anything other than exactly one
        // open list gives null.
        EXPECT_TRUE(zv::testkit::waitFor(
            [&] {
                for (int i = 0; i < frame->TileCount(); ++i) {
                    if (frame->TileData(frame->Tile(i))->download)
                        return false;
                }
                return frame->PendingGraphics() == 0;
            },
            20000));
        return open.first();
    }
    // Gives the first tile whose column 0 text matches exactly, or -1, which the test also takes
    // as proof that the tile is gone.
    static int tileOf(TfraThumbnails *frame, const QString &description)
    {
        for (int i = 0; i < frame->TileCount(); ++i) {
            if (frame->Tile(i)->text(0) == description)
                return i;
        }
        return -1;
    }

    zv::testkit::LoopbackShare share{QStringLiteral("scenario-share-password")};
};

} // namespace

TEST_F(ImagingSignOnScenario, SignedOnFromTheGoneBoxALostDeleteIsToldFromTheList)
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
    prompts.answer(zv::ui::IDNO, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    prompts.answer(zv::ui::IDRETRY, QStringLiteral("Sign On Again signs on now"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("The server did not answer, but the image \"Consent for treatment\" was deleted."));
    QTest::keyClick(frame->lgThumbnails, Qt::Key_Delete);
    EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.messages().join(u'|'));
    EXPECT_TRUE(host->broker().Connected());
    // The whole list is compared, so a missing deletion and an extra one both fail.
    EXPECT_EQ(demo.imaging().deletedImages(), QStringList{QStringLiteral("1001")});
    EXPECT_TRUE(zv::testkit::waitFor([&] { return tileOf(frame, QStringLiteral("Consent for treatment")) == -1; }, 20000));
}
