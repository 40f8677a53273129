// What the capture window owes the demo server when zvDemoHost is closed and started again:
// a filing whose reply was lost, the record it left without its picture, a photo whose delete
// was refused. What is owed is kept in the user's state folder, named when the window opens
// again for the patient, and settled there, so that the server never holds a second record.

#include "DemoScenario.h"

#include "common/mstrings/MFunctions.h"
#include "controls/lists/TzvComboBox.h"
#include "imaging/capture/CaptureDebts.h"
#include "imaging/capture/TfraParamsAdmin.h"
#include "imaging/capture/TfraParamsBase.h"
#include "imaging/capture/TfraParamsPhoto.h"
#include "imaging/forms/TfrmImageCapture.h"
#include "imaging/frames/TfraImageSelect.h"
#include "imaging/server/zvuImaging.h"
#include "imaging/webdav/TWebDavThread.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/webdav/LoopbackShare.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace zvImaging70;

namespace {

const QStringList debtsEveryKey{QStringLiteral("MAG DELETE"), QStringLiteral("MAGCAP ADMIN"), QStringLiteral("MAGCAP TIU"),
                           QStringLiteral("MAGCAP PHOTOID")};
const QStringList debtsNoDeleteKey{QStringLiteral("MAGCAP ADMIN"), QStringLiteral("MAGCAP TIU"), QStringLiteral("MAGCAP PHOTOID")};

class CaptureDebtsScenario : public DemoScenario
{
protected:
    void SetUp() override
    {
        ResetImagingCaches();
        ResetCaptureDebts();
        deleteFiles = TfraParamsBase::DeleteFilesAfterImport();
        DemoScenario::SetUp();
        ASSERT_TRUE(share.isRunning()) << qPrintable(share.errorString());
        ASSERT_TRUE(folder.isValid());
        demo.imaging().useShare(share);
    }

    void TearDown() override
    {
        closeCapture();
        DemoScenario::TearDown();
        ResetImagingCaches();
        ResetCaptureDebts();
        TfraParamsBase::SetDeleteFilesAfterImport(deleteFiles);
    }

    static void closeCapture()
    {
        delete TfrmImageCapture::CaptureWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(zv::testkit::waitFor([] { return TWebDavThread::RunningDownloads() == 0; }, 20000));
    }

    // zvDemoHost closed and started again on the same server: of this run nothing is left but
    // what the state folder keeps.
    void restart()
    {
        closeCapture();
        window.reset();
        host.reset();
        zv::ReleaseAll();
        ResetImagingCaches();
        ForgetCaptureDebts();
        host = std::make_unique<zvDemoHost::DemoHost>();
        host->setServer(server.address(), server.port(), zv::testkit::DemoDataSet::accessCode(),
                        zv::testkit::DemoDataSet::verifyCode());
        ASSERT_TRUE(host->signOn()) << host->errorString().toStdString();
        window = std::make_unique<zvDemoHost::DemoHostWindow>(*host);
        window->resize(1000, 600);
        window->show();
    }

    TfrmImageCapture *openCapture()
    {
        window->mnuAttachImages->trigger();
        TfrmImageCapture *w = TfrmImageCapture::CaptureWindow();
        EXPECT_TRUE(w);
        return w;
    }

    TfraParamsPhoto *photoPage(TfrmImageCapture &w)
    {
        w.pgFrames->setCurrentIndex(fmPatPhoto);
        auto *photo = qobject_cast<TfraParamsPhoto *>(w.ParamsFrame);
        EXPECT_TRUE(photo);
        if (photo)
            EXPECT_TRUE(imagingWait([&] { return !photo->Downloading() && photo->AllDataLoaded(); }));
        return photo;
    }

