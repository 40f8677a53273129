/*
 * Checks the patient photo page, which holds at most one picture: the stored photo, downloaded
 * from an image share, or a new one in its place. A test usually sets the stored record, opens the
 * page, waits for the download, changes the date or the picture, and then saves or removes. An
 * update files the new record, uploads its files and only then deletes the old record, so many
 * tests break one of these steps and check which photo is left. The handlers, replies and patient
 * lists of the fake server are shared by all rows of a table, so each row has to put them back.
 */
#include "imaging/capture/TfraParamsPhoto.h"

#include "common/mstrings/MFunctions.h"
#include "common/session/LostReply.h"
#include "common/session/SignOnOffer.h"
#include "controls/dates/TzvDateBox.h"
#include "imaging/frames/ImagingResources.h"
#include "imaging/webdav/ShareTransfer.h"
#include "testkit/UserInput.h"
#include "testkit/webdav/SilentShare.h"
#include "tests/imaging/CaptureHost.h"
#include "tests/imaging/TransferWindow.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace zvImaging70;
using namespace capture;

namespace {

class ParamsPhoto : public CaptureHost
{
protected:
    void SetUp() override
    {
        CaptureHost::SetUp();
        // Puts the file on the share under the name the stored record uses, so a download of that
        // record succeeds without further setup.
        put(QStringLiteral("photo.jpg"), samples::jpeg(200, 260));
        // Piece 5 is the description, 6 the date in server form, 8 the kind of record and 9 the
        // date as shown. The record is only prepared here: until a test hands it to the fake, the
        // patient has no photo.
        stored = record(QStringLiteral("77"), QStringLiteral("photo.jpg"),
                        {{5, QStringLiteral("Patient Photo - Jan 2,2024")}, {6, QStringLiteral("3240102")},
                         {8, QStringLiteral("PHOTO ID")}, {9, QStringLiteral("Jan 2,2024")}});
        // The reply to a filing for which no queued reply is left: record 5100 and its file name.
        imaging.addImageReply = recordReply(QStringLiteral("5100"), QStringLiteral("QUN5100.JPG"));
    }
    void TearDown() override
    {
        window.reset();
        CaptureHost::TearDown();
    }
    // The frame as its page opens it.
    TfraParamsPhoto &open()
    {
        window = std::make_unique<QWidget>();
        window->resize(420, 600);
        frame = new TfraParamsPhoto(window.get());
        frame->SpecialtyName = QStringLiteral("PHOTOID");
        frame->Initialize(QString());
        window->show();
        return *frame;
    }
    bool downloaded() const
    {
        // Both conditions are needed: the transfer has to be over and the picture's data in place,
        // or a following save could find Save still off.
        return zv::testkit::waitFor([&] { return !frame->Downloading() && frame->AllDataLoaded(); }, 20000);
    }
    // Types into the date box and leaves it.
    void typeDate(const QString &text)
    {
        // A form shown and closed (Capture Complete) may have taken the activation.
        EXPECT_TRUE(zv::testkit::activate(window.get()));
        frame->edtDate->setFocus();
        // Selecting everything first makes the typed keys replace the old date instead of adding
        // to it.
        frame->edtDate->selectAll();
        QTest::keyClicks(frame->edtDate, text);
        // Leaving the box is what gets the text read and carried to the photo's date and
        // description, so the tests can check the page right after this method.
        frame->edtDescription->setFocus();
    }
    static void importMore(QDialog &dialog) { dialog.accept(); }

    // The record most tests start from. It also serves as the expected value where a failed step
    // must leave the page on the old photo.
    QString stored;
    std::unique_ptr<QWidget> window;
    // A child of window, replaced by each call of open(). Tests that open the page once per row go
    // through this pointer instead of holding a reference.
    TfraParamsPhoto *frame = nullptr;
};

} // namespace

TEST_F(ParamsPhoto, APatientWithoutAPhotoGetsAnEmptyPage)
{
    TfraParamsPhoto &f = open();
    EXPECT_EQ(f.ItemCount(), 0);
    EXPECT_EQ(f.btnCommit->text(), QStringLiteral("Save Patient &Photo"));
    EXPECT_FALSE(f.btnCommit->isEnabled());
    EXPECT_FALSE(f.edtDate->isEnabled());
    EXPECT_EQ(f.lblStudyImages->text(), QStringLiteral("Patient Photo"));
    // Even for an empty page the server was asked, and for the fixture's patient, 42.
    EXPECT_EQ(visit.lastArgument(QStringLiteral("QUNTMAG PAT PHOTOS")), QStringLiteral("42"));
}

TEST_F(ParamsPhoto, TheStoredPhotoShowsTheSilhouetteThenItself)
{
    imaging.photo = stored;
    TfraParamsPhoto &f = open();
    ASSERT_EQ(f.ItemCount(), 1);
    const auto *item = static_cast<TPhotoImageItem *>(f.Item(0));
    EXPECT_EQ(item->Description, QStringLiteral("Patient Photo - Jan 2,2024"));
    EXPECT_EQ(item->FileName, QStringLiteral("Patient Photo"));
    EXPECT_EQ(item->ProcedureName, QStringLiteral("PHOTO ID"));
    EXPECT_EQ(item->DateText, QStringLiteral("Jan 2,2024"));
    EXPECT_EQ(item->FMDate, QStringLiteral("3240102"));
    EXPECT_TRUE(item->FromServer);
    // Checked before anything waits for the transfer, so the page still shows the placeholder and
    // not the photo.
    EXPECT_TRUE(f.Downloading());
    EXPECT_EQ(item->Graphic->GetImageData(), SilhouetteBData());
    EXPECT_EQ(f.btnCommit->text(), QStringLiteral("Update Patient &Photo"));
    ASSERT_TRUE(downloaded());
    // These are the same bytes SetUp put on the share, so the picture arrives unchanged.
    EXPECT_EQ(f.Item(0)->Graphic->GetImageData(), samples::jpeg(200, 260));
    EXPECT_FALSE(f.Modified());
    EXPECT_FALSE(f.btnCommit->isEnabled()); // nothing changed yet
    EXPECT_TRUE(f.edtDate->isEnabled());
    // The server's form of 2 January 2024: 2024 - 1700 = 324, then 01 and 02.
    EXPECT_EQ(f.edtDate->FMDateTime(), 3240102);
}

TEST_F(ParamsPhoto, ADateChangeRefilesTheSameBytesUnderANewRecord)
{
    imaging.photo = stored;
    TfraParamsPhoto &f = open();
    ASSERT_TRUE(downloaded());
    // Drops the calls made while the page loaded, so the order checked below is that of the save
    // alone.
    visit.clearLog();
    typeDate(QStringLiteral("1/7/2024"));
    EXPECT_TRUE(f.Modified());
    EXPECT_EQ(f.Item(0)->DateText, QStringLiteral("Jan 7,2024"));
    EXPECT_EQ(f.Item(0)->Description, QStringLiteral("Patient Photo - Jan 7,2024"));
    EXPECT_EQ(f.edtDescription->text(), QStringLiteral("Patient Photo - Jan 7,2024"));
    ASSERT_TRUE(saveEnabled(f));

    // The form comes up after the filing and before the page reads the photo again. Swapping the
    // record here makes that read return the new photo, as a real server would.
    prompts.onForm(QStringLiteral("frmCaptureComplete"), [&](QDialog &dialog) {
        imaging.photo = record(QStringLiteral("5100"), QStringLiteral("photo.jpg"), {{5, QStringLiteral("Patient Photo - Jan 7,2024")}});
        importMore(dialog);
    });
    QTest::mouseClick(f.btnCommit, Qt::LeftButton);

    // Keeps just the two calls whose order matters; whatever else the save asks the server is left
    // out.
    QStringList order = visit.calledNames().filter(QRegularExpression(QStringLiteral("^(MAGG IMAGE DELETE|MAGGADDIMAGE)$")));
    EXPECT_EQ(order, QStringList({"MAGGADDIMAGE", "MAGG IMAGE DELETE"})); // the new photo stands before the stored one goes
    EXPECT_EQ(imaging.deletedImages, QStringList({"77"}));
    ASSERT_EQ(imaging.addedImages.size(), 1);
    EXPECT_EQ(imaging.addedImages.at(0), common(QStringLiteral("PHOTO ID"), QStringLiteral("Jan 7,2024"),
                                                QStringLiteral("Patient Photo - Jan 7,2024"))
                                             + single(QStringLiteral("JPEG")));
    // The new file equals the downloaded picture byte for byte: a date change uploads it again
    // without encoding it anew.
    EXPECT_EQ(share.file(QStringLiteral("/share/2024/QUN5100.JPG")), samples::jpeg(200, 260));
    EXPECT_TRUE(share.exists(QStringLiteral("/share/2024/QUN5100.ABS")));
    EXPECT_EQ(firedNames(), QStringList({"QUNTMAG.CHANGED.PHOTOID"}));
    // The page shows what the server now holds.
    ASSERT_EQ(f.ItemCount(), 1);
    EXPECT_EQ(f.Item(0)->Description, QStringLiteral("Patient Photo - Jan 7,2024"));
    EXPECT_EQ(f.btnCommit->text(), QStringLiteral("Update Patient &Photo"));
    EXPECT_FALSE(f.Modified());
}

