/*
 * Drives the note capture frame against a scripted server, scripted dialogs and image files in a
 * test folder, and checks what the frame shows, files and links. A test gives the frame a note or
 * an empty string as its context, adds images, and commits; the records sent are then read from
 * the fake's lists. Dialogs are scripted before the action that opens them, because that action
 * does not return until they are closed. The fixture only builds the frame, so a test has to call
 * Initialize before it adds an image.
 */
#include "imaging/capture/TfraParamsDoc.h"

#include "imaging/forms/TfrmSelectNote.h"
#include "tests/imaging/CaptureHost.h"

#include <QDialog>
#include <QTest>
#include <QTreeWidget>

using namespace zvImaging70;
using namespace capture;

namespace {

// The window owns the frame, and the notes are in place before a test can open the note dialog.
// Every test gets a frame that has not been initialized yet.
class ParamsDoc : public CaptureHost
{
protected:
    void SetUp() override
    {
        CaptureHost::SetUp();
        imaging.notes = {note};
        window = std::make_unique<QWidget>();
        window->resize(420, 600);
        frame = new TfraParamsDoc(window.get());
        frame->SpecialtyName = QStringLiteral("TIU");
        window->show();
    }
    void TearDown() override
    {
        // The window goes first and takes its child frame along, so the frame is gone before the
        // base fixture it worked with is torn down. The frame pointer is dead from here on.
        window.reset();
        CaptureHost::TearDown();
    }
    // The note dialog answered with its first note, or cancelled.
    void noteDialog(bool choose)
    {
        // The handler runs after this method has returned, so choose is captured by value.
        prompts.onForm(QStringLiteral("TfrmSelectNote"), [choose](QDialog &dialog) {
            auto &form = static_cast<TfrmSelectNote &>(dialog);
            if (!choose) {
                QTest::mouseClick(form.btnCancel, Qt::LeftButton);
                return;
            }
            // A failed assertion here leaves the handler, not the test, and then no button is
            // clicked.
            ASSERT_GE(form.lvNotes->topLevelItemCount(), 1);
            form.lvNotes->setCurrentItem(form.lvNotes->topLevelItem(0));
            QTest::mouseClick(form.btnOK, Qt::LeftButton);
        });
    }

    // Caret pieces: 1 is the number used in the link (123), 2 becomes the image description, 3 is
    // the date. It is initialized with the fixture object, so SetUp can already use it.
    const QString note = QStringLiteral("123^Title^3240105.1030^^Smith,Ann^^^^^1");
    std::unique_ptr<QWidget> window;
    // A child of window, which deletes it; the fixture must not.
    TfraParamsDoc *frame = nullptr;
};

} // namespace

TEST_F(ParamsDoc, ANoteAsContextNamesEveryImage)
{
    // The context holds just the first three pieces of a note. The date counts years from 1700:
    // 324 + 1700 = 2024, then month 01 and day 05, and the time after the point is not shown.
    frame->Initialize(QStringLiteral("123^Title^3240105.1030"));
    EXPECT_TRUE(frame->btnSelect->isHidden());
    EXPECT_EQ(frame->edtDescription->text(), QStringLiteral("Title"));
    EXPECT_EQ(frame->edtDate->text(), QStringLiteral("Jan 05,2024"));
    frame->AddImage(imageFile(QStringLiteral("a.jpg")));
    frame->AddImage(imageFile(QStringLiteral("b.jpg")));
    ASSERT_EQ(frame->ItemCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const auto *item = static_cast<TNoteImageItem *>(frame->Item(i));
        EXPECT_EQ(item->Description, QStringLiteral("Title"));
        EXPECT_EQ(item->DateText, QStringLiteral("Jan 05,2024"));
        EXPECT_EQ(item->ProcedureName, QStringLiteral("NOTE"));
        EXPECT_EQ(item->NoteData, QStringLiteral("123^Title^3240105.1030"));
    }
    ASSERT_TRUE(saveEnabled(*frame));
    // Two images make three records: the group first (7000), then its members. The replies are
    // handed out in that order, so the group's has to be the first one.
    imaging.addImageReplies = {QStringLiteral("7000^^"), recordReply(QStringLiteral("7001"), QStringLiteral("A.JPG")),
                               recordReply(QStringLiteral("7002"), QStringLiteral("B.JPG"))};
    prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
    frame->actCommitExecute();
    ASSERT_EQ(imaging.addedImages.size(), 3);
    EXPECT_TRUE(imaging.addedImages.at(0).contains(entry(QStringLiteral("PROC"), QStringLiteral("6^NOTE"))));
    EXPECT_TRUE(imaging.addedImages.at(1).contains(entry(QStringLiteral("DATETIMEPROC"), QStringLiteral("15^Jan 05,2024"))));
    // The group is tied to the note.
    EXPECT_EQ(imaging.links, QStringList({"MAG3 TIU IMAGE|7000^123"}));
}

