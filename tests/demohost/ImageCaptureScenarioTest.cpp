// The image capture window as its user meets it in zvDemoHost on the demo server: opened from
// the Control menu, a general document and then a patient photo picked in the folder pane from
// a folder of the user's, filed on the demo server and its share, the photo re-dated and
// removed, and the imaging server's events coming back to the host.

#include "DemoScenario.h"

#include "common/mstrings/MFunctions.h"
#include "host/DemoEncounter.h"
#include "host/DemoPatient.h"
#include "controls/dates/TzvDateBox.h"
#include "imaging/capture/CaptureDebts.h"
#include "imaging/capture/TfraParamsBase.h"
#include "imaging/capture/TfraParamsPhoto.h"
#include "imaging/forms/TfrmImageCapture.h"
#include "imaging/frames/TfraImageSelect.h"
#include "imaging/server/zvrImaging.h"
#include "imaging/server/zvuImaging.h"
#include "imaging/webdav/TWebDavThread.h"
#include "platform/ui/Clock.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoSupport.h"
#include "testkit/webdav/LoopbackShare.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace zvImaging70;

namespace {

class ImageCaptureScenario : public DemoScenario
{
protected:
    void SetUp() override
    {
        ResetImagingCaches();
        // Each scenario's demo server starts anew: nothing an earlier one owed is its own.
        ResetCaptureDebts();
        deleteFiles = TfraParamsBase::DeleteFilesAfterImport();
        DemoScenario::SetUp();
        ASSERT_TRUE(share.isRunning()) << qPrintable(share.errorString());
        ASSERT_TRUE(folder.isValid());
        demo.imaging().useShare(share);
        host->session()->RegisterEvent(QStringLiteral("QUNTMAG.CHANGED"), sink);
    }

    void TearDown() override
    {
        host->session()->UnregisterEvent(QStringLiteral("QUNTMAG.CHANGED"), sink);
        delete TfrmImageCapture::CaptureWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(zv::testkit::waitFor([] { return TWebDavThread::RunningDownloads() == 0; }, 20000));
        DemoScenario::TearDown();
        ResetImagingCaches();
        ResetCaptureDebts();
        TfraParamsBase::SetDeleteFilesAfterImport(deleteFiles);
    }

    // A picture of the user's own, in the temporary folder.
    QString picture(const QString &name, int w, int h, Qt::GlobalColor color)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(color);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path, "JPG"));
        return path;
    }

    // Picks the file in the window's folder pane as a user would: selected, then Enter.
    static void pick(TfrmImageCapture &w, const QString &path)
    {
        ASSERT_TRUE(w.fraImageSelect->SetPath(QFileInfo(path).absolutePath()));
        QListView *list = w.fraImageSelect->ShellList;
        QFileSystemModel *model = w.fraImageSelect->Model();
        ASSERT_TRUE(zv::testkit::waitFor([&] { return model->index(path).isValid() && model->rowCount(list->rootIndex()) >= 1; }));
        const QModelIndex index = model->index(path);
        list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        list->setCurrentIndex(index);
        ASSERT_TRUE(activate(list));
        QTest::keyClick(list, Qt::Key_Return);
    }

    // Waits for cond; the image workers' calls reach the main thread by their queue's own
    // real-time timer, whatever the test's clock does meanwhile.
    static bool imagingWait(const std::function<bool()> &cond)
    {
        return zv::testkit::waitFor(cond, 20000);
    }

    bool saveEnabled(TfraParamsBase &frame)
    {
        return imagingWait([&] { return frame.btnCommit->isEnabled(); });
    }

    // Clicks Save, the user's files kept; the Capture Complete box answers "Import More
    // Images", keeping the window.
    void save(TfraParamsBase &frame)
    {
        if (frame.chkDeleteFiles->isVisible() && frame.chkDeleteFiles->isChecked())
            QTest::mouseClick(frame.chkDeleteFiles, Qt::LeftButton, {}, QPoint(6, frame.chkDeleteFiles->height() / 2));
        ASSERT_FALSE(frame.chkDeleteFiles->isChecked());
        prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) {
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnMore")), Qt::LeftButton);
        });
        QTest::mouseClick(frame.btnCommit, Qt::LeftButton);
    }

    // The demo patient's photo records as the server now keeps them.
    QStringList photos()
    {
        QStringList out;
        for (const QString &record : demo.imaging().patientImages(zv::testkit::demo::patient.dfn)) {
            if (zv::Piece(record, u'^', 8) == QLatin1String("PHOTO ID"))
                out << record;
        }
        return out;
    }

    // The bytes the share holds at a record's image address.
    QByteArray fileOf(const QString &record) const
    {
        const QString url = zv::Piece(record, u'^', 3);
        return share.file(QUrl(url).path());
    }

    bool heard(const QString &event)
    {
        const bool got = pollUntil([&] { return sink->heard.contains(event); });
        sink->heard.clear();
        return got;
    }

    zv::testkit::LoopbackShare share{QStringLiteral("scenario-share-password")};
    QTemporaryDir folder;
    bool deleteFiles = true;
    std::shared_ptr<EventEar> sink = std::make_shared<EventEar>();
};

} // namespace