TEST_F(ParamsPhoto, OnlyADefaultDescriptionFollowsTheDate)
{
    const struct
    {
        const char *description;
        const char *after;
    } rows[] = {
        {"Patient Photo - Jan 2,2024", "Patient Photo - Jan 7,2024"},
        {"PATIENT PHOTO -old", "Patient Photo - Jan 7,2024"},
        {"Front view", "Front view"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.description);
        imaging.photo = stored;
        // Piece 5 of the record is the description, so each row opens the page with its own text.
        zv::SetPiece(imaging.photo, u"^", QString::fromLatin1(row.description), 5);
        open();
        ASSERT_TRUE(downloaded());
        typeDate(QStringLiteral("1/7/2024"));
        EXPECT_EQ(frame->Item(0)->Description, QString::fromLatin1(row.after));
        // The caption under the thumbnail has to follow the description as well.
        EXPECT_EQ(frame->lvThumbs->item(0)->text(), QString::fromLatin1(row.after));
    }
}

TEST_F(ParamsPhoto, AFailedDownloadShowsTheCrossedSilhouetteAndIsNeverFiled)
{
    // No file named gone.jpg was put on the share, so the download ends in failure.
    imaging.photo = record(QStringLiteral("78"), QStringLiteral("gone.jpg"), {{5, QStringLiteral("Patient Photo - Jan 2,2024")}});
    TfraParamsPhoto &f = open();
    ASSERT_TRUE(zv::testkit::waitFor([&] { return !f.Downloading(); }, 20000));
    EXPECT_EQ(f.Item(0)->Graphic->GetImageData(), SilhouetteXData());
    ASSERT_TRUE(allDataLoaded(f));
    typeDate(QStringLiteral("1/7/2024"));
    EXPECT_TRUE(f.Modified());
    EXPECT_FALSE(f.btnCommit->isEnabled()); // the stand-in is no photo of the patient
    f.actCommitExecute();
    EXPECT_TRUE(imaging.addedImages.isEmpty());
    EXPECT_TRUE(imaging.deletedImages.isEmpty());

    // A local picture in its place can be saved.
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to replace the existing image?"), QStringLiteral("Confirm"));
    f.AddImage(imageFile(QStringLiteral("new.jpg")));
    ASSERT_TRUE(saveEnabled(f));
}

