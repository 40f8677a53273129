// The capture window on the demo server while its image share stalls (it takes connections and
// never answers): the save waits with the transfer window open, its Cancel stops the wait, and
// the box names what stands; nothing is filed twice, and what the save owes is kept in the
// user's state folder until a later save settles it. A save whose connection went is offered
// the sign-on in its box, and goes on from there. A download a window waits on (the stored
// photo, the viewer's image) has the same window: its Cancel, or closing the window, stops it.

#include "DemoScenario.h"

#include "common/mstrings/MFunctions.h"
#include "controls/lists/TzvComboBox.h"
#include "imaging/capture/CaptureDebts.h"
#include "imaging/capture/TfraParamsAdmin.h"
#include "imaging/capture/TfraParamsBase.h"
#include "imaging/capture/TfraParamsPhoto.h"
#include "imaging/forms/TfrmImageCapture.h"
#include "imaging/forms/TfrmImageViewer.h"
#include "imaging/frames/ImagingResources.h"
#include "imaging/frames/TfraImageSelect.h"
#include "imaging/server/zvrImaging.h"
#include "imaging/server/zvuImaging.h"
#include "imaging/webdav/ShareTransfer.h"
#include "imaging/webdav/TWebDavThread.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/webdav/LoopbackShare.h"
#include "tests/imaging/TransferWindow.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QImage>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <csignal>

using namespace zvImaging70;

namespace {

class ShareStallScenario : public DemoScenario
{
protected:
    void SetUp() override
    {
        ResetImagingCaches();
        ResetCaptureDebts();
        DemoScenario::SetUp();
        ASSERT_TRUE(share.isRunning()) << qPrintable(share.errorString());
        ASSERT_TRUE(folder.isValid());
        demo.imaging().useShare(share);
    }

    void TearDown() override
    {
        resume();
        delete TfrmImageCapture::CaptureWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(zv::testkit::waitFor([] { return TWebDavThread::RunningDownloads() == 0; }, 20000));
        DemoScenario::TearDown();
        ResetImagingCaches();
        ResetCaptureDebts();
    }

    // The share takes connections and answers none, until resume().
    void stall()
    {
        ASSERT_EQ(::kill(pid_t(share.processId()), SIGSTOP), 0);
        m_stalled = true;
    }
    void resume()
    {
        if (m_stalled)
            ::kill(pid_t(share.processId()), SIGCONT);
        m_stalled = false;
    }

    // The capture window with a "Consent" picked on its General page.
    TfrmImageCapture *captureConsent()
    {
        window->mnuAttachImages->trigger();
        TfrmImageCapture *w = TfrmImageCapture::CaptureWindow();
        if (!w)
            return nullptr;
        auto *admin = qobject_cast<TfraParamsAdmin *>(w->ParamsFrame);
        if (!admin)
            return nullptr;
        const QStringList items = admin->cboCategory->Items();
        for (int i = 0; i < items.size(); ++i) {
            if (zv::Piece(items.at(i), u'^', 2) == QLatin1String("Consent")) {
                admin->cboCategory->SetItemIndex(i);
                admin->cboCategoryChange();
            }
        }
        QImage image(400, 560, QImage::Format_RGB32);
        image.fill(Qt::white);
        letter = folder.filePath(QStringLiteral("consent.jpg"));
        image.save(letter, "JPG");
        if (!w->fraImageSelect->SetPath(folder.path()))
            return nullptr;
        QListView *list = w->fraImageSelect->ShellList;
        QFileSystemModel *model = w->fraImageSelect->Model();
        if (!zv::testkit::waitFor([&] { return model->index(letter).isValid() && model->rowCount(list->rootIndex()) >= 1; }))
            return nullptr;
        const QModelIndex index = model->index(letter);
        list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        list->setCurrentIndex(index);
        activate(list);
        QTest::keyClick(list, Qt::Key_Return);
        if (w->ParamsFrame->ItemCount() != 1 || w->ParamsFrame->Item(0)->Description != QLatin1String("Consent"))
            return nullptr;
        return w;
    }

