// The patient photo tile as its user meets it in zvDemoHost on the demo server: made by ProgID,
// the demo patient's photo looked up once it is painted ("No Photo Available": the scenario's
// server runs without the demo image share), looked up again when the imaging server announces a
// changed photo, and its Add Image item offered to the demo user, who may capture photos.

#include "DemoScenario.h"

#include "common/components/FrameworkClassIds.h"
#include "imaging/forms/TfrmImageCapture.h"
#include "imaging/frames/TfraImage.h"
#include "imaging/graphics/TzvGraphicScrollBox.h"
#include "platform/ui/MessageFlags.h"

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