// The stored photo on a share that does not answer: the page waits on it with the transfer
// window, its silhouette drawn meanwhile; Cancel stops the wait and says the photo was not
// fetched, and a share still silent after the stall time is given up. Either way the crossed
// silhouette stands in, and is never saved.
TEST_F(ParamsPhoto, AStoredPhotoOnAShareThatDoesNotAnswerIsWaitedForWithCancel)
{
    zv::testkit::SilentShare silent;
    ASSERT_TRUE(silent.isRunning());
    // Sets a short stall time, so the row without Cancel gives up by itself well within the wait
    // below.
    const zvImaging70::testing::StallOf stall(1);
    const struct
    {
        const char *name;
        bool cancel;
        QString told;
    } rows[] = {
        {"Cancel", true,
         QStringLiteral("The stored photo was not fetched: its transfer from the image share was stopped.")},
        {"the stall time", false, QString()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Piece 3 is the address of the file, which here leads to the silent share instead of the
        // one SetUp filled.
        imaging.photo = record(QStringLiteral("77"), QStringLiteral("photo.jpg"),
                               {{3, silent.url(QStringLiteral("/share/photo.jpg"))}, {5, QStringLiteral("Patient Photo - Jan 2,2024")}});
        bool waited = false;
        // This can run while open() has not returned yet, so it reads the page through the frame
        // pointer. The result is kept in a variable and judged after the wait.
        zvImaging70::testing::whenTransferShows([&](QWidget &transfer) {
            waited = frame && frame->Downloading() && frame->Item(0)->Graphic->GetImageData() == SilhouetteBData()
                     && !frame->btnCommit->isEnabled();
            // The other row clicks nothing and leaves the window up until the stall time ends the
            // transfer.
            if (row.cancel)
                QTest::mouseClick(transfer.findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
        });
        if (!row.told.isEmpty())
            prompts.answer(zv::ui::IDOK, row.told);
        TfraParamsPhoto &f = open();
        ASSERT_TRUE(zv::testkit::waitFor([&] { return !f.Downloading(); }, 20000));
        EXPECT_TRUE(waited);
        // In the Cancel row this proves that the box was shown; the stall row has nothing
        // scripted.
        EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.messages().join(u'|'));
        EXPECT_FALSE(ShareTransfer::Running());
        EXPECT_EQ(f.Item(0)->Graphic->GetImageData(), SilhouetteXData());
        ASSERT_TRUE(allDataLoaded(f));
        typeDate(QStringLiteral("1/7/2024"));
        EXPECT_FALSE(f.btnCommit->isEnabled()); // the stand-in is no photo of the patient
    }
}

// Without the share's credentials the stored photo cannot come: the page says so, shows the
// crossed silhouette (never filed), and opened again asks the server again.
TEST_F(ParamsPhoto, WithoutTheSharesCredentialsThePageSaysWhyAndOpenedAgainAsksAgain)
{
    imaging.photo = stored;
    // Taken before the call is made to fail, so that the second half of the test can have the
    // server answer again.
    const zv::testkit::VisitFixture::Handler shares = visit.handler(QStringLiteral("QUNTMAG SHARE"));
    visit.onFailure(QStringLiteral("QUNTMAG SHARE"), QStringLiteral("Connection lost"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("The stored photo could not be downloaded.\r\n\r\nThe server did not give the "
                                                "image share's credentials: Connection lost"));
    TfraParamsPhoto &f = open();
    // The page gives up before any transfer starts, so there is nothing to wait for.
    EXPECT_FALSE(f.Downloading());
    ASSERT_EQ(f.ItemCount(), 1);
    EXPECT_EQ(f.Item(0)->Graphic->GetImageData(), SilhouetteXData());
    ASSERT_TRUE(allDataLoaded(f));
    typeDate(QStringLiteral("1/7/2024"));
    EXPECT_FALSE(f.btnCommit->isEnabled()); // the stand-in is no photo of the patient
    f.actCommitExecute();
    EXPECT_TRUE(imaging.addedImages.isEmpty());
    EXPECT_TRUE(imaging.deletedImages.isEmpty());

    visit.on(QStringLiteral("QUNTMAG SHARE"), shares);
    // The same page is initialized again instead of a new one being opened. It must not hold on to
    // the failure, but ask for the credentials once more and then fetch the photo.
    f.Initialize(QString());
    ASSERT_TRUE(downloaded());
    EXPECT_EQ(f.Item(0)->Graphic->GetImageData(), samples::jpeg(200, 260));
}

TEST_F(ParamsPhoto, AStoredPhotoThatCannotBeReadShowsTheCrossedSilhouette)
{
    // Unlike a missing file this one downloads without an error, and fails only when it is read as
    // a picture.
    share.putFile(QStringLiteral("/share/broken.jpg"), QByteArray("\xFF\xD8\xFF\xE0 broken", 12));
    imaging.photo = record(QStringLiteral("79"), QStringLiteral("broken.jpg"), {{5, QStringLiteral("Patient Photo - Jan 2,2024")}});
    TfraParamsPhoto &f = open();
    // The end of the transfer alone does not say that the picture was tried, so the wait also asks
    // for the crossed silhouette.
    ASSERT_TRUE(zv::testkit::waitFor([&] {
        return !f.Downloading() && f.ItemCount() == 1 && f.Item(0)->Graphic->GetImageData() == SilhouetteXData();
    }));
    EXPECT_TRUE(f.Item(0)->FromServer);
    ASSERT_TRUE(allDataLoaded(f));
    typeDate(QStringLiteral("1/7/2024"));
    EXPECT_FALSE(f.btnCommit->isEnabled()); // the stand-in is no photo of the patient
}

TEST_F(ParamsPhoto, ALocalPictureReplacesTheStoredOneWithTodaysDate)
{
    imaging.photo = stored;
    TfraParamsPhoto &f = open();
    ASSERT_TRUE(downloaded());
    const QString path = imageFile(QStringLiteral("new.jpg"), 120, 160);
    // No leaves the stored photo on the page. The same file is then offered again and accepted,
    // which shows that the refusal left nothing behind.
    prompts.answer(zv::ui::IDNO, QStringLiteral("Do you wish to replace the existing image?"));
    f.AddImage(path);
    EXPECT_TRUE(f.Item(0)->FromServer);
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to replace the existing image?"));
    f.AddImage(path);
    ASSERT_EQ(f.ItemCount(), 1);
    const auto *item = static_cast<TPhotoImageItem *>(f.Item(0));
    EXPECT_FALSE(item->FromServer);
    // The new picture does not inherit 2 January from the photo it replaces. Description, server
    // date and shown date all take the current day, 5 January 2024.
    EXPECT_EQ(item->Description, QStringLiteral("Patient Photo - Jan 5,2024"));
    EXPECT_EQ(item->FMDate, QStringLiteral("3240105"));
    EXPECT_EQ(item->DateText, QStringLiteral("Jan 5,2024"));
    // The stored record is still on file until the save, so the button goes on speaking of an
    // update.
    EXPECT_EQ(f.btnCommit->text(), QStringLiteral("Update Patient &Photo"));
    ASSERT_TRUE(saveEnabled(f));
}

TEST_F(ParamsPhoto, AnInvalidDateStopsTheSave)
{
    imaging.photo = stored;
    TfraParamsPhoto &f = open();
    ASSERT_TRUE(downloaded());
    typeDate(QStringLiteral("13/45/2024"));
    // A date that cannot be read does not switch Save off. It is the save that checks the box and
    // stops, before a record is filed or deleted.
    ASSERT_TRUE(saveEnabled(f));
    prompts.answer(zv::ui::IDOK, QStringLiteral("\"13/45/2024\" is not a valid date."));
    f.actCommitExecute();
    EXPECT_TRUE(imaging.deletedImages.isEmpty());
    EXPECT_TRUE(imaging.addedImages.isEmpty());
    EXPECT_EQ(f.PhotoDetails(), stored);
}

TEST_F(ParamsPhoto, ATypedDateAndAClickOnSaveFileTheTypedDate)
{
    imaging.photo = stored;
    TfraParamsPhoto &f = open();
    ASSERT_TRUE(downloaded());
    typeDate(QStringLiteral("T")); // today: Save becomes possible
    ASSERT_TRUE(saveEnabled(f));
    // The second date is typed without leaving the box. The page still has today's date when Save
    // is clicked, so the save has to take over the text in the box first.
    f.edtDate->setFocus();
    f.edtDate->selectAll();
    QTest::keyClicks(f.edtDate, QStringLiteral("1/7/2024"));
    prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
    QTest::mouseClick(f.btnCommit, Qt::LeftButton); // the focus may stay in the box
    ASSERT_EQ(imaging.addedImages.size(), 1);
    // Filing 5 January here would mean that the last text typed was lost.
    EXPECT_TRUE(imaging.addedImages.at(0).contains(entry(QStringLiteral("DATETIMEPROC"), QStringLiteral("15^Jan 7,2024"))));
}

// Every form the server reads in the capture window's date box, with a time too, saves; the
// box shows the day it files, and that text read back gives the same day. On a server day of
// 5 January 2024, in English.
TEST_F(ParamsPhoto, EveryDateFormTheServerReadsSavesAndWhatTheBoxShowsReadsBack)
{
    // The rows need typed text read by the server's rules, relative forms such as T+3 included.
    readDatesAsTheServer();
    // The box shows a two-digit day with dashes, while the record gets the month first and no
    // leading zero. T+3 on 5 January gives 08-Jan-2024 in the box and Jan 8,2024 in the record. A
    // time in the typed text appears in neither.
    const struct
    {
        const char *typed;
        const char *shown; // empty: refused
        const char *filed;
    } rows[] = {
        {"T", "05-Jan-2024", "Jan 5,2024"},
        {"T+3", "08-Jan-2024", "Jan 8,2024"},
        {"T-1", "04-Jan-2024", "Jan 4,2024"},
        {"NOW", "05-Jan-2024", "Jan 5,2024"},
        {"12/25/2024", "25-Dec-2024", "Dec 25,2024"},
        {"12/25/24", "25-Dec-2024", "Dec 25,2024"},
        {"12/25", "25-Dec-2023", "Dec 25,2023"}, // without a year: the last one before today
        {"122524", "25-Dec-2024", "Dec 25,2024"},
        {"Jan 5, 2024", "05-Jan-2024", "Jan 5,2024"},
        {"T@14:00", "05-Jan-2024", "Jan 5,2024"},
        {"T+3@14:00", "08-Jan-2024", "Jan 8,2024"},
        {"T-1@14:00", "04-Jan-2024", "Jan 4,2024"},
        {"T@2PM", "05-Jan-2024", "Jan 5,2024"},
        {"12/25/2024@14:00", "25-Dec-2024", "Dec 25,2024"},
        {"12/25/24@14:00", "25-Dec-2024", "Dec 25,2024"},
        {"12/25@14:00", "25-Dec-2023", "Dec 25,2023"},
        {"122524@14:00", "25-Dec-2024", "Dec 25,2024"},
        {"Jan 5, 2024@14:00", "05-Jan-2024", "Jan 5,2024"},
        {"12/15/2026 14:00", "15-Dec-2026", "Dec 15,2026"}, // a blank before the time
        {"15-Dec-2026 14:00", "15-Dec-2026", "Dec 15,2026"}, // as the box once showed a time
        {"NOW@14:00", "", ""},                            // the server takes NOW without a time
    };
    imaging.photo = stored;
    TfraParamsPhoto &f = open();
    // One page serves all rows. After a save it reads the same stored photo again, which is why
    // each pass first waits for the download. A date retyped at the end of a pass stays unsaved,
    // and the next row types over it.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        ASSERT_TRUE(downloaded());
        // The log of records is emptied so that exactly one filing can be expected per row.
        imaging.addedImages.clear();
        typeDate(QString::fromLatin1(row.typed));
        if (!*row.shown) {
            EXPECT_EQ(f.edtDate->text(), QString::fromLatin1(row.typed)); // kept, to be mended
            // The box quotes the text exactly as typed, because the page has no date to show in
            // its place.
            prompts.answer(zv::ui::IDOK, QLatin1Char('"') + QString::fromLatin1(row.typed) + QStringLiteral("\" is not a valid date."));
            f.actCommitExecute();
            EXPECT_TRUE(imaging.addedImages.isEmpty());
            continue;
        }
        EXPECT_EQ(f.edtDate->text(), QString::fromLatin1(row.shown));
        ASSERT_TRUE(saveEnabled(f));
        prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { importMore(dialog); });
        QTest::mouseClick(f.btnCommit, Qt::LeftButton);
        ASSERT_EQ(imaging.addedImages.size(), 1);
        EXPECT_TRUE(imaging.addedImages.at(0).contains(
            entry(QStringLiteral("DATETIMEPROC"), QStringLiteral("15^") + QString::fromLatin1(row.filed))));

        // The text shown, typed again, is the same day.
        ASSERT_TRUE(downloaded());
        // Typing the displayed form must be harmless: the box keeps the same text, and the photo
        // the day that was just filed.
        typeDate(QString::fromLatin1(row.shown));
        EXPECT_EQ(f.edtDate->text(), QString::fromLatin1(row.shown));
        EXPECT_EQ(f.Item(0)->DateText, QString::fromLatin1(row.filed));
    }
}