    // Clicks Save; Capture Complete, when it comes, answers "Import More Images".
    void save(TfraParamsBase &frame, bool completes)
    {
        ASSERT_TRUE(zv::testkit::waitFor([&] { return frame.btnCommit->isEnabled(); }, 20000));
        frame.chkDeleteFiles->setChecked(false);
        if (completes)
            prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) {
                QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnMore")), Qt::LeftButton);
            });
        QTest::mouseClick(frame.btnCommit, Qt::LeftButton);
    }

    QStringList consents()
    {
        QStringList out;
        for (const QString &record : demo.imaging().patientImages(zv::testkit::demo::patient.dfn)) {
            if (zv::Piece(record, u'^', 5) == QLatin1String("Consent"))
                out << record;
        }
        return out;
    }
    QByteArray fileOf(const QString &record) const { return share.file(QUrl(zv::Piece(record, u'^', 3)).path()); }
    QByteArray letterBytes() const
    {
        QFile file(letter);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // What the state folder keeps for the demo patient, as a new run reads it.
    static int owedFilings()
    {
        ForgetCaptureDebts();
        return int(CaptureDebtsOf(zv::testkit::demo::patient.dfn).unsettled.size());
    }
    static bool nothingOwed()
    {
        ForgetCaptureDebts();
        return CaptureDebtsOf(zv::testkit::demo::patient.dfn).empty();
    }

    zv::testkit::LoopbackShare share{QStringLiteral("scenario-share-password")};
    QTemporaryDir folder;
    QString letter;
    bool m_stalled = false;
};

} // namespace

// The upload waits on the stalled share; Cancel stops it, the record filed is deleted again and
// the box says nothing was stored; the next save, the share answering, files one "Consent".
TEST_F(ShareStallScenario, AnUploadStoppedOnAStallingShareLeavesNothingAndIsFiledOnceLater)
{
    TfrmImageCapture *w = captureConsent();
    ASSERT_TRUE(w);
    stall();
    zvImaging70::testing::cancelWhenTransferShows();
    prompts.answer(zv::ui::IDOK, QStringLiteral("The upload was stopped: \"Consent\" was not sent, and its record was deleted "
                                                "again: nothing was stored."));
    save(*w->ParamsFrame, false);
    EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.messages().join(u'|'));
    EXPECT_TRUE(consents().isEmpty());
    EXPECT_EQ(demo.imaging().deletedImages().size(), 1);
    EXPECT_TRUE(nothingOwed());
    ASSERT_EQ(w->ParamsFrame->ItemCount(), 1); // kept to save again

    resume();
    save(*w->ParamsFrame, true);
    const QStringList filed = consents();
    ASSERT_EQ(filed.size(), 1);
    EXPECT_TRUE(fileOf(filed.first()) == letterBytes());
    EXPECT_TRUE(nothingOwed());
}

// The filing's reply is lost (the server filed it) and the look for its picture waits on the
// stalled share; Cancel stops the look: the box says it cannot be told, the state folder keeps
// the filing owed, and the next save finds the record and sends its picture to it: one
// "Consent" on the server.
TEST_F(ShareStallScenario, ALostFilingWhosePictureCannotBeLookedForIsOwedAndNeverDoubled)
{
    TfrmImageCapture *w = captureConsent();
    ASSERT_TRUE(w);
    server.injectFault({'R', QStringLiteral("MAGGADDIMAGE")}, zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost")).during([&] {
        stall();
        zvImaging70::testing::cancelWhenTransferShows();
    });
    prompts.answer(zv::ui::IDOK, QStringLiteral("it cannot be told whether \"Consent\" was filed: the look for its picture on "
                                                "the image share was stopped. The next save looks for it first, and files no "
                                                "second record."));
    save(*w->ParamsFrame, false);
    EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.messages().join(u'|'));
    const QStringList left = consents();
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(fileOf(left.first()).isEmpty());
    EXPECT_EQ(owedFilings(), 1);

    resume();
    save(*w->ParamsFrame, true);
    const QStringList filed = consents();
    ASSERT_EQ(filed.size(), 1);
    // Gone on with, or taken back before the one filed now: never both on file.
    const QString before = zv::Piece(left.first(), u'^', 2);
    EXPECT_TRUE(zv::Piece(filed.first(), u'^', 2) == before || demo.imaging().deletedImages().contains(before));
    EXPECT_TRUE(fileOf(filed.first()) == letterBytes());
    EXPECT_TRUE(nothingOwed());
}