    QString picture(const QString &name, int w, int h, Qt::GlobalColor color)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(color);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path, "JPG"));
        return path;
    }

    static QByteArray bytesOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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

    // The General page's category, chosen before the image is picked: its name is the image's.
    static void chooseCategory(TfrmImageCapture &w, const QString &name)
    {
        auto *admin = qobject_cast<TfraParamsAdmin *>(w.ParamsFrame);
        ASSERT_TRUE(admin);
        const QStringList items = admin->cboCategory->Items();
        int index = -1;
        for (int i = 0; i < items.size(); ++i) {
            if (zv::Piece(items.at(i), u'^', 2) == name)
                index = i;
        }
        ASSERT_GE(index, 0) << qPrintable(items.join(u'|'));
        admin->cboCategory->SetItemIndex(index);
        admin->cboCategoryChange();
    }

    static bool imagingWait(const std::function<bool()> &cond) { return zv::testkit::waitFor(cond, 20000); }

    // Clicks Save, the user's files kept; Capture Complete answers "Import More Images".
    void save(TfraParamsBase &frame)
    {
        ASSERT_TRUE(imagingWait([&] { return frame.btnCommit->isEnabled(); }));
        frame.chkDeleteFiles->setChecked(false);
        prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) {
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnMore")), Qt::LeftButton);
        });
        QTest::mouseClick(frame.btnCommit, Qt::LeftButton);
    }

    // Clicks Save for a save that fails, its box answered by the test.
    static void saveFailing(TfraParamsBase &frame)
    {
        ASSERT_TRUE(imagingWait([&] { return frame.btnCommit->isEnabled(); }));
        frame.chkDeleteFiles->setChecked(false);
        QTest::mouseClick(frame.btnCommit, Qt::LeftButton);
    }

    // The demo patient's records whose short description is Description.
    QStringList recordsNamed(const QString &description)
    {
        QStringList out;
        for (const QString &record : demo.imaging().patientImages(zv::testkit::demo::patient.dfn)) {
            if (zv::Piece(record, u'^', 5) == description)
                out << record;
        }
        return out;
    }

    QStringList photos()
    {
        QStringList out;
        for (const QString &record : demo.imaging().patientImages(zv::testkit::demo::patient.dfn)) {
            if (zv::Piece(record, u'^', 8) == QLatin1String("PHOTO ID"))
                out << record;
        }
        return out;
    }

    QByteArray fileOf(const QString &record) const { return share.file(QUrl(zv::Piece(record, u'^', 3)).path()); }

    // What the state folder keeps for the demo patient, as a new run reads it.
    static bool nothingOwed()
    {
        ForgetCaptureDebts();
        return CaptureDebtsOf(zv::testkit::demo::patient.dfn).empty();
    }

    zv::testkit::LoopbackShare share{QStringLiteral("scenario-share-password")};
    QTemporaryDir folder;
    bool deleteFiles = true;
};

} // namespace

// A "Consent" whose filing reply is lost and cannot be looked for (No to reconnecting), then
// zvDemoHost closed: the next run's capture window finds the record filed without its
// picture and deletes it again, and the next save files one "Consent", with its picture.
TEST_F(CaptureDebtsScenario, AConsentWhoseFilingIsUnknownAtExitIsFiledOnceAfterARestart)
{
    TfrmImageCapture *w = openCapture();
    ASSERT_TRUE(w);
    chooseCategory(*w, QStringLiteral("Consent"));
    const QString letter = picture(QStringLiteral("consent.jpg"), 400, 560, Qt::white);
    pick(*w, letter);
    ASSERT_EQ(w->ParamsFrame->ItemCount(), 1);
    ASSERT_EQ(w->ParamsFrame->Item(0)->Description, QStringLiteral("Consent"));
    ASSERT_TRUE(recordsNamed(QStringLiteral("Consent")).isEmpty());
    server.injectFault({'R', QStringLiteral("MAGGADDIMAGE")}, zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead));
    prompts.answer(zv::ui::IDNO, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("the next save looks for it first, and files no second record."));
    saveFailing(*w->ParamsFrame);
    EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.messages().join(u'|'));
    const QStringList left = recordsNamed(QStringLiteral("Consent"));
    ASSERT_EQ(left.size(), 1); // the server filed it; its picture was never sent
    EXPECT_TRUE(fileOf(left.first()).isEmpty());
    const QString ien = zv::Piece(left.first(), u'^', 2);
    // The state file is the user's own alone.
    EXPECT_EQ(QFileInfo(CaptureDebtsFile()).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);

    restart();
    prompts.answer(zv::ui::IDOK, QStringLiteral("\"Consent\" was filed without its picture (its reply was lost); its record (")
                                     + ien + QStringLiteral(") was deleted again."));
    w = openCapture();
    ASSERT_TRUE(w);
    EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.messages().join(u'|'));
    EXPECT_TRUE(recordsNamed(QStringLiteral("Consent")).isEmpty());
    EXPECT_EQ(demo.imaging().deletedImages(), QStringList{ien});

    chooseCategory(*w, QStringLiteral("Consent"));
    pick(*w, letter);
    ASSERT_EQ(w->ParamsFrame->ItemCount(), 1);
    save(*w->ParamsFrame);
    const QStringList filed = recordsNamed(QStringLiteral("Consent"));
    ASSERT_EQ(filed.size(), 1);
    EXPECT_TRUE(fileOf(filed.first()) == bytesOf(letter)) << qPrintable(filed.first());
    EXPECT_TRUE(nothingOwed());
}