TEST_F(ParamsPhoto, RemovingTheStoredPhotoAsksDeletesAndReloads)
{
    imaging.photo = stored;
    TfraParamsPhoto &f = open();
    ASSERT_TRUE(downloaded());
    prompts.answer(zv::ui::IDNO, QStringLiteral("Are you sure you want to remove the patient Photo ID?"), QStringLiteral("Confirm"));
    f.actRemoveExecute();
    EXPECT_TRUE(imaging.deletedImages.isEmpty());
    // The fake does not drop the photo on its own here, so it is cleared while the question is
    // open. The page's next read then finds none.
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to remove the patient Photo ID?"))
        .during([&] { imaging.photo.clear(); });
    prompts.answer(zv::ui::IDOK, QStringLiteral("Patient Photo Removed."));
    f.actRemoveExecute();
    EXPECT_EQ(imaging.deletedImages, QStringList({"77"}));
    EXPECT_EQ(f.ItemCount(), 0);
    EXPECT_EQ(f.btnCommit->text(), QStringLiteral("Save Patient &Photo"));
    EXPECT_TRUE(host.session()->firedEvents().isEmpty()); // removing sends no notification
}

// A picture that cannot be read, put in place of the stored photo after its date was changed,
// leaves the page empty: Save stays off, and a save asked for anyway, with the server refusing
// deletes, sends nothing and says nothing (never "Patient Photo Removed.").
TEST_F(ParamsPhoto, APageEmptiedByARefusedPictureSavesAndDeletesNothing)
{
    imaging.photo = stored;
    TfraParamsPhoto &f = open();
    ASSERT_TRUE(downloaded());
    typeDate(QStringLiteral("1/7/2024"));
    ASSERT_TRUE(f.Modified());
    const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
    zv::testkit::writeFile(broken, "not a picture");
    // Two boxes follow each other: the replacement is confirmed, and then the file is refused. By
    // then the stored photo has left the page, which is how it ends up empty.
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to replace the existing image?"), QStringLiteral("Confirm"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("Unable to add image: Unsupported image type"));
    f.AddImage(broken);
    ASSERT_EQ(f.ItemCount(), 0);

    // A delete sent by mistake would now be refused and would have to show a box, so the message
    // count below would notice it as well.
    imaging.deleteReply = QStringLiteral("0^Record in use");
    const qsizetype told = prompts.messages().size();
    EXPECT_FALSE(f.btnCommit->isEnabled());
    // The click meets a disabled button, and the direct call after it goes round the button.
    // Neither may reach the server.
    QTest::mouseClick(f.btnCommit, Qt::LeftButton);
    f.actCommitExecute();
    EXPECT_TRUE(imaging.deletedImages.isEmpty());
    EXPECT_TRUE(imaging.addedImages.isEmpty());
    // An empty page does not mean that the patient has no photo: the page still knows the stored
    // record.
    EXPECT_EQ(f.PhotoDetails(), stored);
    EXPECT_EQ(prompts.messages().size(), told) << qPrintable(prompts.messages().join(QStringLiteral(" | ")));
    EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.unused().join(QStringLiteral(" | ")));
}