// No to reconnecting after the filing's reply was lost: the box says the connection is gone and
// offers the sign-on. Signed on from it, the save reads back the filing it could not, goes on
// with the record found, and sends its picture: one "Consent", the window kept all along.
TEST_F(ShareStallScenario, SignedOnFromTheGoneBoxTheSaveGoesOnWithTheRecordFiled)
{
    TfrmImageCapture *w = captureConsent();
    ASSERT_TRUE(w);
    server.injectFault({'R', QStringLiteral("MAGGADDIMAGE")}, zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead));
    prompts.answer(zv::ui::IDNO, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    prompts.answer(zv::ui::IDRETRY, QStringLiteral("the connection to it is gone"));
    save(*w->ParamsFrame, true);
    EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.messages().join(u'|'));
    const QStringList filed = consents();
    ASSERT_EQ(filed.size(), 1);
    EXPECT_TRUE(fileOf(filed.first()) == letterBytes());
    EXPECT_TRUE(nothingOwed());
    EXPECT_EQ(TfrmImageCapture::CaptureWindow(), w);
}

// The capture window's photo page waits on the stored photo while the share stalls, the
// transfer window open over it; closing the capture window stops the fetch and the window
// goes, with nothing to say. Opened again, the share answering, the page shows the photo.
TEST_F(ShareStallScenario, ClosingTheCaptureWindowStopsTheStoredPhotoItWaitsOn)
{
    stall();
    bool waited = false;
    zvImaging70::testing::whenTransferShows([&](QWidget &) {
        TfrmImageCapture *w = TfrmImageCapture::CaptureWindow();
        waited = w && w->isVisible();
        if (w)
            w->close();
    });
    TfrmImageCapture::Execute(fmPatPhoto, QString(), {});
    QPointer<TfrmImageCapture> w = TfrmImageCapture::CaptureWindow();
    ASSERT_TRUE(w);
    ASSERT_TRUE(zv::testkit::waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !w;
    }, 20000));
    EXPECT_TRUE(waited);
    EXPECT_TRUE(prompts.messages().isEmpty()) << qPrintable(prompts.messages().join(u'|'));
    EXPECT_FALSE(ShareTransfer::Running());

    resume();
    TfrmImageCapture::Execute(fmPatPhoto, QString(), {});
    ASSERT_TRUE(TfrmImageCapture::CaptureWindow());
    auto *photo = qobject_cast<TfraParamsPhoto *>(TfrmImageCapture::CaptureWindow()->ParamsFrame);
    ASSERT_TRUE(photo);
    ASSERT_TRUE(zv::testkit::waitFor([&] { return !photo->Downloading() && photo->AllDataLoaded(); }, 20000));
    ASSERT_EQ(photo->ItemCount(), 1);
    EXPECT_NE(photo->Item(0)->Graphic->GetImageData(), SilhouetteXData());
}

// The viewer waits on its image while the share stalls; the transfer window's Cancel stops the
// wait, the box names the image not fetched, and the viewer goes.
TEST_F(ShareStallScenario, TheViewersCancelStopsAnImageOnAStallingShare)
{
    const QStringList images = demo.imaging().patientImages(zv::testkit::demo::patient.dfn);
    ASSERT_FALSE(images.isEmpty());
    const QString image = images.first();
    stall();
    zvImaging70::testing::cancelWhenTransferShows();
    prompts.answer(zv::ui::IDOK, QStringLiteral("The image \"") + zv::Piece(image, u'^', 5)
                                     + QStringLiteral("\" was not fetched: its transfer from the image share was stopped."));
    QPointer<TfrmImageViewer> viewer = TfrmImageViewer::Execute(image, true);
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(zv::testkit::waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !viewer;
    }, 20000));
    EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.messages().join(u'|'));
    EXPECT_TRUE(TfrmImageViewer::OpenViewers().isEmpty());
    EXPECT_FALSE(ShareTransfer::Running());
}