TEST_F(ImageCaptureScenario, AttachImagesFilesADocumentThenImportsUpdatesAndRemovesThePhoto)
{
    ASSERT_TRUE(window->mnuControl->actions().contains(window->mnuAttachImages));
    EXPECT_EQ(window->mnuAttachImages->text(), QStringLiteral("&Attach Images..."));
    window->mnuAttachImages->trigger();
    TfrmImageCapture *w = TfrmImageCapture::CaptureWindow();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Attach Images or Scanned Documents"));
    EXPECT_EQ(w->CurrentPage(), fmAdmin);
    // The demo user holds every capture key.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(w->pgFrames->isTabEnabled(i)) << i;

    // General: a scanned letter from the user's folder.
    const QString letter = picture(QStringLiteral("letter.jpg"), 400, 560, Qt::white);
    pick(*w, letter);
    ASSERT_EQ(w->ParamsFrame->ItemCount(), 1);
    ASSERT_TRUE(saveEnabled(*w->ParamsFrame));
    const QStringList before = demo.imaging().patientImages(zv::testkit::demo::patient.dfn);
    save(*w->ParamsFrame);
    ASSERT_EQ(demo.imaging().addedImages().size(), 1);
    QStringList added = demo.imaging().patientImages(zv::testkit::demo::patient.dfn);
    for (const QString &record : before)
        added.removeOne(record);
    ASSERT_EQ(added.size(), 1);
    const QString filed = added.first();
    EXPECT_EQ(zv::Piece(filed, u'^', 8), QStringLiteral("ADMIN"));
    QFile bytes(letter);
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    EXPECT_TRUE(fileOf(filed) == bytes.readAll()) << qPrintable(filed);
    EXPECT_TRUE(heard(QStringLiteral("QUNTMAG.CHANGED.ADMINDOC")));
    EXPECT_EQ(w->ParamsFrame->ItemCount(), 0); // Import More empties the page

    // Patient Photo: the stored photo shows, and a picture of the user's replaces it.
    const QStringList stored = photos();
    ASSERT_EQ(stored.size(), 1);
    w->pgFrames->setCurrentIndex(fmPatPhoto);
    ASSERT_EQ(w->CurrentPage(), fmPatPhoto);
    auto *photo = qobject_cast<TfraParamsPhoto *>(w->ParamsFrame);
    ASSERT_TRUE(photo);
    ASSERT_TRUE(imagingWait([&] { return !photo->Downloading() && photo->AllDataLoaded(); }));
    ASSERT_EQ(photo->ItemCount(), 1);
    EXPECT_EQ(zv::Piece(photo->PhotoDetails(), u'^', 2), zv::Piece(stored.first(), u'^', 2));
    EXPECT_EQ(photo->btnCommit->text(), QStringLiteral("Update Patient &Photo"));

    const QString portrait = picture(QStringLiteral("portrait.jpg"), 240, 320, Qt::darkCyan);
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to replace the existing image?"), QStringLiteral("Confirm"));
    pick(*w, portrait);
    ASSERT_EQ(photo->ItemCount(), 1);
    ASSERT_TRUE(saveEnabled(*photo));
    save(*photo);
    // The new photo was filed on the share, and the stored one deleted after it.
    EXPECT_EQ(demo.imaging().deletedImages(), QStringList{zv::Piece(stored.first(), u'^', 2)});
    const QStringList imported = photos();
    ASSERT_EQ(imported.size(), 1);
    EXPECT_NE(zv::Piece(imported.first(), u'^', 2), zv::Piece(stored.first(), u'^', 2));
    QFile portraitBytes(portrait);
    ASSERT_TRUE(portraitBytes.open(QIODevice::ReadOnly));
    const QByteArray sent = portraitBytes.readAll();
    EXPECT_TRUE(fileOf(imported.first()) == sent) << qPrintable(imported.first());
    EXPECT_TRUE(heard(QStringLiteral("QUNTMAG.CHANGED.PHOTOID")));

    // Update: a new date in the box re-files the same picture under a new record.
    ASSERT_TRUE(imagingWait([&] { return !photo->Downloading() && photo->AllDataLoaded(); }));
    ASSERT_EQ(photo->ItemCount(), 1);
    ASSERT_TRUE(activate(photo->edtDate));
    photo->edtDate->setFocus();
    photo->edtDate->selectAll();
    QTest::keyClicks(photo->edtDate, QStringLiteral("1/7/2024"));
    photo->edtDescription->setFocus();
    EXPECT_TRUE(photo->Modified());
    ASSERT_TRUE(saveEnabled(*photo));
    save(*photo);
    const QStringList updated = photos();
    ASSERT_EQ(updated.size(), 1);
    EXPECT_EQ(demo.imaging().deletedImages().last(), zv::Piece(imported.first(), u'^', 2));
    EXPECT_EQ(zv::Piece(updated.first(), u'^', 6), QStringLiteral("3240107"));
    EXPECT_TRUE(fileOf(updated.first()) == sent) << qPrintable(updated.first());
    EXPECT_TRUE(demo.imaging().addedImages().last().contains(QStringLiteral("DATETIMEPROC=15^Jan 7,2024")))
        << qPrintable(demo.imaging().addedImages().last().join(u'|'));
    EXPECT_TRUE(heard(QStringLiteral("QUNTMAG.CHANGED.PHOTOID")));

    // Remove: asked, deleted on the server, and the page is empty again.
    ASSERT_TRUE(imagingWait([&] { return !photo->Downloading() && photo->AllDataLoaded(); }));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to remove the patient Photo ID?"), QStringLiteral("Confirm"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("Patient Photo Removed."));
    photo->actRemove->trigger();
    EXPECT_EQ(demo.imaging().deletedImages().last(), zv::Piece(updated.first(), u'^', 2));
    EXPECT_TRUE(photos().isEmpty());
    EXPECT_TRUE(heard(QStringLiteral("QUNTMAG.CHANGED.PHOTOID"))); // the server's, for the deleted record
    ASSERT_TRUE(imagingWait([&] { return !photo->Downloading(); }));
    EXPECT_EQ(photo->ItemCount(), 0);
    EXPECT_EQ(photo->btnCommit->text(), QStringLiteral("Save Patient &Photo"));
    // The user's own files stay where they were.
    EXPECT_TRUE(QFile::exists(letter));
    EXPECT_TRUE(QFile::exists(portrait));
}