// An update is filed, uploaded, and only then is the stored photo deleted: whichever step
// fails, the patient keeps a photo, the box says what stands, and the next Save sends only
// what did not go through.
TEST_F(ParamsPhoto, EachFailedStepOfAnUpdateKeepsAPhotoAndTheRetrySendsTheRest)
{
    const QString kept = QStringLiteral("; the stored photo was kept.");
    const QString picture = QStringLiteral("Unable to upload \"Patient Photo - Jan 7,2024\" image to server");
    // Holds the working handlers of the calls that rows replace, so that they can be put back
    // between rows and before a retry.
    const KeptAnswers answers = keepAnswers({QStringLiteral("MAGGADDIMAGE"), QStringLiteral("QUNTMAG SHARE"),
                                             QStringLiteral("QUNTMAG PAT PHOTOS"), QStringLiteral("MAG4 POST PROCESSING")});
    // Ends a row's fault. Replies queued for new records are not touched here; each pass clears
    // those itself.
    const auto mend = [&] {
        answers.restore();
        imaging.deleteReply = QStringLiteral("1");
    };
    // A file below this name makes QUN5100.ABS a folder, so the abstract cannot be stored there
    // while the picture beside it can.
    share.putFile(QStringLiteral("/share/abs/QUN5100.ABS/keep"), "a folder where the abstract goes");
    // Lets the upload make its folder and then falls silent, so the transfer window is up long
    // enough for the user to stop it.
    zv::testkit::SilentShare silent({QStringLiteral("MKCOL")});
    ASSERT_TRUE(silent.isRunning());
    // The same, taking deletes: what a stopped upload left goes at the retry without a wait.
    zv::testkit::SilentShare silentButDeletes({QStringLiteral("MKCOL"), QStringLiteral("DELETE")});
    ASSERT_TRUE(silentButDeletes.isRunning());
    const QString first = recordReply(QStringLiteral("5100"), QStringLiteral("QUN5100.JPG"));
    // The lists name the deletes asked for, refused ones included. If the upload fails, the first
    // Save takes its own record back (5100) and the retry deletes the old photo (77). If taking it
    // back is refused too, the retry asks for 77 and then again for 5100. If nothing was filed,
    // the first Save deletes nothing. A row marked stored has no retry, as the new photo is
    // already on file.
    const struct
    {
        const char *name;
        std::function<void()> fault;
        QString told; // a part of the box
        QString tail; // how the box ends: what stands
        bool stored;  // the first Save stored the new photo
        QStringList deleted; // by the first Save
        QStringList deletedByRetry;
    } rows[] = {
        {"the new record is refused", [&] { imaging.addImageReplies = {QStringLiteral("0^Record locked")}; },
         QStringLiteral("The new photo could not be filed: Record locked"), kept, false, {}, {"77"}},
        {"the filing call fails", [&] { visit.onFailure(QStringLiteral("MAGGADDIMAGE"), QStringLiteral("Connection lost")); },
         QStringLiteral("The new photo could not be filed: Connection lost"), kept, false, {}, {"77"}},
        {"the share refuses the picture",
         [&] { imaging.addImageReplies = {recordReply(QStringLiteral("5100"), QStringLiteral("QUN5100.JPG"), QStringLiteral("/readonly/"))}; },
         QStringLiteral("The new photo could not be uploaded: ") + picture, kept, false, {"5100"}, {"77"}},
        {"the share refuses the abstract",
         [&] { imaging.addImageReplies = {recordReply(QStringLiteral("5100"), QStringLiteral("QUN5100.JPG"), QStringLiteral("/share/abs/"))}; },
         QStringLiteral("The new photo could not be uploaded: Unable to upload \"Patient Photo - Jan 7,2024\" abstract to server"),
         kept, false, {"5100"}, {"77"}},
        {"the share's credentials cannot be read",
         [&] {
             imaging.addImageReplies = {first};
             // The credentials were kept when the stored photo was downloaded. Without this reset
             // the save would use them again and never make the failing call.
             ResetImagingCaches();
             visit.onFailure(QStringLiteral("QUNTMAG SHARE"), QStringLiteral("Connection lost"));
         },
         QStringLiteral("The new photo could not be uploaded: ") + picture + QStringLiteral(": Connection lost") + kept, kept, false,
         {"5100"}, {"77"}},
        {"the user stops the upload",
         [&] {
             imaging.addImageReplies = {QStringLiteral("5100^") + silent.url(QStringLiteral("/share/2024/")) + QStringLiteral("^QUN5100.JPG")};
             zvImaging70::testing::cancelWhenTransferShows();
         },
         QStringLiteral("The upload of the new photo was stopped"), kept + QStringLiteral("\r\n\r\nThe file ")
             + silent.url(QStringLiteral("/share/2024/QUN5100.JPG"))
             + QStringLiteral(" may stay on the image share: the transfer to it was stopped."),
         false, {"5100"}, {"77"}},
        {"the user stops the upload, and its record cannot be deleted",
         [&] {
             imaging.addImageReplies = {QStringLiteral("5100^") + silentButDeletes.url(QStringLiteral("/share/2024/"))
                                        + QStringLiteral("^QUN5100.JPG")};
             imaging.deleteReply = QStringLiteral("0^Record in use");
             zvImaging70::testing::cancelWhenTransferShows();
         },
         QStringLiteral("The upload of the new photo was stopped, and its record could not be deleted again: the patient's "
                        "photo shows it, without its picture, until it is deleted. The stored photo was not deleted."),
         QStringLiteral("could not be deleted (Record in use) and stays on the server until these images are saved."), false,
         {"5100"}, {"77", "5100"}},
        {"the new record cannot be deleted either",
         [&] {
             imaging.addImageReplies = {recordReply(QStringLiteral("5100"), QStringLiteral("QUN5100.JPG"), QStringLiteral("/readonly/"))};
             imaging.deleteReply = QStringLiteral("0^Record in use");
         },
         kept, QStringLiteral("Image record 5100, made by this save, could not be deleted (Record in use) and stays on the "
                              "server until these images are saved."),
         false, {"5100"}, {"77", "5100"}},
        {"the stored photo cannot be deleted",
         [&] {
             imaging.addImageReplies = {first};
             imaging.deleteReply = QStringLiteral("0^Record in use");
         },
         QStringLiteral("The new photo was saved, but the previous photo could not be deleted: Record in use.\r\n\r\nBoth "
                        "photos are on file; the new one is the patient's photo now. The previous photo (image 77) is deleted "
                        "at the next save of the patient's photo."),
         QString(), true, {"77"}, {}},
        {"post-processing fails",
         [&] {
             imaging.addImageReplies = {first};
             visit.onFailure(QStringLiteral("MAG4 POST PROCESSING"), QStringLiteral("Connection lost"));
         },
         QString(), QString(), true, {"77"}, {}},
        {"the photo cannot be read again after the save",
         [&] { imaging.addImageReplies = {first}; },
         QStringLiteral("The patient's photo could not be read: Connection lost.\r\n\r\nOpen the page again to try once more."),
         QString(), true, {"77"}, {}},
    };
    // The server keeps what it files and deletes: what the read-back after a refusal finds.
    imaging.keepsRecords = true;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        mend();
        // One row ends with the delete of photo 77 still owed. Carried into the next pass, that
        // debt would add a delete the row does not list.
        ResetCaptureDebts();
        imaging.patientImages = {stored};
        imaging.addImageReplies.clear();
        // Used once the row's queued reply has been spent, so the retry gets record 5101 and its
        // files can be told from those of the first attempt.
        imaging.addImageReply = recordReply(QStringLiteral("5101"), QStringLiteral("QUN5101.JPG"));
        imaging.addedImages.clear();
        imaging.deletedImages.clear();
        prompts.clearShown();
        // The session's events pile up over all rows, so each pass compares with the number it
        // started from.
        const qsizetype fired = host.session()->firedEvents().size();
        open();
        ASSERT_TRUE(downloaded());
        typeDate(QStringLiteral("1/7/2024"));
        ASSERT_TRUE(saveEnabled(*frame));
        // The fault is set only now, because some rows break calls that opening the page needs as
        // well.
        row.fault();
        if (!row.told.isEmpty())
            prompts.answer(zv::ui::IDOK, row.told);
        if (row.stored) {
            prompts.onForm(QStringLiteral("frmCaptureComplete"), [&](QDialog &dialog) {
                // The server now reports the new photo (or cannot be asked).
                if (QLatin1String(row.name) == QLatin1String("the photo cannot be read again after the save"))
                    visit.onFailure(QStringLiteral("QUNTMAG PAT PHOTOS"), QStringLiteral("Connection lost"));
                importMore(dialog);
            });
        }
        frame->actCommitExecute();
        // Checked before the retry, since the fake appends later deletes to the same list.
        EXPECT_EQ(imaging.deletedImages, row.deleted);
        if (!row.tail.isEmpty())
            expectLastBoxEndsWith(row.tail);
        if (row.stored) {
            EXPECT_EQ(imaging.addedImages.size(), 1);
            EXPECT_TRUE(share.exists(QStringLiteral("/share/2024/QUN5100.ABS")));
            // The old photo may still be owed a delete, but the page itself has nothing unsaved,
            // so another click must not file the same photo twice.
            EXPECT_FALSE(frame->Modified()); // nothing is left to send again
            EXPECT_FALSE(frame->btnCommit->isEnabled());
            continue;
        }
        // The stored photo stands, and the page still holds the new one.
        EXPECT_EQ(frame->PhotoDetails(), stored);
        EXPECT_EQ(frame->btnCommit->text(), QStringLiteral("Update Patient &Photo"));
        ASSERT_EQ(frame->ItemCount(), 1);
        EXPECT_TRUE(frame->Modified());
        EXPECT_EQ(host.session()->firedEvents().size(), fired); // nothing was announced

        mend();
        // A refused record may already be in the list, so the retry is measured as one more than
        // whatever is there.
        const qsizetype filed = imaging.addedImages.size();
        prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { importMore(dialog); });
        frame->actCommitExecute();
        EXPECT_EQ(imaging.addedImages.size(), filed + 1); // one new record, for the photo that was not stored
        // For a failed upload this reads 5100, then 77: the abandoned record first, and the old
        // photo only after the new one is stored.
        EXPECT_EQ(imaging.deletedImages, row.deleted + row.deletedByRetry);
        EXPECT_EQ(share.file(QStringLiteral("/share/2024/QUN5101.JPG")), samples::jpeg(200, 260));
        EXPECT_TRUE(share.exists(QStringLiteral("/share/2024/QUN5101.ABS")));
        // Of both attempts only the successful one announces a change, and it does so once.
        EXPECT_EQ(firedNames().mid(fired), QStringList({"QUNTMAG.CHANGED.PHOTOID"}));
    }
}