TEST_F(ParamsDoc, WithoutContextTheFirstImageAsksForTheNote)
{
    frame->Initialize(QString());
    EXPECT_FALSE(frame->btnSelect->isHidden());
    EXPECT_EQ(frame->DefaultDescription(0), QStringLiteral("New Image"));
    // Each scripted answer serves one dialog, so the cancelled attempt and the accepted one below
    // are scripted separately.
    noteDialog(false);
    frame->AddImage(imageFile(QStringLiteral("a.jpg")));
    EXPECT_EQ(frame->ItemCount(), 0); // cancelled: the image is dropped
    EXPECT_FALSE(frame->Modified());

    noteDialog(true);
    // The cancelled attempt already had the file written, so its path is enough here.
    frame->AddImage(dir.filePath(QStringLiteral("a.jpg")));
    ASSERT_EQ(frame->ItemCount(), 1);
    EXPECT_EQ(frame->NoteData(), note);
    EXPECT_EQ(frame->Item(0)->Description, QStringLiteral("Title"));
    EXPECT_EQ(frame->lvThumbs->item(0)->text(), QStringLiteral("Title"));
    EXPECT_EQ(frame->edtDate->text(), QStringLiteral("Jan 05,2024"));
    frame->AddImage(imageFile(QStringLiteral("b.jpg"))); // the note is known: no question
    EXPECT_EQ(frame->ItemCount(), 2);

    // Another note through "Select..." applies to every image; Cancel changes nothing.
    imaging.notes = {QStringLiteral("124^Wound care^3240201.0800")};
    noteDialog(false);
    QTest::mouseClick(frame->btnSelect, Qt::LeftButton);
    EXPECT_EQ(frame->Item(1)->Description, QStringLiteral("Title"));
    noteDialog(true);
    QTest::mouseClick(frame->btnSelect, Qt::LeftButton);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(frame->Item(i)->Description, QStringLiteral("Wound care"));
        EXPECT_EQ(frame->Item(i)->DateText, QStringLiteral("Feb 01,2024"));
    }
    EXPECT_EQ(frame->edtDescription->text(), QStringLiteral("Wound care"));
}

TEST_F(ParamsDoc, AnEventAndATickBehindTheNoteDialogLeaveTheNewImageWhole)
{
    frame->Initialize(QString());
    prompts.onForm(QStringLiteral("TfrmSelectNote"), [](QDialog &dialog) {
                auto &form = static_cast<TfrmSelectNote &>(dialog);
                form.lvNotes->setCurrentItem(form.lvNotes->topLevelItem(0));
                QTest::mouseClick(form.btnOK, Qt::LeftButton);
            })
        .during([&] {
            host.session()->fireServerEvent(QStringLiteral("QUNTMAG.CHANGED.TIU"));
            frame->AddImage(dir.filePath(QStringLiteral("b.jpg"))); // no second image while asking
            QTest::mouseClick(frame->btnCommit, Qt::LeftButton);
        });
    // The file has to exist before the outer AddImage starts. Otherwise the nested call could turn
    // b.jpg down for being missing, and the test would not show that the open question stops it.
    imageFile(QStringLiteral("b.jpg"));
    frame->AddImage(imageFile(QStringLiteral("a.jpg")));
    ASSERT_EQ(frame->ItemCount(), 1);
    EXPECT_EQ(frame->Item(0)->Description, QStringLiteral("Title"));
    // The click on Save behind the dialog must have filed nothing.
    EXPECT_TRUE(imaging.addedImages.isEmpty());
}

TEST_F(ParamsDoc, AFilingFailureNamesTheImage)
{
    frame->Initialize(QStringLiteral("123^Title^3240105.1030"));
    frame->AddImage(imageFile(QStringLiteral("a.jpg")));
    ASSERT_TRUE(saveEnabled(*frame));
    // A first piece of 0 is a refusal, and the second piece is the reason, which the box below
    // repeats after the image's description.
    imaging.addImageReply = QStringLiteral("0^Note is signed");
    prompts.answer(zv::ui::IDOK, QStringLiteral("An error occurred while filing Title\r\n\r\nNote is signed"));
    frame->actCommitExecute();
    // The image that was not filed stays on the page.
    EXPECT_EQ(frame->ItemCount(), 1);
}