TEST_F(ImageCaptureScenario, AnUnsavedImageKeepsThePatientUntilTheUserLetsItGo)
{
    QWidget *education = open(QStringLiteral("KepTavPatientEd.tavPatEd"));
    ASSERT_TRUE(education);
    window->mnuAttachImages->trigger();
    TfrmImageCapture *w = TfrmImageCapture::CaptureWindow();
    ASSERT_TRUE(w);
    pick(*w, picture(QStringLiteral("letter.jpg"), 400, 560, Qt::white));
    ASSERT_EQ(w->ParamsFrame->ItemCount(), 1);
    ASSERT_TRUE(w->ParamsFrame->Modified());
    const int loads = calls(QStringLiteral("TAVVPED GET"));

    // No to the capture window's question: the patient stays, the status bar says why, and
    // no control loads anything.
    prompts.answer(zv::ui::IDNO, QStringLiteral("Another patient is being selected, and you have not yet saved this image set"), QStringLiteral("Confirm"));
    EXPECT_FALSE(window->changePatient(zv::testkit::demo::child.dfn));
    EXPECT_EQ(host->patient()->DFN(), zv::testkit::demo::patient.dfn);
    EXPECT_EQ(host->encounter()->VisitIEN(), zv::testkit::demo::visit.ien);
    EXPECT_EQ(window->statusBar()->currentMessage(),
              QStringLiteral("The patient stays DEMO,PATIENT ONE: Image capture in progress."));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls(QStringLiteral("TAVVPED GET")), loads);
    EXPECT_EQ(w->ParamsFrame->ItemCount(), 1);

    // Yes: the change goes through, and nothing of the unsaved set is filed.
    prompts.answer(zv::ui::IDYES, QStringLiteral("Another patient is being selected, and you have not yet saved this image set"), QStringLiteral("Confirm"));
    EXPECT_TRUE(window->changePatient(zv::testkit::demo::child.dfn));
    EXPECT_EQ(host->patient()->DFN(), zv::testkit::demo::child.dfn);
    EXPECT_TRUE(pollUntil([&] { return calls(QStringLiteral("TAVVPED GET")) > loads; }));
    EXPECT_TRUE(demo.imaging().addedImages().isEmpty());
}