// The stored photo is deleted for the patient the save began with only: another patient
// committed while the new photo uploads stops the delete, and the user is told what stands.
TEST_F(ParamsPhoto, AnotherPatientWhileTheNewPhotoUploadsKeepsThePreviousOne)
{
    // The message at the end names both patients, so the first one needs a name before the save
    // begins.
    host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
    imaging.photo = stored;
    TfraParamsPhoto &f = open();
    ProgressLog progress;
    f.SetProgress(&progress);
    ASSERT_TRUE(downloaded());
    typeDate(QStringLiteral("1/7/2024"));
    ASSERT_TRUE(saveEnabled(f));
    // The progress text serves as a hook: at this message the record is already filed for the
    // first patient, but the old photo has not been deleted.
    progress.OnUpdate = [&](const QString &message) {
        if (message != QLatin1String("Uploading Image..."))
            return;
        host.patient()->setDFN(99);
        host.patient()->setPatientName(QStringLiteral("OTHER,PATIENT"));
        host.patient()->fireCommitted();
    };
    prompts.answer(zv::ui::IDOK,
                   QStringLiteral("The patient changed to OTHER,PATIENT while the new photo was saved; the new photo is stored "
                                  "for FIRST,PATIENT and the previous one was kept."),
                   QStringLiteral("Patient Changed"));
    prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { importMore(dialog); });
    f.actCommitExecute();
    ASSERT_EQ(imaging.addedImages.size(), 1);
    // The record belongs to patient 42, although 99 is current when the save ends.
    EXPECT_TRUE(imaging.addedImages.at(0).contains(entry(QStringLiteral("magDFN"), QStringLiteral("5^42"))));
    EXPECT_TRUE(share.exists(QStringLiteral("/share/2024/QUN5100.ABS")));
    // Patient 42 now has two photos on file, which the message tells the user; a delete after the
    // change of patient is not attempted.
    EXPECT_TRUE(imaging.deletedImages.isEmpty());
}

