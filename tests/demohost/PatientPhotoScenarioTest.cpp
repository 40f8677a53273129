// The patient photo tile as its user meets it in zvDemoHost on the demo server: made by ProgID,
// the demo patient's photo looked up once it is painted ("No Photo Available": the scenario's
// server runs without the demo image share), looked up again when the imaging server announces a
// changed photo, and its Add Image item offered to the demo user, who may capture photos.

#include "DemoScenario.h"

#include "common/components/FrameworkClassIds.h"
#include "common/mstrings/MFunctions.h"
#include "imaging/forms/TfrmImageCapture.h"
#include "imaging/frames/TfraImage.h"
#include "imaging/graphics/TzvGraphicScrollBox.h"
#include "imaging/server/zvrImaging.h"
#include "imaging/webdav/TWebDavThread.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/webdav/LoopbackShare.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QTest>

namespace {

using PatientPhotoScenario = DemoScenario;

} // namespace

TEST_F(PatientPhotoScenario, ThePhotoIsLookedUpOnceShownAndAgainWhenTheImagingServerChangesIt)
{
    QWidget *control = open(zv::frameworkids::patPhotoProgId());
    ASSERT_TRUE(control);
    auto *frame = child<zvImaging70::TfraImage>(control, "fraImage");
    ASSERT_TRUE(frame);
    ASSERT_TRUE(zv::testkit::waitFor([&] { return calls(QStringLiteral("QUNTMAG PAT PHOTOS")) == 1; }));
    EXPECT_EQ(argumentsOf(QStringLiteral("QUNTMAG PAT PHOTOS")), QStringList{QStringLiteral("7")});
    EXPECT_EQ(frame->Viewer->Caption(), QStringLiteral("No Photo Available"));
    EXPECT_FALSE(child<QLabel>(control, "lblCaption")->isVisible());
    EXPECT_TRUE(server.isSubscribed(uid(), QStringLiteral("QUNTMAG.CHANGED.PHOTOID")));

    // A capture elsewhere: the imaging server's event brings one lookup more.
    server.postEvent(QStringLiteral("QUNTMAG.CHANGED.PHOTOID"), QString());
    ASSERT_TRUE(pollUntil([&] { return calls(QStringLiteral("QUNTMAG PAT PHOTOS")) == 2; })) << "the photo event reloads";
    QCoreApplication::processEvents();
    EXPECT_EQ(calls(QStringLiteral("QUNTMAG PAT PHOTOS")), 2);

    // The demo user holds the capture key: Add Image is on the frame's menu.
    auto *add = child<QAction>(control, "mnuImageAdd");
    ASSERT_TRUE(add);
    EXPECT_TRUE(frame->popImage->actions().contains(add));
    EXPECT_TRUE(add->isVisible() && add->isEnabled());
    add->trigger();
    QPointer<zvImaging70::TfrmImageCapture> capture = zvImaging70::TfrmImageCapture::CaptureWindow();
    ASSERT_TRUE(capture);
    EXPECT_EQ(capture->CurrentPage(), zvImaging70::fmPatPhoto);
    delete capture.data();
}

TEST_F(PatientPhotoScenario, AClickOnThePhotoRunsTheHostsSelectionAndTheTileFollowsThePatientChosen)
{
    QWidget *control = open(zv::frameworkids::patPhotoProgId());
    ASSERT_TRUE(control);
    auto *frame = child<zvImaging70::TfraImage>(control, "fraImage");
    ASSERT_TRUE(frame);
    ASSERT_TRUE(zv::testkit::waitFor([&] { return calls(QStringLiteral("QUNTMAG PAT PHOTOS")) == 1; }));

    prompts.onForm(QStringLiteral("frmSelectPatient"), [](QDialog &form) {
        EXPECT_EQ(form.findChild<QListWidget *>(QStringLiteral("lstPatients"))->currentRow(), 0) << "the current patient first";
        form.findChild<QListWidget *>(QStringLiteral("lstPatients"))->setCurrentRow(1);
        form.accept();
    });
    QTest::mouseClick(frame->Viewer->viewport(), Qt::LeftButton);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("zvDemoHost - DEMO,CHILD TWO"));
    ASSERT_TRUE(zv::testkit::waitFor([&] { return calls(QStringLiteral("QUNTMAG PAT PHOTOS")) == 2; }));
    EXPECT_EQ(argumentsOf(QStringLiteral("QUNTMAG PAT PHOTOS")).last(), QStringLiteral("15"));
}

namespace {

// The tile with the demo image share behind it: the demo patient's photo shows.
class PatientPhotoShareScenario : public DemoScenario
{
protected:
    void SetUp() override
    {
        zvImaging70::ResetImagingCaches();
        DemoScenario::SetUp();
        ASSERT_TRUE(share.isRunning()) << qPrintable(share.errorString());
        demo.imaging().useShare(share);
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(zv::testkit::waitFor([] { return zvImaging70::TWebDavThread::RunningDownloads() == 0; }, 20000));
        DemoScenario::TearDown();
        zvImaging70::ResetImagingCaches();
    }

    QStringList photos()
    {
        QStringList out;
        for (const QString &record : demo.imaging().patientImages(zv::testkit::demo::patient.dfn)) {
            if (zv::Piece(record, u'^', 8) == QLatin1String("PHOTO ID"))
                out << zv::Piece(record, u'^', 2);
        }
        return out;
    }

    zv::testkit::LoopbackShare share{QStringLiteral("scenario-share-password")};
};

} // namespace

// The tile's Delete Image with its reply lost, through the real broker (the server deleted the
// photo, then closed the connection): the list read again says it is gone, the user is told so
// once, the tile shows no photo, and the delete is not sent again.
TEST_F(PatientPhotoShareScenario, ADeleteWhoseReplyIsLostIsToldFromTheListReadAgain)
{
    QWidget *control = open(zv::frameworkids::patPhotoProgId());
    ASSERT_TRUE(control);
    auto *frame = child<zvImaging70::TfraImage>(control, "fraImage");
    ASSERT_TRUE(frame);
    const QStringList stored = photos();
    ASSERT_EQ(stored.size(), 1);
    auto *remove = child<QAction>(frame, "actDelete");
    ASSERT_TRUE(remove);
    ASSERT_TRUE(zv::testkit::waitFor([&] {
        QCoreApplication::processEvents();
        return remove->isVisible() && remove->isEnabled();
    }));
    const int lookups = calls(QStringLiteral("QUNTMAG PAT PHOTOS"));
    server.injectFault({'R', QStringLiteral("MAGG IMAGE DELETE")},
                       zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete \""), QStringLiteral("Confirm"));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("The server did not answer, but the image \""));
    remove->trigger();
    EXPECT_EQ(calls(QStringLiteral("MAGG IMAGE DELETE")), 1);
    EXPECT_TRUE(photos().isEmpty());
    EXPECT_EQ(demo.imaging().deletedImages(), stored);
    // The change reaches the tile, which looks its photo up again and has none.
    ASSERT_TRUE(pollUntil([&] { return calls(QStringLiteral("QUNTMAG PAT PHOTOS")) > lookups; }));
    EXPECT_TRUE(zv::testkit::waitFor([&] {
        QCoreApplication::processEvents();
        return frame->Viewer->Caption() == QStringLiteral("No Photo Available");
    }));
}