// A photo update on the demo server as it fails for a user: the share gone (the new photo is
// not stored, the stored one stays and the page says so; the next Save stores it and only then
// deletes the stored one), then a user without the key to delete images (both photos stay on
// file, the new one is the patient's photo, and so again for an update in the same minute; the
// photo owed a delete is tried again at the next update, and named).
TEST_F(ImageCaptureScenario, APhotoUpdateNeverLeavesThePatientWithoutAPhoto)
{
    window->mnuAttachImages->trigger();
    TfrmImageCapture *w = TfrmImageCapture::CaptureWindow();
    ASSERT_TRUE(w);
    w->pgFrames->setCurrentIndex(fmPatPhoto);
    auto *photo = qobject_cast<TfraParamsPhoto *>(w->ParamsFrame);
    ASSERT_TRUE(photo);
    const auto settled = [&] { return imagingWait([&] { return !photo->Downloading() && photo->AllDataLoaded(); }); };
    ASSERT_TRUE(settled());
    photo->chkDeleteFiles->setChecked(false); // the user's own pictures stay
    const QStringList stored = photos();
    ASSERT_EQ(stored.size(), 1);
    const QString storedNumber = zv::Piece(stored.first(), u'^', 2);

    // The share stops answering: the new photo's record goes again, the stored photo stays.
    const QString portrait = picture(QStringLiteral("portrait.jpg"), 240, 320, Qt::darkCyan);
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to replace the existing image?"), QStringLiteral("Confirm"));
    pick(*w, portrait);
    ASSERT_TRUE(saveEnabled(*photo));
    demo.imaging().setShare(QStringLiteral("http://127.0.0.1:1/share/images/"), zv::testkit::LoopbackShare::user(),
                            share.sharePassword());
    prompts.answer(zv::ui::IDOK, QStringLiteral("The new photo could not be uploaded: "));
    QTest::mouseClick(photo->btnCommit, Qt::LeftButton);
    EXPECT_TRUE(prompts.messages().last().endsWith(QStringLiteral("; the stored photo was kept.")))
        << qPrintable(prompts.messages().last());
    demo.imaging().useShare(share);
    EXPECT_EQ(photos(), stored);
    EXPECT_EQ(demo.imaging().deletedImages().size(), 1); // the new record, not the stored photo
    EXPECT_NE(demo.imaging().deletedImages().first(), storedNumber);
    EXPECT_EQ(zv::Piece(photo->PhotoDetails(), u'^', 2), storedNumber);
    EXPECT_TRUE(photo->Modified());

    // Save again, the share back: the new photo is stored, then the stored one deleted.
    save(*photo);
    QStringList now = photos();
    ASSERT_EQ(now.size(), 1);
    EXPECT_NE(zv::Piece(now.first(), u'^', 2), storedNumber);
    EXPECT_EQ(demo.imaging().deletedImages().last(), storedNumber);
    QFile portraitBytes(portrait);
    ASSERT_TRUE(portraitBytes.open(QIODevice::ReadOnly));
    EXPECT_TRUE(fileOf(now.first()) == portraitBytes.readAll());

    // A user who may not delete images: each update leaves the photo it replaced, and the page
    // shows the newest, also for two updates in one minute.
    demo.imaging().setUserKeys({QStringLiteral("MAGCAP ADMIN"), QStringLiteral("MAGCAP TIU"), QStringLiteral("MAGCAP PHOTOID")});
    for (const char *date : {"1/7/2024", "1/8/2024"}) {
        SCOPED_TRACE(date);
        ASSERT_TRUE(settled());
        const QString before = zv::Piece(photo->PhotoDetails(), u'^', 2);
        ASSERT_TRUE(activate(photo->edtDate));
        photo->edtDate->setFocus();
        photo->edtDate->selectAll();
        QTest::keyClicks(photo->edtDate, QString::fromLatin1(date));
        photo->edtDescription->setFocus();
        ASSERT_TRUE(saveEnabled(*photo));
        if (QLatin1String(date) != QLatin1String("1/7/2024"))
            prompts.answer(zv::ui::IDOK, QStringLiteral("An earlier photo of the patient, which a save replaced, still could not "
                                                        "be deleted and stays on file"));
        prompts.answer(zv::ui::IDOK, QStringLiteral("The new photo was saved, but the previous photo could not be deleted: You do "
                                                    "not hold the key to delete images.\r\n\r\nBoth photos are on file; the new "
                                                    "one is the patient's photo now. The previous photo (image ")
                                         + before + QLatin1Char(')'));
        save(*photo);
        ASSERT_TRUE(settled());
        EXPECT_NE(zv::Piece(photo->PhotoDetails(), u'^', 2), before);
        EXPECT_EQ(zv::Piece(photo->PhotoDetails(), u'^', 6), zv::testkit::demo::fileManDay(
            QDate::fromString(QString::fromLatin1(date), QStringLiteral("M/d/yyyy"))));
    }
    EXPECT_EQ(photos().size(), 3);
}