// The stored photo goes only once every question of the save is answered: Cancel or No at one
// of them, or another patient committed behind it, leaves it, and files nothing.
TEST_F(ParamsPhoto, TheStoredPhotoStaysUntilTheSaveQuestionsAreAnswered)
{
    const QString told = QStringLiteral("The patient changed to OTHER,PATIENT while the question was open; nothing was saved.");
    // Shared by the row that changes the patient; it runs while the delete question is still open.
    const auto commitOther = [&] {
        host.patient()->setDFN(99);
        host.patient()->setPatientName(QStringLiteral("OTHER,PATIENT"));
        host.patient()->fireCommitted();
    };
    const struct
    {
        const char *name;
        // A changed date alone does not lead to the modified-images question. Only a picture that
        // was altered on the page does, so that row needs a local file it can rotate.
        bool localPicture; // a rotated local picture in place of the stored one
        std::function<void()> script;
    } rows[] = {
        {"Cancel at the delete question", false,
         [&] { prompts.answer(zv::ui::IDCANCEL, QStringLiteral("Are you certain")); }},
        {"No at the modified-images question", true,
         [&] {
             prompts.answer(zv::ui::IDYES, QStringLiteral("Are you certain"));
             prompts.answer(zv::ui::IDNO, QStringLiteral("You have modified the images from their original sources."));
         }},
        {"another patient behind the delete question", false,
         [&] {
             prompts.answer(zv::ui::IDYES, QStringLiteral("Are you certain")).during(commitOther);
             prompts.answer(zv::ui::IDOK, told, QStringLiteral("Patient Changed"));
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Puts the patient back, whatever an earlier row committed, so the order of the rows does
        // not matter.
        host.patient()->setDFN(42);
        imaging.photo = stored;
        open();
        ASSERT_TRUE(downloaded());
        if (row.localPicture) {
            prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to replace the existing image?"));
            frame->AddImage(imageFile(QStringLiteral("new.jpg")));
            ASSERT_TRUE(saveEnabled(*frame));
            // Marks the picture as altered, which is what makes the save ask about modified
            // images.
            frame->Item(0)->Graphic->RotateRight();
            ASSERT_TRUE(frame->Item(0)->Graphic->GetImageAltered());
        } else {
            typeDate(QStringLiteral("1/7/2024"));
        }
        ASSERT_TRUE(saveEnabled(*frame));
        // This option brings up the delete question, the first one in every row.
        frame->chkDeleteFiles->setChecked(true);
        row.script();
        frame->actCommitExecute();
        EXPECT_TRUE(imaging.deletedImages.isEmpty());
        EXPECT_TRUE(imaging.addedImages.isEmpty());
        // The page still refers to the record on the server, so a later save remains an update.
        EXPECT_EQ(frame->PhotoDetails(), stored);
        EXPECT_EQ(frame->btnCommit->text(), QStringLiteral("Update Patient &Photo"));
    }
}

// Removing is a delete, then the page read again: a refused or failed delete keeps the photo
// and says so (never "Removed"), and asked again the delete goes once; a read that fails after
// the delete leaves an empty page and says why.
TEST_F(ParamsPhoto, EachFailedStepOfRemovingThePhotoIsTold)
{
    const KeptAnswers answers = keepAnswers({QStringLiteral("MAGG IMAGE DELETE"), QStringLiteral("QUNTMAG PAT PHOTOS")});
    const QString question = QStringLiteral("Are you sure you want to remove the patient Photo ID?");
    // A fault is installed while the question is open: the page has already loaded by then, and
    // the delete is not yet sent. In the last row the delete succeeds and the read after it fails,
    // so that row is the only one that counts as removed.
    const struct
    {
        const char *name;
        std::function<void()> fault; // while the question is open
        QString told;
        bool removed;
    } rows[] = {
        {"the delete is refused", [&] { imaging.deleteReply = QStringLiteral("0^Record in use"); },
         QStringLiteral("The stored photo could not be removed: Record in use; it is still on file."), false},
        {"the delete call fails", [&] { visit.onFailure(QStringLiteral("MAGG IMAGE DELETE"), QStringLiteral("Connection lost")); },
         QStringLiteral("The stored photo could not be removed: Connection lost; it is still on file."), false},
        {"the page cannot be read again",
         [&] { visit.onFailure(QStringLiteral("QUNTMAG PAT PHOTOS"), QStringLiteral("Connection lost")); },
         QStringLiteral("The patient's photo could not be read: Connection lost.\r\n\r\nOpen the page again to try once more."),
         true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        answers.restore();
        imaging.deleteReply = QStringLiteral("1");
        imaging.deletedImages.clear();
        // The page loads from the one, and a check after a failed delete reads the other, so both
        // have to name the same photo.
        imaging.photo = stored;
        imaging.patientImages = {stored}; // what a read-back after a refusal finds
        open();
        ASSERT_TRUE(downloaded());
        prompts.answer(zv::ui::IDYES, question).during(row.fault);
        prompts.answer(zv::ui::IDOK, row.told);
        // The row whose delete went through gets two boxes: one for the failed read and one for
        // the removal.
        if (row.removed)
            prompts.answer(zv::ui::IDOK, QStringLiteral("Patient Photo Removed."));
        frame->actRemoveExecute();
        if (row.removed) {
            EXPECT_EQ(imaging.deletedImages, QStringList({"77"}));
            EXPECT_EQ(frame->ItemCount(), 0);
            EXPECT_TRUE(frame->PhotoDetails().isEmpty());
            continue;
        }
        EXPECT_EQ(frame->PhotoDetails(), stored);
        EXPECT_EQ(frame->ItemCount(), 1);

        // Asked again, the server answering: one delete, and the page empty.
        answers.restore();
        imaging.deleteReply = QStringLiteral("1");
        // A refused delete may already be in the list, so only what the second attempt adds is
        // compared.
        const qsizetype before = imaging.deletedImages.size();
        // Clearing the photo during the question stands for the server's side of the delete, so
        // the next read finds none.
        prompts.answer(zv::ui::IDYES, question).during([&] { imaging.photo.clear(); });
        prompts.answer(zv::ui::IDOK, QStringLiteral("Patient Photo Removed."));
        frame->actRemoveExecute();
        EXPECT_EQ(imaging.deletedImages.mid(before), QStringList({"77"}));
        EXPECT_EQ(frame->ItemCount(), 0);
    }
}

// An update or a removal whose step's reply is lost (run or not), or whose old photo's delete
// is refused: the photo list read again says what stands; a photo owed a delete is deleted at
// the next save, it and never another; and the patient always keeps one photo.
TEST_F(ParamsPhoto, LostRepliesAndRefusedDeletesOfThePhotoAreReadBackAndSettled)
{
    // With this on, filing and deleting change the patient's list of records, and the rows can
    // check what is really held after each step.
    imaging.keepsRecords = true;
    // The second update needs a date other than the first one's, and the fake has to know how to
    // read it.
    imaging.typedDates.insert(QStringLiteral("1/8/2024"), QStringLiteral("3240108"));
    const KeptAnswers answers = keepAnswers({QStringLiteral("MAGGADDIMAGE"), QStringLiteral("MAGG IMAGE DELETE"),
                                             QStringLiteral("QUNTMAG PAT IMAGES")});
    const QString question = QStringLiteral("Are you sure you want to remove the patient Photo ID?");
    const QString later = QStringLiteral("The previous photo (image 77) is deleted at the next save of the patient's photo.");
    enum Command { Update, Remove };
    // The held lists are the server's photo records in filing order. When the delete of 77 is
    // refused, 77 and 5100 stay. The next update files 5101, deletes 5100 as the current photo and
    // 77 as the one owed, and leaves 5101. When the filing itself is in doubt, the next save finds
    // 5100, finishes it and deletes 77, so no 5101 appears.
    const struct
    {
        const char *name;
        Command command;
        std::function<void()> fault;
        QString told;         // the box (a part of it); empty: none but Capture Complete or "Removed"
        QStringList held;     // the patient's photo records afterwards
        bool again;           // a second update, or removal, follows
        QStringList heldLast; // and after it
        bool unsaved = false; // the page still holds the new photo, not stored: the stored one shows
    } rows[] = {
        {"the new photo's reply is lost, the record made", Update, [&] { loseReply(QStringLiteral("MAGGADDIMAGE"), true); },
         {}, {"5100"}, false, {}},
        {"the new photo's reply is lost, nothing made", Update, [&] { loseReply(QStringLiteral("MAGGADDIMAGE"), false); },
         QStringLiteral("The server did not answer, and the new photo is not on file: nothing was stored. You can save it "
                        "again. The stored photo was kept."),
         {"77"}, true, {"5100"}},
        {"the new photo's reply is lost, the record made, and the list cannot be read", Update,
         [&] {
             loseReply(QStringLiteral("MAGGADDIMAGE"), true);
             failCall(QStringLiteral("QUNTMAG PAT IMAGES"), false);
         },
         QStringLiteral("The server did not answer, and it cannot be told whether the new photo was filed. If it was, the "
                        "patient's photo shows it, without its picture, until it is deleted again; the stored photo was not "
                        "deleted. The next save, or the next opening of the capture window, looks for it first, and files no "
                        "second record. Not sent until that is known: the upload of its picture and the delete of the "
                        "previous photo."),
         {"77", "5100"}, true, {"5100"}, true},
        {"the old photo's delete reply is lost, it was deleted", Update,
         [&] { loseReply(QStringLiteral("MAGG IMAGE DELETE"), true); }, {}, {"5100"}, false, {}},
        {"the old photo's delete reply is lost, it was not", Update,
         [&] { loseReply(QStringLiteral("MAGG IMAGE DELETE"), false); },
         QStringLiteral("The new photo was saved, but the server did not answer while the previous photo was deleted, and it is "
                        "still on file.\r\n\r\nBoth photos are on file; the new one is the patient's photo now. ")
             + later,
         {"77", "5100"}, true, {"5101"}},
        {"the old photo's delete is refused", Update, [&] { failCall(QStringLiteral("MAGG IMAGE DELETE"), true); },
         QStringLiteral("The new photo was saved, but the previous photo could not be deleted: The visit is locked.\r\n\r\n"
                        "Both photos are on file; the new one is the patient's photo now. ")
             + later,
         {"77", "5100"}, true, {"5101"}},
        {"the old photo's delete reply is lost and the list cannot be read", Update,
         [&] {
             loseReply(QStringLiteral("MAGG IMAGE DELETE"), false);
             failCall(QStringLiteral("QUNTMAG PAT IMAGES"), false);
         },
         QStringLiteral("The new photo was saved, but the server did not answer while the previous photo was deleted, and it "
                        "cannot be told whether it was."),
         {"77", "5100"}, true, {"5101"}},
        {"the removal's reply is lost, the photo deleted", Remove, [&] { loseReply(QStringLiteral("MAGG IMAGE DELETE"), true); },
         QStringLiteral("The server did not answer, but the stored photo was deleted."), {}, false, {}},
        {"the removal's reply is lost, the photo not deleted", Remove,
         [&] { loseReply(QStringLiteral("MAGG IMAGE DELETE"), false); },
         QStringLiteral("The server did not answer, and the stored photo is still on file: it was not deleted. You can delete "
                        "it again."),
         {"77"}, true, {}},
        {"the removal's reply is lost and the list cannot be read", Remove,
         [&] {
             loseReply(QStringLiteral("MAGG IMAGE DELETE"), false);
             failCall(QStringLiteral("QUNTMAG PAT IMAGES"), false);
         },
         QStringLiteral("The server did not answer, and it cannot be told whether the stored photo was deleted."), {"77"}, true,
         {}},
        {"the photo was deleted elsewhere", Remove, [&] { imaging.patientImages.clear(); }, {}, {}, false, {}},
    };
    const auto photos = [&] {
        QStringList out;
        for (const QString &line : imaging.patientImages) {
            // Piece 8 tells a photo from the patient's other images, and piece 2 is the record
            // number that the rows list.
            if (zv::Piece(line, u'^', 8) == QLatin1String("PHOTO ID"))
                out << zv::Piece(line, u'^', 2);
        }
        return out;
    };
    // An assertion failing in here ends just this helper, not the row that called it.
    const auto update = [&](const QString &date) {
        ASSERT_TRUE(downloaded());
        typeDate(date);
        ASSERT_TRUE(saveEnabled(*frame));
        frame->actCommitExecute();
    };
    int rowNumber = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        answers.restore();
        // A debt from the row before would be settled by this row's save and change the records
        // held.
        ResetCaptureDebts();
        imaging.patientImages = {stored};
        // Each row's files in a folder of its own, as a server names each record's anew.
        const QString folder = QStringLiteral("/share/2024/%1/").arg(++rowNumber);
        // The second reply is for rows that file another record. A row that only finishes 5100
        // leaves it unused, and the next pass replaces the queue.
        imaging.addImageReplies = {recordReply(QStringLiteral("5100"), QStringLiteral("QUN5100.JPG"), folder),
                                   recordReply(QStringLiteral("5101"), QStringLiteral("QUN5101.JPG"), folder)};
        imaging.addedImages.clear();
        imaging.deletedImages.clear();
        prompts.clearShown();
        open();
        ASSERT_TRUE(downloaded());
        const bool removes = row.command == Remove;
        const bool removed = removes && row.held.isEmpty();
        // A removal meets its fault behind the question. An update has no question here, so its
        // fault is set directly before it, with the page already loaded.
        if (removes)
            prompts.answer(zv::ui::IDYES, question).during(row.fault);
        else
            row.fault();
        if (!row.told.isEmpty())
            prompts.answer(zv::ui::IDOK, row.told);
        // The plain message comes only when the removal met no trouble. A removal confirmed by
        // reading the list back has its own text in the row.
        if (removed && row.told.isEmpty())
            prompts.answer(zv::ui::IDOK, QStringLiteral("Patient Photo Removed."));
        // The form appears only if the save finished. In the row marked unsaved, record 5100
        // exists on the server, but the page does not know it yet and must not announce it.
        const bool saved = !removes && !row.unsaved && row.held.contains(QStringLiteral("5100"));
        if (saved)
            prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { importMore(dialog); });
        if (removes)
            frame->actRemoveExecute();
        else
            update(QStringLiteral("1/7/2024"));
        EXPECT_EQ(photos(), row.held);
        EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.unused().join(QStringLiteral(" | ")));
        // The page shows what the server holds: the newest photo, or none.
        ASSERT_TRUE(zv::testkit::waitFor([&] { return !frame->Downloading(); }, 20000));
        // The last number held is the newest photo: 77 and 5100 give 5100. For an empty list the
        // index is -1, and value() returns an empty string, which matches the empty details of a
        // page without a photo.
        EXPECT_EQ(zv::Piece(frame->PhotoDetails(), u'^', 2), row.unsaved ? QStringLiteral("77") : row.held.value(row.held.size() - 1));
        if (!row.again)
            continue;

        // Again, the server answering: one step each, and the debt settled on its own record.
        answers.restore();
        if (removes) {
            prompts.answer(zv::ui::IDYES, question);
            prompts.answer(zv::ui::IDOK, QStringLiteral("Patient Photo Removed."));
            frame->actRemoveExecute();
        } else {
            prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { importMore(dialog); });
            // A page whose photo was stored has nothing to save, so a new date has to be typed to
            // start another update. If the photo was not stored, it is still on the page, and
            // committing again is enough.
            if (!row.unsaved && row.held.contains(QStringLiteral("5100")))
                update(QStringLiteral("1/8/2024"));
            else
                frame->actCommitExecute(); // the page still holds the photo not yet stored
        }
        EXPECT_EQ(photos(), row.heldLast);
        EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.unused().join(QStringLiteral(" | ")));
        // Nothing may remain owed for patient 42 after the second step, or a later save would
        // delete a record once more.
        EXPECT_TRUE(CaptureDebtsOf(42).owedPhotos.empty());
    }
}