// A photo update whose delete of the photo it replaced is refused (the user lacks the key):
// each run's capture window names the photo still owed a delete, and deletes it once the user
// holds the key.
TEST_F(CaptureDebtsScenario, APhotoOwedADeleteIsNamedAtEachRunAndDeletedOnceItCanBe)
{
    demo.imaging().setUserKeys(debtsNoDeleteKey);
    TfrmImageCapture *w = openCapture();
    ASSERT_TRUE(w);
    TfraParamsPhoto *photo = photoPage(*w);
    ASSERT_TRUE(photo);
    const QStringList stored = photos();
    ASSERT_EQ(stored.size(), 1);
    const QString old = zv::Piece(stored.first(), u'^', 2);
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to replace the existing image?"), QStringLiteral("Confirm"));
    pick(*w, picture(QStringLiteral("portrait.jpg"), 240, 320, Qt::darkCyan));
    prompts.answer(zv::ui::IDOK, QStringLiteral("The new photo was saved, but the previous photo could not be deleted: You do "
                                                "not hold the key to delete images."));
    save(*photo);
    ASSERT_EQ(photos().size(), 2);

    // Started again, the key still missing: the window names the photo, and it stays owed.
    restart();
    prompts.answer(zv::ui::IDOK, QStringLiteral("Still to settle, at the next save:\r\n\r\nImage ") + old);
    ASSERT_TRUE(openCapture());
    EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.messages().join(u'|'));
    EXPECT_EQ(photos().size(), 2);
    EXPECT_TRUE(demo.imaging().deletedImages().isEmpty());

    // Started again with the key: the photo goes, and nothing is owed any more.
    demo.imaging().setUserKeys(debtsEveryKey);
    restart();
    prompts.answer(zv::ui::IDOK, QStringLiteral("The previous photo (image ") + old
                                     + QStringLiteral("), which a photo update replaced and could not delete then, was deleted."));
    w = openCapture();
    ASSERT_TRUE(w);
    EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.messages().join(u'|'));
    EXPECT_EQ(demo.imaging().deletedImages(), QStringList{old});
    const QStringList now = photos();
    ASSERT_EQ(now.size(), 1);
    EXPECT_NE(zv::Piece(now.first(), u'^', 2), old);
    EXPECT_TRUE(nothingOwed());
}