// The connection closed after the server filed the image, the user reconnecting: the save finds
// the record it made in the patient's list and goes on with it, so the server holds the
// document once, with its picture. On the photo page, the stored photo's delete and then the
// removal lose their replies the same way: what the server holds is read again and told.
TEST_F(ImageCaptureScenario, AFilingOrADeleteWhoseReplyIsLostIsFoundOnTheServerAndNotDoneTwice)
{
    window->mnuAttachImages->trigger();
    TfrmImageCapture *w = TfrmImageCapture::CaptureWindow();
    ASSERT_TRUE(w);
    const QString letter = picture(QStringLiteral("letter.jpg"), 400, 560, Qt::white);
    pick(*w, letter);
    ASSERT_TRUE(saveEnabled(*w->ParamsFrame));
    const QStringList before = demo.imaging().patientImages(zv::testkit::demo::patient.dfn);
    server.injectFault({'R', QStringLiteral("MAGGADDIMAGE")}, zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    save(*w->ParamsFrame);
    EXPECT_EQ(calls(QStringLiteral("MAGGADDIMAGE")), 1);
    QStringList added = demo.imaging().patientImages(zv::testkit::demo::patient.dfn);
    for (const QString &record : before)
        added.removeOne(record);
    ASSERT_EQ(added.size(), 1);
    QFile bytes(letter);
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    EXPECT_TRUE(fileOf(added.first()) == bytes.readAll()) << qPrintable(added.first());
    EXPECT_EQ(w->ParamsFrame->ItemCount(), 0); // saved: nothing is left to file again
    EXPECT_TRUE(demo.imaging().deletedImages().isEmpty());

    // The photo page: an update whose delete of the stored photo loses its reply.
    w->pgFrames->setCurrentIndex(fmPatPhoto);
    auto *photo = qobject_cast<TfraParamsPhoto *>(w->ParamsFrame);
    ASSERT_TRUE(photo);
    const auto settled = [&] { return imagingWait([&] { return !photo->Downloading() && photo->AllDataLoaded(); }); };
    ASSERT_TRUE(settled());
    const QStringList stored = photos();
    ASSERT_EQ(stored.size(), 1);
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to replace the existing image?"), QStringLiteral("Confirm"));
    pick(*w, picture(QStringLiteral("portrait.jpg"), 240, 320, Qt::darkCyan));
    ASSERT_TRUE(saveEnabled(*photo));
    server.injectFault({'R', QStringLiteral("MAGG IMAGE DELETE")},
                       zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    save(*photo); // no box but Capture Complete: the stored photo was deleted
    EXPECT_EQ(demo.imaging().deletedImages(), QStringList{zv::Piece(stored.first(), u'^', 2)});
    const QStringList updated = photos();
    ASSERT_EQ(updated.size(), 1);
    EXPECT_NE(zv::Piece(updated.first(), u'^', 2), zv::Piece(stored.first(), u'^', 2));

    // Removing it, the reply lost again: the page says it went, and nothing is sent twice.
    ASSERT_TRUE(settled());
    server.injectFault({'R', QStringLiteral("MAGG IMAGE DELETE")},
                       zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to remove the patient Photo ID?"), QStringLiteral("Confirm"));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("The server did not answer, but the stored photo was deleted."));
    photo->actRemove->trigger();
    EXPECT_EQ(calls(QStringLiteral("MAGG IMAGE DELETE")), 2);
    EXPECT_TRUE(photos().isEmpty());
    ASSERT_TRUE(imagingWait([&] { return !photo->Downloading(); }));
    EXPECT_EQ(photo->ItemCount(), 0);
    EXPECT_EQ(photo->btnCommit->text(), QStringLiteral("Save Patient &Photo"));
}

// The photo page's own filing with its reply lost, through the real broker: the record the
// server made is found in the patient's list and the save goes on with it, so the patient has
// one photo, the new one with its picture, and the one it replaced is deleted after it.
TEST_F(ImageCaptureScenario, APhotoFilingWhoseReplyIsLostStoresThePhotoOnce)
{
    window->mnuAttachImages->trigger();
    TfrmImageCapture *w = TfrmImageCapture::CaptureWindow();
    ASSERT_TRUE(w);
    w->pgFrames->setCurrentIndex(fmPatPhoto);
    auto *photo = qobject_cast<TfraParamsPhoto *>(w->ParamsFrame);
    ASSERT_TRUE(photo);
    ASSERT_TRUE(imagingWait([&] { return !photo->Downloading() && photo->AllDataLoaded(); }));
    const QStringList stored = photos();
    ASSERT_EQ(stored.size(), 1);
    const QString portrait = picture(QStringLiteral("portrait.jpg"), 240, 320, Qt::darkCyan);
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to replace the existing image?"), QStringLiteral("Confirm"));
    pick(*w, portrait);
    ASSERT_TRUE(saveEnabled(*photo));
    const int filings = calls(QStringLiteral("MAGGADDIMAGE"));
    server.injectFault({'R', QStringLiteral("MAGGADDIMAGE")}, zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    save(*photo); // no box but Capture Complete
    EXPECT_EQ(calls(QStringLiteral("MAGGADDIMAGE")), filings + 1);
    const QStringList now = photos();
    ASSERT_EQ(now.size(), 1);
    EXPECT_NE(zv::Piece(now.first(), u'^', 2), zv::Piece(stored.first(), u'^', 2));
    QFile bytes(portrait);
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    EXPECT_TRUE(fileOf(now.first()) == bytes.readAll()) << qPrintable(now.first());
    EXPECT_EQ(demo.imaging().deletedImages(), QStringList{zv::Piece(stored.first(), u'^', 2)});
}

// A group save on the Document page whose group record's reply is lost, through the real
// broker: the group the server made is found and deleted again, so no empty group stays in
// the patient's list; the next Save files one group with both images, linked to the note.
TEST_F(ImageCaptureScenario, AGroupWhoseRecordsReplyIsLostLeavesNoEmptyGroup)
{
    window->mnuAttachImages->trigger();
    TfrmImageCapture *w = TfrmImageCapture::CaptureWindow();
    ASSERT_TRUE(w);
    w->pgFrames->setCurrentIndex(fmDocument);
    ASSERT_EQ(w->CurrentPage(), fmDocument);
    QString title;
    prompts.onForm(QStringLiteral("TfrmSelectNote"), [](QDialog &dialog) {
        auto *notes = dialog.findChild<QTreeWidget *>(QStringLiteral("lvNotes"));
        ASSERT_TRUE(notes);
        ASSERT_TRUE(zv::testkit::waitFor([&] { return notes->topLevelItemCount() > 0; }));
        notes->setCurrentItem(notes->topLevelItem(0));
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    pick(*w, picture(QStringLiteral("a.jpg"), 300, 200, Qt::darkRed));
    pick(*w, picture(QStringLiteral("b.jpg"), 300, 200, Qt::darkGreen));
    ASSERT_EQ(w->ParamsFrame->ItemCount(), 2);
    title = w->ParamsFrame->Item(0)->Description;
    ASSERT_TRUE(saveEnabled(*w->ParamsFrame));
    const auto groupsOf = [&] {
        QStringList out;
        for (const QString &record : demo.imaging().patientImages(zv::testkit::demo::patient.dfn)) {
            if (zv::Piece(record, u'^', 5) == title && zv::Piece(record, u'^', 7) == QLatin1String("11"))
                out << record;
        }
        return out;
    };
    const QStringList before = groupsOf();
    w->ParamsFrame->chkDeleteFiles->setChecked(false); // the user's own pictures stay
    server.injectFault({'R', QStringLiteral("MAGGADDIMAGE")}, zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("Save Image Group Failed: \r\n\r\nThe server did not answer while the image "
                                                "group \"")
                                     + title + QStringLiteral("\" was filed. Its record ("));
    QTest::mouseClick(w->ParamsFrame->btnCommit, Qt::LeftButton);
    EXPECT_EQ(groupsOf(), before); // the group made was deleted again
    EXPECT_EQ(demo.imaging().deletedImages().size(), 1);
    ASSERT_EQ(w->ParamsFrame->ItemCount(), 2);

    save(*w->ParamsFrame);
    QStringList groups = groupsOf();
    for (const QString &record : before)
        groups.removeOne(record);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(zv::Piece(groups.first(), u'^', 15), QStringLiteral("2")); // both images in it
    EXPECT_TRUE(zv::Piece(groups.first(), u'^', 25).startsWith(QStringLiteral("8925;")));
    EXPECT_EQ(w->ParamsFrame->ItemCount(), 0);
}