// Past its first server call a group save no longer stops: a patient committed behind the box of
// a failed note link (a host may commit without waiting for the capture window) changes nothing
// about whom its records are filed for.
TEST_F(ParamsDoc, EveryRecordOfAGroupIsFiledForThePatientTheSaveBeganWith)
{
    frame->Initialize(QStringLiteral("123^Title^3240105.1030"));
    frame->AddImage(imageFile(QStringLiteral("a.jpg")));
    frame->AddImage(imageFile(QStringLiteral("b.jpg")));
    ASSERT_TRUE(saveEnabled(*frame));
    imaging.addImageReplies = {QStringLiteral("7000^^"), recordReply(QStringLiteral("7001"), QStringLiteral("A.JPG")),
                               recordReply(QStringLiteral("7002"), QStringLiteral("B.JPG"))};
    // The refused link opens the box behind which the patient is changed. Without the refusal
    // there would be no open box in the middle of the save.
    imaging.linkReply = QStringLiteral("0^Note is signed");
    prompts.answer(zv::ui::IDOK, QStringLiteral("ERROR adding images to TIU")).during([&] {
        host.patient()->setDFN(99);
        host.patient()->fireCommitted();
    });
    prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
    frame->actCommitExecute();
    ASSERT_EQ(imaging.addedImages.size(), 3);
    // The group and both members must carry patient 42, although the host has moved on to 99 by
    // the time the save ends.
    for (const QStringList &lines : imaging.addedImages)
        EXPECT_TRUE(lines.contains(entry(QStringLiteral("magDFN"), QStringLiteral("5^42")))) << qPrintable(lines.join(u'|'));
}

// A note link whose reply is lost is read back from the note's images: linked, the save goes
// on without a word; not linked, or not to be told, the user hears which, and the image is
// saved either way with the link sent once.
TEST_F(ParamsDoc, ALinkWhoseReplyIsLostIsReadBackFromTheNotesImages)
{
    // Both working handlers are taken before the rows replace them: one is called from inside the
    // failing link, the other is put back for rows whose images can be read.
    const zv::testkit::VisitFixture::Handler link = visit.handler(QStringLiteral("MAG3 TIU IMAGE"));
    const zv::testkit::VisitFixture::Handler noteImages = visit.handler(QStringLiteral("QUNTMAG CHART TIU NOTE"));
    const struct
    {
        const char *name;
        bool linked;       // the server linked the image before the reply was lost
        bool readable;     // the note's images can be read
        QString told;      // the box's end; empty: none
    } rows[] = {
        {"linked", true, true, {}},
        {"not linked", false, true,
         QStringLiteral("The server did not answer, and the image is not linked to it. The image will be saved as a Patient "
                        "Image.")},
        {"the note's images cannot be read", true, false,
         QStringLiteral("The server did not answer, so it cannot be told whether the image was linked to it. The image will "
                        "be saved; if it was not linked, it is a Patient Image.")},
    };
    frame->Initialize(QStringLiteral("123^Title^3240105.1030"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        imaging.documentImages.clear();
        imaging.links.clear();
        imaging.addedImages.clear();
        prompts.clearShown();
        int linking = 0;
        // This handler refers to the row and the counter of the current pass, so each pass
        // registers its own before it saves.
        visit.on(QStringLiteral("MAG3 TIU IMAGE"), [&](const zv::testkit::FakeCall &call) {
            ++linking;
            if (row.linked) {
                // Runs the ordinary link first and then drops the reply, so the server has done
                // the work while the frame hears nothing.
                link(call);
                // The read-back looks for the image just filed, so the number listed under note
                // 123 has to be that record's, 5001.
                imaging.documentImages.insert(QStringLiteral("123"),
                                              {QStringLiteral("1^Images"), record(QStringLiteral("5001"), QStringLiteral("QUN5001.JPG"))});
            }
            return zv::testkit::FakeReply::lost();
        });
        // Set on every pass in both directions, so a failure installed by one row cannot reach
        // another.
        if (row.readable)
            visit.on(QStringLiteral("QUNTMAG CHART TIU NOTE"), noteImages);
        else
            visit.onFailure(QStringLiteral("QUNTMAG CHART TIU NOTE"), QStringLiteral("Connection lost"));
        frame->AddImage(imageFile(QStringLiteral("a.jpg")));
        ASSERT_TRUE(saveEnabled(*frame));
        if (!row.told.isEmpty())
            prompts.answer(zv::ui::IDOK, QStringLiteral("ERROR adding images to TIU"));
        prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
        frame->actCommitExecute();
        // Shows that the expected box and the final form really came up, since an answer nobody
        // asked for would be left over.
        EXPECT_TRUE(prompts.unused().isEmpty());
        if (!row.told.isEmpty())
            expectLastBoxEndsWith(row.told);
        // A single image is filed as one record, without a group.
        EXPECT_EQ(imaging.addedImages.size(), 1);
        EXPECT_EQ(linking, 1); // the link is never sent again
        EXPECT_EQ(frame->ItemCount(), 0); // saved
    }
}