TEST_F(ParamsPhoto, AnotherPatientBehindTheRemoveQuestionDeletesNothing)
{
    imaging.photo = stored;
    TfraParamsPhoto &f = open();
    ASSERT_TRUE(downloaded());
    // The question is answered with Yes, so only the change of patient behind it can hold the
    // delete back.
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to remove the patient Photo ID?")).during([&] {
        host.patient()->setDFN(99);
        host.patient()->setPatientName(QStringLiteral("OTHER,PATIENT"));
        host.patient()->fireCommitted();
    });
    prompts.answer(zv::ui::IDOK,
                   QStringLiteral("The patient changed to OTHER,PATIENT while the question was open; nothing was deleted."),
                   QStringLiteral("Patient Changed"));
    f.actRemoveExecute();
    EXPECT_TRUE(imaging.deletedImages.isEmpty());
    // The page keeps the record it showed, since neither a delete nor a new read took place.
    EXPECT_EQ(f.PhotoDetails(), stored);
}

// A removal whose reply is lost as the connection goes: the box offers the sign-on. Signed on
// from it, the patient's images say whether the photo is still there, and the removal ends as
// they say (removed: the page empty; still on file: the page shows it, and it can be removed
// again); OK there reads nothing, and the page keeps the photo.
TEST_F(ParamsPhoto, ARemovalLostWithTheConnectionIsReadBackOnceSignedOnFromTheBox)
{
    imaging.keepsRecords = true;
    // Set before any row runs, together with the handler below, so that the box can offer the
    // sign-on.
    host.session()->SetProperty(zv::SignOnAgainKey(), QStringLiteral("Session > Sign On Again..."));
    // The handler is registered globally and refers to this test's session. The destructor takes
    // it out again even when an assertion ends the test early, so no later test can call it with a
    // session that is gone.
    const struct SignOn
    {
        explicit SignOn(zv::testkit::FakeSession &session)
        {
            zv::SetSignOnAgainHandler([&session](QWidget *) {
                // A successful sign-on: the connection is up again before the page goes on to read
                // the patient's images.
                session.setConnectionState(1);
                return true;
            });
        }
        ~SignOn() { zv::SetSignOnAgainHandler(nullptr); }
    } signOn(*host.session());
    const KeptAnswers answers = keepAnswers({QStringLiteral("MAGG IMAGE DELETE")});
    const QString question = QStringLiteral("Are you sure you want to remove the patient Photo ID?");
    const QString gone = QStringLiteral("the connection to it is gone, so it cannot be told now whether the stored photo was "
                                        "deleted");
    // The first two rows differ only in what the server did, which the page can learn after the
    // sign-on. In the third the photo is in fact deleted, but the user stays disconnected, so the
    // page has to go on showing what it last knew.
    const struct
    {
        const char *name;
        bool ran;         // the server deleted it before the reply was lost
        bool signOnAgain; // Sign On Again in the box, else OK
        QString told;     // the box after the sign-on; empty: none
        bool onFile;      // the page shows the photo afterwards
    } rows[] = {
        {"deleted, signed on", true, true, QStringLiteral("The server did not answer, but the stored photo was deleted."), false},
        {"not deleted, signed on", false, true,
         QStringLiteral("The server did not answer, and the stored photo is still on file: it was not deleted."), true},
        {"OK in the box", true, false, QString(), true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        answers.restore();
        // The row before may have ended with the connection down, and the page could not load that
        // way.
        host.session()->setConnectionState(1);
        imaging.patientImages = {stored};
        imaging.deletedImages.clear();
        open();
        ASSERT_TRUE(downloaded());
        // Taken after the restore, so this is the working handler and not the one the previous row
        // installed. The new handler holds a copy of it.
        const zv::testkit::VisitFixture::Handler deletes = visit.handler(QStringLiteral("MAGG IMAGE DELETE"));
        visit.on(QStringLiteral("MAGG IMAGE DELETE"), [&, deletes](const zv::testkit::FakeCall &call) {
            if (row.ran)
                deletes(call);
            // The connection drops together with the reply, which separates this case from a lost
            // reply on a live connection: the page cannot read the list back at once and has to
            // ask first.
            host.session()->setConnectionState(0);
            return zv::testkit::FakeReply::lost();
        });
        prompts.answer(zv::ui::IDYES, question);
        // IDRETRY is the answer that picks the sign-on in this box, and OK declines it.
        prompts.answer(row.signOnAgain ? zv::ui::IDRETRY : zv::ui::IDOK, gone);
        if (!row.told.isEmpty())
            prompts.answer(zv::ui::IDOK, row.told);
        // Opening the page may have read the list too, so the reads are counted from here.
        const int reads = visit.countOf(QStringLiteral("QUNTMAG PAT IMAGES"));
        frame->actRemoveExecute();
        EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.messages().join(u'|'));
        EXPECT_FALSE(prompts.messages().last().contains(QStringLiteral("Patient Photo Removed")));
        if (!row.signOnAgain) {
            // Nothing is read while the connection is gone: the page keeps what it showed.
            EXPECT_EQ(visit.countOf(QStringLiteral("QUNTMAG PAT IMAGES")), reads);
            EXPECT_EQ(frame->PhotoDetails(), stored);
            EXPECT_EQ(frame->ItemCount(), 1);
            continue;
        }
        EXPECT_GT(visit.countOf(QStringLiteral("QUNTMAG PAT IMAGES")), reads);
        // After the sign-on the page follows the server's list: empty if the delete had run, the
        // photo again if it had not.
        EXPECT_EQ(frame->PhotoDetails().isEmpty(), !row.onFile);
        EXPECT_EQ(frame->ItemCount(), row.onFile ? 1 : 0);
        if (row.onFile) {
            // Still on file: removed again, once, as asked.
            answers.restore();
            // The page has read the photo anew, so its download has to end before the next
            // removal.
            ASSERT_TRUE(downloaded());
            prompts.answer(zv::ui::IDYES, question);
            prompts.answer(zv::ui::IDOK, QStringLiteral("Patient Photo Removed."));
            frame->actRemoveExecute();
            // The first request never reached the working handler in this row, so the list holds
            // the second delete alone.
            EXPECT_EQ(imaging.deletedImages, QStringList({"77"}));
            EXPECT_EQ(frame->ItemCount(), 0);
        }
    }
}