// A photo whose filing reply and read-back are both lost (No to reconnecting): the page never
// calls the stored photo kept, since the patient's photo may be the new record without its
// picture; the next run takes that record back, and the stored photo is the patient's again.
TEST_F(CaptureDebtsScenario, APhotoWhoseFilingIsUnknownIsTakenBackNeverCalledKept)
{
    TfrmImageCapture *w = openCapture();
    ASSERT_TRUE(w);
    TfraParamsPhoto *photo = photoPage(*w);
    ASSERT_TRUE(photo);
    const QStringList stored = photos();
    ASSERT_EQ(stored.size(), 1);
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to replace the existing image?"), QStringLiteral("Confirm"));
    pick(*w, picture(QStringLiteral("portrait.jpg"), 240, 320, Qt::darkCyan));
    server.injectFault({'R', QStringLiteral("MAGGADDIMAGE")}, zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead));
    prompts.answer(zv::ui::IDNO, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("the patient's photo shows it, without its picture, until it is deleted again; "
                                                "the stored photo was not deleted."));
    saveFailing(*photo);
    ASSERT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.messages().join(u'|'));
    EXPECT_FALSE(prompts.messages().last().contains(QStringLiteral("kept"))) << qPrintable(prompts.messages().last());
    EXPECT_TRUE(prompts.messages().last().contains(QStringLiteral("the delete of the previous photo")))
        << qPrintable(prompts.messages().last());
    const QStringList both = photos();
    ASSERT_EQ(both.size(), 2);
    QString made;
    for (const QString &record : both) {
        if (record != stored.first())
            made = zv::Piece(record, u'^', 2);
    }
    ASSERT_FALSE(made.isEmpty());

    restart();
    prompts.answer(zv::ui::IDOK, QStringLiteral("was filed without its picture (its reply was lost); its record (") + made
                                     + QStringLiteral(") was deleted again."));
    w = openCapture();
    ASSERT_TRUE(w);
    EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.messages().join(u'|'));
    EXPECT_EQ(photos(), stored);
    photo = photoPage(*w);
    ASSERT_TRUE(photo);
    EXPECT_EQ(zv::Piece(photo->PhotoDetails(), u'^', 2), zv::Piece(stored.first(), u'^', 2));
    EXPECT_TRUE(nothingOwed());
}

// A filing that reaches the server's socket and is never run, the user reconnecting: the
// patient's list read again shows nothing of it, the user is told nothing was stored, and the
// next save files it once.
TEST_F(CaptureDebtsScenario, AFilingNeverRunIsToldNotStoredAndTheNextSaveFilesItOnce)
{
    TfrmImageCapture *w = openCapture();
    ASSERT_TRUE(w);
    chooseCategory(*w, QStringLiteral("Insurance Card"));
    const QString card = picture(QStringLiteral("card.jpg"), 320, 200, Qt::yellow);
    pick(*w, card);
    ASSERT_EQ(w->ParamsFrame->ItemCount(), 1);
    const QString name = w->ParamsFrame->Item(0)->Description;
    const QStringList before = recordsNamed(name);
    server.injectFault({'R', QStringLiteral("MAGGADDIMAGE")}, zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseBeforeRead));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("The server did not answer, and \"") + name
                                     + QStringLiteral("\" is not on file: nothing was stored"));
    saveFailing(*w->ParamsFrame);
    EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.messages().join(u'|'));
    EXPECT_EQ(recordsNamed(name), before);
    EXPECT_EQ(w->ParamsFrame->ItemCount(), 1);
    EXPECT_TRUE(nothingOwed());

    save(*w->ParamsFrame);
    QStringList filed = recordsNamed(name);
    for (const QString &record : before)
        filed.removeOne(record);
    ASSERT_EQ(filed.size(), 1);
    EXPECT_TRUE(fileOf(filed.first()) == bytesOf(card));
    EXPECT_TRUE(demo.imaging().deletedImages().isEmpty());
}

// A state file that is not one this program wrote: the next run's capture window says it was
// set aside, and opens as ever; nothing of it is applied to the server.
TEST_F(CaptureDebtsScenario, AStateFileThatCannotBeReadIsSetAsideAndNamed)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(CaptureDebtsFile()).absolutePath()));
    {
        QFile file(CaptureDebtsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"format\":\"zvImaging capture debts\",\"version\":1,\"entries\":[{\"server\":");
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    restart();
    prompts.answer(zv::ui::IDOK, QStringLiteral("cannot be read ("));
    TfrmImageCapture *w = openCapture();
    ASSERT_TRUE(w);
    ASSERT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.messages().join(u'|'));
    EXPECT_TRUE(prompts.messages().last().contains(QStringLiteral("It was ignored and set aside as ")))
        << qPrintable(prompts.messages().last());
    EXPECT_FALSE(QFile::exists(CaptureDebtsFile()));
    EXPECT_TRUE(demo.imaging().deletedImages().isEmpty());
    EXPECT_EQ(w->CurrentPage(), fmAdmin);
}
