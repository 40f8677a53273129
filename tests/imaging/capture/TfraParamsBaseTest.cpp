/*
 * Runs the capture page's base frame through whole saves: files are added, records filed on the
 * server, linked to their specialty and their pictures uploaded to a share, and a failed step is
 * taken back or resumed by the next save. NoteFrame supplies the specialty's two hooks, and the
 * fixture puts one in a shown window with a progress log. A test readies images, sets a fault,
 * queues the replies and box answers, triggers the commit, then compares the server's records, the
 * share's files and the images left in the frame. Answers are queued before the action that opens
 * their box. Table rows share one server and one share, so they reset or offset what they count.
 */
#include "imaging/capture/TfraParamsBase.h"

#include "imaging/capture/CaptureDebts.h"
#include "imaging/server/zvrImaging.h"
#include "imaging/webdav/ShareTransfer.h"
#include "imaging/webdav/TWebDavClient.h"
#include "testkit/webdav/SilentShare.h"
#include "tests/imaging/CaptureHost.h"
#include "tests/imaging/TransferWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>

#include <csignal>

using namespace zvImaging70;
using namespace capture;

namespace {

// The base frame with a plain specialty: progress note images filed with their description.
class NoteFrame : public TfraParamsBase
{
public:
    using TfraParamsBase::TfraParamsBase;

    // Files one image as a progress note and splits the reply into the three values the save goes
    // on with. Group is the number of the group record the image belongs to. A false return must
    // come with ErrorText set, since that text is what the tests expect to see in the box.
    bool ImportImage(const QString &Group, TImageItem &Item, QString &ImageIEN, QString &Path, QString &FileName,
                     QString &ErrorText) override
    {
        QString reply;
        // On success reply holds the new record's pieces; on failure the same string holds the
        // reason. A server reply of "0^No share" arrives here as "No share", so nothing has to be
        // cut from it. SavePatient() is handed in rather than the host's present patient, which
        // may change while a call is out.
        if (!ImportNoteImage(Group, Item.Graphic->GetDefaultExtension(), Item.DateText, Item.Description,
                             Item.LongDescription, reply, SavePatient())) {
            // The reason goes after a blank line, so the box reads "An error occurred while filing
            // group image #1", then "No share". The tables below match this wording, the line
            // breaks included.
            ErrorText = QStringLiteral("An error occurred while filing ") + Item.Description + QStringLiteral("\r\n\r\n") + reply;
            return false;
        }
        // The pieces are number^folder^file name: a reply of 5001, the folder's address and
        // QUN5001.JPG gives ImageIEN "5001", the folder in Path and the name in FileName. A piece
        // that is absent gives an empty string, not an error.
        ImageIEN = reply.section(QLatin1Char('^'), 0, 0);
        Path = reply.section(QLatin1Char('^'), 1, 1);
        FileName = reply.section(QLatin1Char('^'), 2, 2);
        return true;
    }
    // Stands in for linking a record to its note. It makes no server call: it notes the number and
    // then fails in the way a test has chosen, so the save's handling of a failed link can be seen
    // apart from the filing and the upload.
    void FileSpecialtyPointers(const QString &ImageIEN, TImageItem &) override
    {
        // Noted before either throw, so the list also shows a link that was tried and failed.
        pointers << ImageIEN;
        // Tested before loseLink, so with both flags set the plain failure wins. The plain error
        // tells the save that the link was not made; the one below carries CallOutcome::Unknown,
        // which says the server may have made it, and the user is told something different for
        // each.
        if (failLink)
            throw zv::Error(QStringLiteral("Connection lost"));
        if (loseLink)
            throw zv::Error(QStringLiteral("Connection lost"), 0, zv::CallOutcome::Unknown);
    }

    // Numbers in the order they were linked. A group adds one entry, its own number, and none for
    // its images. The list is not emptied between saves of the same frame, so a test that saves
    // twice clears it itself.
    QStringList pointers;
    bool failLink = false; // the link's call fails
    bool loseLink = false; // the link's reply is lost
};

using zvImaging70::testing::StallOf;

// The share's server stopped (it takes connections and answers none) until resumed, or until
// this goes.
struct StalledShare
{
    // Keeps the process number and nothing more: the server is started and ended elsewhere, and
    // constructing this does not stop it.
    explicit StalledShare(qint64 Pid)
        : pid(Pid)
    {
    }
    // Lets the server run again even when a failed ASSERT leaves the test early; a process left
    // stopped would hang whatever asks it next.
    ~StalledShare() { resume(); }
    // A copy going out of scope would resume the server while the first object still counts on it
    // being stopped, so copying is ruled out.
    StalledShare(const StalledShare &) = delete;
    StalledShare &operator=(const StalledShare &) = delete;
    // Returns whether the signal was delivered. SIGSTOP cannot be caught or ignored by the
    // process, so the server gets no chance to answer or close what is open. Its listening socket
    // stays with the kernel, which is why a client still connects and then waits.
    bool stall()
    {
        stopped = ::kill(pid_t(pid), SIGSTOP) == 0;
        return stopped;
    }
    void resume()
    {
        // Sends SIGCONT only for a stop made here, so a call without a stall, a second call, or
        // the destructor after an explicit resume does nothing.
        if (stopped)
            ::kill(pid_t(pid), SIGCONT);
        stopped = false;
    }
    qint64 pid;
    bool stopped = false;
};

// Gives each test a fresh window holding one NoteFrame, on top of the fake server, the share and
// the prompt queue of CaptureHost. The window is the frame's Qt parent and deletes it; progress is
// a plain member and so outlives both, which matters because the frame writes to it through a
// pointer.
class ParamsBase : public CaptureHost
{
protected:
    // CaptureHost must be set up first, since the next statement already changes its imaging
    // server.
    void SetUp() override
    {
        CaptureHost::SetUp();
        // The server keeps what it files, and a delete takes it out: what a read-back finds.
        imaging.keepsRecords = true;
        // The window is really shown and not merely built, as several tests click, type and check
        // focus or visibility, and Qt delivers those properly to visible widgets.
        window = std::make_unique<QWidget>();
        window->resize(420, 600);
        frame = new NoteFrame(window.get());
        frame->SpecialtyName = QStringLiteral("TIU");
        // Every step the save reports lands in progress.steps, and progress.OnUpdate lets a test
        // act at the very moment a step is announced.
        frame->SetProgress(&progress);
        window->show();
    }
    void TearDown() override
    {
        // The window takes the frame with it, so both are gone before CaptureHost takes down what
        // the frame works against.
        window.reset();
        CaptureHost::TearDown();
    }
    // A new frame in place of the one there: it knows no record of the saves before.
    void renew()
    {
        // Deleting a child takes it out of its parent's list, so the window will not delete it a
        // second time. What the frame remembered goes with it, but the capture debts do not: they
        // are kept per patient outside the frame, which is why callers pair this with
        // ResetCaptureDebts.
        delete frame;
        frame = new NoteFrame(window.get());
        frame->SpecialtyName = QStringLiteral("TIU");
        frame->SetProgress(&progress);
        // A child added to a window that is already visible stays hidden until shown. SetUp needs
        // no such call, because there the window is shown after the frame is made.
        frame->show();
    }
    // Adds the files and waits until the set can be saved.
    void addReady(const QStringList &paths)
    {
        // The files are added in the order given, which fixes their numbers: the first becomes
        // "group image #1" in an empty frame.
        for (const QString &path : paths)
            frame->AddImage(path);
        // Thumbnails and abstracts are made after AddImage returns, so the commit cannot be
        // triggered straight away. A failed ASSERT here leaves this helper only, not the test that
        // called it.
        ASSERT_TRUE(saveEnabled(*frame));
    }
    // Turns the picture and waits until its new data and abstract are made.
    static void rotate(const IGraphicPtr &graphic)
    {
        // Turning starts work that ends later, so the result is waited for. Both conditions are
        // needed: an abstract may be there while the graphic is still busy, and a graphic that is
        // not busy may have no abstract yet.
        graphic->RotateRight();
        ASSERT_TRUE(zv::testkit::waitFor([&] { return !graphic->GetAbstractData().isEmpty() && !graphic->GetBusy(); }));
        ASSERT_TRUE(graphic->GetImageAltered());
    }
    // The captions as the list shows them, top to bottom. Comparing the whole list checks their
    // number, text and order at once.
    static QStringList captions(const TfraParamsBase &f)
    {
        QStringList out;
        for (int i = 0; i < f.lvThumbs->count(); ++i)
            out << f.lvThumbs->item(i)->text();
        return out;
    }
    std::unique_ptr<QWidget> window;
    // Owned by the window, not by the fixture. A test that deletes it must put a new one here or
    // set it to null.
    NoteFrame *frame = nullptr;
    ProgressLog progress;
};

} // namespace

TEST_F(ParamsBase, AFileBecomesAnItemAndTheSaveWaitsForItsData)
{
    EXPECT_FALSE(frame->Modified());
    EXPECT_FALSE(frame->edtDescription->isEnabled());
    TImageItem *changed = nullptr;
    int changes = 0;
    // Set before the file is added, so the report made by AddImage itself is caught. It keeps the
    // last item reported and counts the reports.
    frame->OnItemChanged = [&](QObject *, TImageItem *item) {
        changed = item;
        ++changes;
    };
    frame->AddImage(imageFile(QStringLiteral("scan.jpg")));
    ASSERT_EQ(frame->ItemCount(), 1);
    EXPECT_TRUE(frame->Modified());
    EXPECT_EQ(frame->GetCurrentItem(), frame->Item(0));
    EXPECT_EQ(changed, frame->Item(0));
    // One report is required and more are accepted: the item may be announced again, so an exact
    // count would tie the test to how often that happens.
    EXPECT_GE(changes, 1);
    // The default text carries the position counted from 1, so item 0 is #1. The box below shows
    // the same text because a newly added image becomes the selected one.
    EXPECT_EQ(frame->Item(0)->Description, QStringLiteral("group image #1"));
    EXPECT_EQ(frame->Item(0)->FileName, dir.filePath(QStringLiteral("scan.jpg")));
    EXPECT_EQ(frame->edtDescription->text(), QStringLiteral("group image #1"));
    EXPECT_TRUE(frame->edtDescription->isEnabled());
    ASSERT_TRUE(saveEnabled(*frame)); // once the thumbnail and the abstract exist
    EXPECT_TRUE(frame->Item(0)->GetDataReady());
    EXPECT_FALSE(frame->lvThumbs->item(0)->icon().isNull());

    // A second file goes to the end and takes over the selection, which the later tests rely on
    // when they remove or rename "#2".
    frame->AddImage(imageFile(QStringLiteral("second.png")));
    EXPECT_EQ(captions(*frame), QStringList({"group image #1", "group image #2"}));
    EXPECT_EQ(frame->GetCurrentItem(), frame->Item(1));
}

TEST_F(ParamsBase, TheSameFileTwiceOrThroughALinkGivesOneItem)
{
    const QString path = imageFile(QStringLiteral("scan.jpg"));
    // The link sits beside the file under another name, so comparing names or paths as text would
    // take it for a second picture.
    ASSERT_TRUE(QFile::link(path, dir.filePath(QStringLiteral("link.jpg"))));
    frame->AddImage(path);
    // Three spellings of one file: the same path, the link, and the path with "/./" in it. All
    // must resolve to the file already held. The answer is queued inside the loop because each
    // attempt opens its own box.
    for (const QString &again : {path, dir.filePath(QStringLiteral("link.jpg")), dir.path() + QStringLiteral("/./scan.jpg")}) {
        SCOPED_TRACE(again.toStdString());
        prompts.answer(zv::ui::IDOK, QStringLiteral("This file has already been selected for import."));
        frame->AddImage(again);
        EXPECT_EQ(frame->ItemCount(), 1);
    }
}

// A rename the folder pane reports moves the page's file only when it names that file or a
// folder above it (not a name that merely begins the same), and a path spelled through a link
// to its folder names the same file.
TEST_F(ParamsBase, ARenameRepointsOnlyTheFileOrFolderItNames)
{
    // Paths are relative to the row's own folder. With a/scan.jpg held, renaming "a" to "b" gives
    // b/scan.jpg; with ab/scan.jpg held, the same rename changes nothing, although "ab" begins
    // with "a". A plain prefix comparison would fail the second of these.
    const struct
    {
        const char *name;
        const char *held;      // the page's file
        const char *from;      // the rename, as the pane reports it
        const char *to;
        const char *now;       // the page's file afterwards
    } rows[] = {
        {"the file itself", "a/scan.jpg", "a/scan.jpg", "a/scan2.jpg", "a/scan2.jpg"},
        {"a file beside it whose name begins with its name", "a/scan.jpg.bak", "a/scan.jpg", "a/scan2.jpg", "a/scan.jpg.bak"},
        {"a file beside it whose name its name begins", "a/scan.jpg", "a/scan.jpg.bak", "a/old.bak", "a/scan.jpg"},
        {"its folder", "a/scan.jpg", "a", "b", "b/scan.jpg"},
        {"a folder beside its own whose name begins with its folder's", "ab/scan.jpg", "a", "b", "ab/scan.jpg"},
        {"the file, through a link to its folder", "a/scan.jpg", "link/scan.jpg", "link/scan2.jpg", "link/scan2.jpg"},
    };
    const QByteArray scan = samples::jpeg(320, 240);
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Renames change the disk, so each row builds its tree anew in rename1, rename2 and so on,
        // and no row meets what an earlier one moved.
        const QString folder = dir.filePath(QStringLiteral("rename%1").arg(++n));
        const auto at = [&](const char *path) { return folder + QLatin1Char('/') + QString::fromLatin1(path); };
        for (const char *sub : {"a", "ab"})
            ASSERT_TRUE(QDir().mkpath(at(sub)));
        ASSERT_TRUE(QFile::link(at("a"), at("link")));
        // All three files are written for every row, whichever one the page holds, so the
        // neighbour with the similar name really exists when the rename comes.
        for (const char *file : {"a/scan.jpg", "a/scan.jpg.bak", "ab/scan.jpg"})
            zv::testkit::writeFile(at(file), scan);
        // The frame still holds the row before's picture; a new one starts with no items, which
        // the count of 1 depends on.
        renew();
        frame->AddImage(at(row.held));
        ASSERT_EQ(frame->ItemCount(), 1);

        // The disk is changed first and the frame told second, in the order the folder pane would
        // report it. The comparison of RealPath needs this too: canonicalFilePath gives an empty
        // string for a file that does not exist.
        ASSERT_TRUE(QDir().rename(at(row.from), at(row.to)));
        frame->SourceRenamed(at(row.from), at(row.to));
        EXPECT_EQ(frame->Item(0)->FileName, at(row.now));
        // In the link row FileName follows the pane's spelling, link/scan2.jpg, while RealPath is
        // the file behind it in "a". Both must move together, or the same file could afterwards be
        // added twice.
        EXPECT_EQ(frame->Item(0)->Source.RealPath, QFileInfo(at(row.now)).canonicalFilePath());
    }
}

TEST_F(ParamsBase, AnUnsupportedFileIsRefusedAndChangesNothing)
{
    // Two refusals: a text file that exists, and below it a path at which nothing was written. For
    // the second the test asks for the beginning of the message and leaves the reason open.
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    zv::testkit::writeFile(path, "not a picture");
    prompts.answer(zv::ui::IDOK, QStringLiteral("Unable to add image: Unsupported image type"));
    frame->AddImage(path);
    EXPECT_EQ(frame->ItemCount(), 0);
    EXPECT_FALSE(frame->Modified());
    prompts.answer(zv::ui::IDOK, QStringLiteral("Unable to add image"));
    frame->AddImage(dir.filePath(QStringLiteral("missing.jpg")));
    EXPECT_EQ(frame->ItemCount(), 0);
    EXPECT_FALSE(frame->actCommit->isEnabled());
}

TEST_F(ParamsBase, CaptionsAndDescriptionsStayPlainAndShort)
{
    addReady({imageFile(QStringLiteral("a.jpg")), imageFile(QStringLiteral("b.jpg"))});
    // All rows rename the second item, so blanks fall back to #2 and not #1. The rows run on the
    // same item one after another, each replacing the text the last one left.
    const struct
    {
        const char *name;
        QString typed;
        QString kept;
    } rows[] = {
        {"blanks give the position's default", QStringLiteral("   "), QStringLiteral("group image #2")},
        {"61 characters are cut to 60", QString(61, QLatin1Char('x')), QString(60, QLatin1Char('x'))},
        {"a caret between words leaves a blank", QStringLiteral("Left^knee"), QStringLiteral("Left knee")},
        {"trimmed", QStringLiteral("  Wound  "), QStringLiteral("Wound")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Setting the text of the list item takes the same path as finishing an edit in place. The
        // frame must write its corrected text back into the caption as well as into the
        // description, since both are compared.
        frame->lvThumbs->item(1)->setText(row.typed); // the in-place editor's commit
        EXPECT_EQ(frame->Item(1)->Description, row.kept);
        EXPECT_EQ(frame->lvThumbs->item(1)->text(), row.kept);
    }

    // The description box: a pasted caret never arrives; the caption follows the box.
    QApplication::clipboard()->setText(QStringLiteral("Chest^film"));
    // The caret separates the pieces of what is sent to the server, so one inside a description
    // would split it. The box must turn it into a blank at the paste, and the item and the caption
    // are checked to have followed at once.
    frame->edtDescription->setFocus();
    frame->edtDescription->selectAll();
    frame->edtDescription->paste();
    EXPECT_EQ(frame->edtDescription->text(), QStringLiteral("Chest film"));
    EXPECT_EQ(frame->Item(1)->Description, QStringLiteral("Chest film"));
    EXPECT_EQ(frame->lvThumbs->item(1)->text(), QStringLiteral("Chest film"));
    // The box holds the 10 characters of "Chest film" and 70 more are typed; of these 80 the
    // description keeps no more than MaxDescription.
    QTest::keyClicks(frame->edtDescription, QString(70, QLatin1Char('y')));
    EXPECT_EQ(frame->Item(1)->Description.size(), TfraParamsBase::MaxDescription);
    // Clearing is a change like any other: the item gets its default back straight away, while
    // item 0 must not be touched by what happens in the box.
    frame->edtDescription->clear(); // an emptied box gives the position's default
    EXPECT_EQ(frame->Item(1)->Description, QStringLiteral("group image #2"));
    EXPECT_EQ(frame->Item(0)->Description, QStringLiteral("group image #1"));
}

TEST_F(ParamsBase, RemovingAnImageAsksAndKeepsTheSetModified)
{
    addReady({imageFile(QStringLiteral("a.jpg")), imageFile(QStringLiteral("b.jpg"))});
    frame->lvThumbs->setFocus();
    // No selection is made first: the second image was added last and is therefore the current
    // one, so the question names #2. The first round uses the Delete key with the answer No, the
    // second the action with Yes.
    prompts.answer(zv::ui::IDNO, QStringLiteral("Remove \"group image #2\"?"), QStringLiteral("Confirm"));
    QTest::keyClick(frame->lvThumbs, Qt::Key_Delete);
    EXPECT_EQ(frame->ItemCount(), 2);
    prompts.answer(zv::ui::IDYES, QStringLiteral("Remove \"group image #2\"?"));
    frame->actRemove->trigger();
    EXPECT_EQ(frame->ItemCount(), 1);
    // One image is still in the list, but none is selected after the removal, and that is why the
    // remove action is off.
    EXPECT_EQ(frame->GetCurrentItem(), nullptr);
    EXPECT_FALSE(frame->actRemove->isEnabled());
    // Taking an image out is itself a change, so the set stays modified even though an image was
    // removed and not added.
    EXPECT_TRUE(frame->Modified());
}

TEST_F(ParamsBase, ASingleImageIsFiledUploadedAndAnnounced)
{
    const QString path = imageFile(QStringLiteral("scan.jpg"));
    addReady({path});
    // Set on the item directly, as this frame has no date box; the text must reach the filing
    // unchanged.
    frame->Item(0)->DateText = QStringLiteral("Jan 05,2024");
    frame->chkDeleteFiles->setChecked(true);
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you certain you want to delete the files after attaching?"));
    // The handler runs while the Capture Complete form is open, so finding the abstract there
    // proves the upload was over before the user was told. btnMore is the button that empties the
    // frame and keeps the window.
    prompts.onForm(QStringLiteral("frmCaptureComplete"), [&](QDialog &dialog) {
        EXPECT_TRUE(share.exists(QStringLiteral("/share/2024/QUN5001.ABS")));
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnMore")), Qt::LeftButton);
    });
    QTest::mouseClick(frame->btnCommit, Qt::LeftButton);

    ASSERT_EQ(imaging.addedImages.size(), 1);
    // The whole request is compared, not just parts of it: the common fields with class, date and
    // description, followed by those of an image that belongs to no group.
    EXPECT_EQ(imaging.addedImages.at(0), common(QStringLiteral("NOTE"), QStringLiteral("Jan 05,2024"), QStringLiteral("group image #1"))
                                             + single(QStringLiteral("JPEG")));
    EXPECT_EQ(frame->pointers, QStringList({"5001"}));
    // The picture goes before its abstract. A failed abstract therefore leaves a picture to take
    // back, a case the table of failed steps covers.
    EXPECT_EQ(puts(), QStringList({"/share/2024/QUN5001.JPG", "/share/2024/QUN5001.ABS"}));
    // Only uploads answered with 201 are looked at, because with digest sign-on a request may
    // first be refused and then repeated with credentials. Each one that created a file must have
    // carried them.
    for (const QString &line : share.accessLog()) {
        if (line.contains(QLatin1String("\"PUT ")) && line.contains(QLatin1String(" 201 ")))
            EXPECT_TRUE(line.contains(QLatin1String("Digest"))) << line.toStdString();
    }
    EXPECT_EQ(share.file(QStringLiteral("/share/2024/QUN5001.JPG")), samples::jpeg(320, 240));
    EXPECT_EQ(imaging.postProcessed, QStringList({"5001"}));
    EXPECT_EQ(firedNames(), QStringList({"QUNTMAG.CHANGED.TIU"}));
    // The numbers add up from fixed shares of the work: 20 for the record, 5 for the pointers, 50
    // for the upload and 10 for deleting the source file. So the steps start at 0, 20, 25 and 75,
    // and the end is 85.
    EXPECT_EQ(progress.steps, QStringList({"start", "Creating Image Record 0/85", "Filing Specialty Pointers... 20/85",
                                           "Uploading Image... 25/85", "Deleting file... 75/85", "Done! 85/85", "end"}));
    // The source file goes after the upload, as the order of the steps above shows; by then the
    // share holds the same bytes.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(frame->ItemCount(), 0); // "Import More Images": an empty frame, the window open
    EXPECT_FALSE(frame->Modified());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(imaging.deletedImages.isEmpty());
}

TEST_F(ParamsBase, DoneClosesTheWindow)
{
    addReady({imageFile(QStringLiteral("scan.jpg"))});
    // The other way out of the form: btnDone empties the frame as btnMore does, but also closes
    // the window.
    prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) {
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnDone")), Qt::LeftButton);
    });
    frame->actCommit->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(frame->ItemCount(), 0);
}

TEST_F(ParamsBase, AFailedStepOfASingleImageKeepsTheItems)
{
    // The rows run on one frame and one picture: since each failure keeps the item, the next row
    // can save it again without adding it.
    struct Row
    {
        const char *name;
        QString reply;   // of the new record
        QString error;   // the box shown
        QStringList deleted; // records deleted afterwards
    } rows[] = {
        {"the record is refused", QStringLiteral("0^No share"), QStringLiteral("An error occurred while filing group image #1\r\n\r\nNo share"), {}},
        {"the upload is refused", recordReply(QStringLiteral("5002"), QStringLiteral("X.JPG"), QStringLiteral("/readonly/")),
         QStringLiteral("Unable to upload \"group image #1\" image to server"), {"5002"}},
        // A folder where the abstract goes: the picture is uploaded, its abstract refused.
        {"the abstract is refused", recordReply(QStringLiteral("5003"), QStringLiteral("Y.JPG"), QStringLiteral("/share/abs/")),
         QStringLiteral("Unable to upload \"group image #1\" abstract to server"), {"5003"}},
    };
    // A file stored beneath Y.ABS makes that name a folder, so the upload of an abstract called
    // Y.ABS cannot succeed, while Y.JPG in the same place can.
    share.putFile(QStringLiteral("/share/abs/Y.ABS/keep"), "a folder's file");
    addReady({imageFile(QStringLiteral("scan.jpg"))});
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        imaging.addImageReply = row.reply;
        // Cleared for each row because the deletions are compared as a whole. A refused filing
        // leaves nothing to delete; a refused picture or abstract costs the record that was made
        // for it.
        imaging.deletedImages.clear();
        progress.steps.clear();
        prompts.answer(zv::ui::IDOK, row.error);
        frame->actCommit->trigger();
        EXPECT_EQ(frame->ItemCount(), 1);
        EXPECT_TRUE(frame->Modified());
        EXPECT_EQ(imaging.deletedImages, row.deleted);
        // The progress display has to be ended on the failing paths too, or it would stay up after
        // the box is closed.
        EXPECT_EQ(progress.steps.last(), QStringLiteral("end"));
        EXPECT_TRUE(imaging.postProcessed.isEmpty());
        EXPECT_TRUE(host.session()->firedEvents().isEmpty());
    }
    // The picture of the record taken back goes with it: no file stays that no record names.
    EXPECT_FALSE(share.exists(QStringLiteral("/share/abs/Y.JPG")));
}

// A save of one image, each of its steps failing in turn: what is stored stays (the record of
// a refused upload goes again, or is named when it cannot), the box says what stands, and the
// next Save files only what did not go through.
TEST_F(ParamsBase, EachFailedStepOfASingleImageIsToldAndTheRetrySendsTheRest)
{
    // Keeps the present handlers of the three calls the rows break, so that mend can put them back
    // between the first save and the retry.
    const KeptAnswers answers =
        keepAnswers({QStringLiteral("MAGGADDIMAGE"), QStringLiteral("QUNTMAG SHARE"), QStringLiteral("MAG4 POST PROCESSING")});
    // Undoes whatever fault a row has set, without needing to know which. It runs at the start of
    // a row and again before the retry.
    const auto mend = [&] {
        answers.restore();
        imaging.deleteReply = QStringLiteral("1");
        frame->failLink = false;
    };
    const QString refused = recordReply(QStringLiteral("5002"), QStringLiteral("X.JPG"), QStringLiteral("/readonly/"));
    // The fault is a function, so it can run after the images are ready and hit the save alone. An
    // empty told means that no box appears, and stored says whether a second save is needed at
    // all.
    const struct
    {
        const char *name;
        std::function<void()> fault;
        QString told;        // the box, as it begins
        QString tail;        // and as it ends
        bool stored;         // the first Save stored the image
        QStringList deleted; // by the first Save
        QStringList deletedByRetry;
    } rows[] = {
        {"the filing call fails", [&] { visit.onFailure(QStringLiteral("MAGGADDIMAGE"), QStringLiteral("Connection lost")); },
         QStringLiteral("An error occurred while filing group image #1\r\n\r\nConnection lost"), {}, false, {}, {}},
        {"the share's credentials cannot be read",
         [&] {
             // The queued reply serves the first filing alone. Once the queue is empty the server
             // falls back to addImageReply, so the retry gets 5001.
             imaging.addImageReplies = {recordReply(QStringLiteral("5002"), QStringLiteral("X.JPG"))};
             // Credentials read by an earlier row would otherwise be used from the cache, and the
             // failing call would never be made.
             ResetImagingCaches();
             visit.onFailure(QStringLiteral("QUNTMAG SHARE"), QStringLiteral("Connection lost"));
         },
         QStringLiteral("Unable to upload \"group image #1\" image to server: Connection lost"), {}, false, {"5002"}, {}},
        {"the record of a refused upload cannot be deleted",
         [&] {
             // Both halves are needed: the upload must fail for a delete to be tried, and the
             // delete must then be refused.
             imaging.addImageReplies = {refused};
             imaging.deleteReply = QStringLiteral("0^Record in use");
         },
         QStringLiteral("Unable to upload \"group image #1\" image to server"),
         QStringLiteral("\r\n\r\nImage record 5002, made by this save, could not be deleted (Record in use) and stays on the "
                        "server until these images are saved."),
         false, {"5002"}, {"5002"}},
        {"the link's call fails", [&] { frame->failLink = true; },
         QStringLiteral("ERROR adding images to TIU\r\n\r\nConnection lost\r\n\r\nThe image will be saved as a Patient Image."),
         {}, true, {}, {}},
        {"post-processing fails",
         [&] { visit.onFailure(QStringLiteral("MAG4 POST PROCESSING"), QStringLiteral("Connection lost")); }, {}, {}, true,
         {}, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        mend();
        imaging.addImageReplies.clear();
        imaging.addImageReply = recordReply(QStringLiteral("5001"), QStringLiteral("QUN5001.JPG"));
        imaging.addedImages.clear();
        imaging.deletedImages.clear();
        prompts.clearShown();
        // The session's list of events grows through the whole test, so each row counts from here.
        const qsizetype fired = host.session()->firedEvents().size();
        addReady({imageFile(QStringLiteral("scan.jpg"))});
        row.fault();
        if (!row.told.isEmpty())
            prompts.answer(zv::ui::IDOK, row.told);
        if (row.stored)
            prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
        frame->actCommit->trigger();
        // The list holds the deletes asked for, refused ones included, which is why the row with
        // the undeletable record has 5002 here and once more after the retry.
        EXPECT_EQ(imaging.deletedImages, row.deleted);
        if (!row.tail.isEmpty())
            expectLastBoxEndsWith(row.tail);
        // A failed link or post-processing step does not undo the save: the picture is on the
        // share, the change is announced and the frame is empty. Such a row ends here, as a retry
        // would have nothing to send.
        if (row.stored) {
            EXPECT_EQ(imaging.addedImages.size(), 1);
            EXPECT_EQ(share.file(QStringLiteral("/share/2024/QUN5001.JPG")), samples::jpeg(320, 240));
            EXPECT_EQ(firedNames().mid(fired), QStringList({"QUNTMAG.CHANGED.TIU"}));
            EXPECT_EQ(frame->ItemCount(), 0); // nothing is left to send again
            continue;
        }
        ASSERT_EQ(frame->ItemCount(), 1);
        EXPECT_TRUE(frame->Modified());
        // No event may go out for a save that stored nothing; others listening would reload for no
        // reason.
        EXPECT_EQ(host.session()->firedEvents().size(), fired);

        mend();
        // Depending on the row the first save has filed no record or one, so the retry is measured
        // against this count: it must add exactly one.
        const qsizetype filed = imaging.addedImages.size();
        prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
        frame->actCommit->trigger();
        EXPECT_EQ(imaging.addedImages.size(), filed + 1);
        EXPECT_EQ(imaging.deletedImages, row.deleted + row.deletedByRetry);
        EXPECT_EQ(share.file(QStringLiteral("/share/2024/QUN5001.JPG")), samples::jpeg(320, 240));
        EXPECT_EQ(firedNames().mid(fired), QStringList({"QUNTMAG.CHANGED.TIU"}));
        EXPECT_EQ(frame->ItemCount(), 0);
        // Empty means that the frame no longer owes the server a delete, which also proves that
        // the refused delete was made good.
        EXPECT_TRUE(frame->LeftRecords().isEmpty());
    }
}

// A save of one image whose step's reply is lost, the server having run it or not: the
// patient's list says what stands, the save goes on with a record it finds (never a second
// one), the user is told, and the next Save sends only what is missing. The refused and
// never-sent cases of each step are in the table above.
TEST_F(ParamsBase, EachLostReplyOfASingleImageIsReadBackAndTheNextSaveFilesOnce)
{
    // loseReply and failCall replace handlers for good, not for one call, so all calls that a row
    // may touch are kept here and restored twice per row.
    const KeptAnswers answers = keepAnswers({QStringLiteral("MAGGADDIMAGE"), QStringLiteral("MAGG IMAGE DELETE"),
                                             QStringLiteral("QUNTMAG PAT IMAGES"), QStringLiteral("MAG4 POST PROCESSING")});
    const QString good = recordReply(QStringLiteral("5001"), QStringLiteral("QUN5001.JPG"));
    const QString refusedUpload = recordReply(QStringLiteral("5001"), QStringLiteral("X.JPG"), QStringLiteral("/readonly/"));
    const QString next = recordReply(QStringLiteral("5002"), QStringLiteral("QUN5002.JPG"));
    // The second argument of loseReply says whether the server ran the call before its reply was
    // lost. The replies are queued for both saves: a filing that never ran takes none, so 5001 is
    // still there for the retry, while one that ran has used it up and 5002 comes next.
    const struct
    {
        const char *name;
        QStringList replies; // of the filings, in order
        std::function<void()> fault;
        QString told;         // the box of the first Save (a part of it); empty: it saved
        QStringList held;     // the patient's records after the first Save
        QStringList heldLast; // and after the next Save
        QStringList deleted;  // records deleted by both
    } rows[] = {
        {"the filing's reply is lost, the record made", {good, next},
         [&] { loseReply(QStringLiteral("MAGGADDIMAGE"), true); }, {}, {"5001"}, {"5001"}, {}},
        {"the filing's reply is lost, nothing made", {good, next},
         [&] { loseReply(QStringLiteral("MAGGADDIMAGE"), false); },
         QStringLiteral("An error occurred while filing group image #1\r\n\r\nThe server did not answer, and \"group image "
                        "#1\" is not on file: nothing was stored. You can save it again."),
         {}, {"5001"}, {}},
        {"the filing's reply is lost and the list cannot be read", {good, next},
         [&] {
             // Two faults together: the record exists, and the list that would show it cannot be
             // read. The save must then admit that it does not know, and keep the filing in mind
             // for the next one.
             loseReply(QStringLiteral("MAGGADDIMAGE"), true);
             failCall(QStringLiteral("QUNTMAG PAT IMAGES"), false);
         },
         QStringLiteral("The server did not answer, and it cannot be told whether \"group image #1\" was filed. The next save "
                        "looks for it first, and files no second record. Not sent until that is known: the upload of its "
                        "picture."),
         {"5001"}, {"5001"}, {}},
        {"the delete of a refused upload's record is lost, the record deleted", {refusedUpload, next},
         [&] { loseReply(QStringLiteral("MAGG IMAGE DELETE"), true); },
         QStringLiteral("Unable to upload \"group image #1\" image to server"), {}, {"5002"}, {"5001"}},
        {"the delete of a refused upload's record is lost, nothing deleted", {refusedUpload, next},
         [&] { loseReply(QStringLiteral("MAGG IMAGE DELETE"), false); },
         QStringLiteral("Image record 5001, made by this save, could not be deleted (the server did not answer) and stays on "
                        "the server until these images are saved."),
         {"5001"}, {"5002"}, {"5001"}},
        {"the filing's reply is lost, nothing made, and a whole record of that description is on file", {good, next},
         [&] {
             // Filed a moment ago by another save, its picture on the share.
             imaging.patientImages << record(QStringLiteral("4999"), QStringLiteral("2024/whole.jpg"),
                                             {{5, QStringLiteral("group image #1")}, {24, QStringLiteral("3240105.103")}});
             // With a picture on the share the record is complete, so it cannot be the lost
             // filing, whose picture was not yet sent. Its time, 3240105.103, is 10:30 on 5
             // January 2024, so time alone would not rule it out.
             share.putFile(QStringLiteral("/share/2024/whole.jpg"), "its picture");
             loseReply(QStringLiteral("MAGGADDIMAGE"), false);
         },
         QStringLiteral("is not on file: nothing was stored. You can save it again."), {"4999"}, {"4999", "5001"}, {}},
        {"the filing's reply is lost, nothing made, and another workstation's record of that description is still "
         "without its picture, filed two minutes before",
         {good, next},
         [&] {
             // Not this save's: it was captured before the save began.
             imaging.patientImages << record(QStringLiteral("4998"), QStringLiteral("2024/other.jpg"),
                                             {{5, QStringLiteral("group image #1")}, {24, QStringLiteral("3240105.1028")}});
             // Here the time decides. A trailing zero is dropped in these times, so .1028 is 10:28
             // and .103 is 10:30: the record is two minutes older than the save and must be left
             // alone, though its description matches and its picture is missing.
             loseReply(QStringLiteral("MAGGADDIMAGE"), false);
         },
         QStringLiteral("is not on file: nothing was stored. You can save it again."), {"4998"}, {"4998", "5001"}, {}},
        {"the filing's reply is lost, the record made, and the server's time at the save's start unknown", {good, next},
         [&] {
             // An old record of that description left without its picture by some save long ago.
             imaging.patientImages << record(QStringLiteral("4000"), QStringLiteral("2023/old.jpg"),
                                             {{5, QStringLiteral("group image #1")}, {24, QStringLiteral("3230101.09")}});
             // Without the time at which the save began, the old record 4000 and the new 5001 look
             // alike: same description, no picture. Taking either could put the picture on the
             // wrong one, so the save touches neither and sends the user to look.
             host.session()->failNext(QStringLiteral("ServerNow"), QStringLiteral("The clock cannot be read"));
             loseReply(QStringLiteral("MAGGADDIMAGE"), true);
         },
         QStringLiteral("The server did not answer, and it cannot be told whether \"group image #1\" was filed: the server's "
                        "time could not be read, so its record cannot be looked for. If \"Patient Images...\" shows \"group "
                        "image #1\" without its picture, delete it there before you save again."),
         {"4000", "5001"}, {"4000", "5001", "5002"}, {}},
        {"the link's reply is lost", {good, next}, [&] { frame->loseLink = true; },
         QStringLiteral("The server did not answer, so it cannot be told whether the image was linked to it. The image will "
                        "be saved; if it was not linked, it is a Patient Image."),
         {"5001"}, {"5001"}, {}},
        {"post-processing's reply is lost", {good, next},
         [&] { loseReply(QStringLiteral("MAG4 POST PROCESSING"), true); }, {}, {"5001"}, {"5001"}, {}},
    };
    int rowNumber = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        answers.restore();
        // A new frame and empty debts, as a row can leave behind a filing still to be looked for,
        // which the next row's save would then act on.
        renew();
        ResetCaptureDebts();
        imaging.patientImages.clear();
        // Each row's files in a folder of its own, as a server names each record's anew.
        const QString folder = QStringLiteral("/share/2024/%1/").arg(++rowNumber);
        imaging.addImageReplies.clear();
        // The loop variable is a copy, so the row's own list stays as it is. Replies for the
        // /readonly/ folder do not contain the replaced text and keep their address, so their
        // upload is still refused.
        for (QString reply : row.replies)
            imaging.addImageReplies << reply.replace(QStringLiteral("/share/2024/"), folder);
        imaging.addedImages.clear();
        imaging.deletedImages.clear();
        prompts.clearShown();
        addReady({imageFile(QStringLiteral("scan.jpg"))});
        row.fault();
        // A row saves at the first attempt when no box is expected, or when the box is the one
        // about the link. The comma and "so" matter: the boxes for an unclear filing begin with
        // "The server did not answer, and".
        const bool saves = row.told.isEmpty() || row.told.startsWith(QLatin1String("The server did not answer, so"));
        if (!row.told.isEmpty())
            prompts.answer(zv::ui::IDOK, row.told);
        if (saves)
            prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
        frame->actCommit->trigger();
        // The records really on file, as opposed to what the box claims. A lost reply whose call
        // ran leaves a number here, one that did not run leaves none.
        EXPECT_EQ(numbers(imaging.patientImages), row.held);
        if (saves) {
            EXPECT_EQ(imaging.addedImages.size(), 1); // one record, the one the list showed
            EXPECT_EQ(share.file(folder + QStringLiteral("QUN5001.JPG")), samples::jpeg(320, 240));
            EXPECT_TRUE(share.exists(folder + QStringLiteral("QUN5001.ABS")));
            EXPECT_EQ(frame->ItemCount(), 0); // nothing is left to send again
            EXPECT_EQ(imaging.deletedImages, row.deleted);
            continue;
        }
        ASSERT_EQ(frame->ItemCount(), 1);
        EXPECT_TRUE(frame->Modified());

        // The next Save: the record a lost reply may have left is looked for; found whole as this
        // image would file it, it takes the picture (no second filing), else it is deleted and
        // the image is filed once.
        answers.restore();
        // The count so far differs by row, so the second save is judged by what it adds.
        const qsizetype filed = imaging.addedImages.size();
        prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
        frame->actCommit->trigger();
        // When the list is to stay the same, the record found is the one that took the picture and
        // no filing may be added. With held {5001} and heldLast {5001} that is 0; with held empty
        // and heldLast {5001} it is 1.
        EXPECT_EQ(imaging.addedImages.size(), filed + (row.heldLast == row.held ? 0 : 1));
        EXPECT_EQ(numbers(imaging.patientImages), row.heldLast);
        EXPECT_EQ(imaging.deletedImages, row.deleted);
        // The last number in heldLast is the record this image ended up with; the ones before it
        // belong to others and get no picture from this save.
        EXPECT_EQ(share.file(folder + QStringLiteral("QUN%1.JPG").arg(row.heldLast.last())), samples::jpeg(320, 240));
        EXPECT_EQ(frame->ItemCount(), 0);
        EXPECT_TRUE(frame->LeftRecords().isEmpty());
    }
}

// A filing whose reply was lost, looked for while the server cannot list the patient's images:
// no save files anything until the list can be read, and then the record left takes the image's
// picture: one record, filed once.
TEST_F(ParamsBase, ALostFilingThatCannotBeLookedForStopsTheNextSavesUntilItCan)
{
    const KeptAnswers answers = keepAnswers({QStringLiteral("MAGGADDIMAGE"), QStringLiteral("QUNTMAG PAT IMAGES")});
    // The second reply is there to expose a mistake: if a save filed again, record 5002 would
    // appear in the list.
    imaging.addImageReplies = {recordReply(QStringLiteral("5001"), QStringLiteral("QUN5001.JPG")),
                               recordReply(QStringLiteral("5002"), QStringLiteral("QUN5002.JPG"))};
    addReady({imageFile(QStringLiteral("scan.jpg"))});
    loseReply(QStringLiteral("MAGGADDIMAGE"), true);
    // This failure stays in force until the handlers are restored, so it covers the reading back
    // in the first save and the look at the start of the second.
    visit.onFailure(QStringLiteral("QUNTMAG PAT IMAGES"), QStringLiteral("Connection lost"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("it cannot be told whether \"group image #1\" was filed"));
    frame->actCommit->trigger();
    // The second save stops before any filing, because a filing made now could be a duplicate of
    // one that nobody can see.
    prompts.answer(zv::ui::IDOK, QStringLiteral("The patient's images could not be checked: the server or the image share did "
                                                "not answer. An earlier save of \"group image #1\" may have left a record"));
    frame->actCommit->trigger();
    EXPECT_EQ(imaging.addedImages.size(), 1); // the second Save filed nothing
    EXPECT_EQ(numbers(imaging.patientImages), QStringList({"5001"}));

    // The list answering again: the record the lost reply left is the one the image takes.
    answers.restore();
    prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
    frame->actCommit->trigger();
    EXPECT_TRUE(imaging.deletedImages.isEmpty());
    // Still the single filing of the first save; the image was completed by uploading its picture
    // to the record found.
    EXPECT_EQ(imaging.addedImages.size(), 1);
    EXPECT_EQ(numbers(imaging.patientImages), QStringList({"5001"}));
    EXPECT_EQ(share.file(QStringLiteral("/share/2024/QUN5001.JPG")), samples::jpeg(320, 240));
    EXPECT_EQ(frame->ItemCount(), 0);
}

// A group save whose step fails, its reply lost or refused: the records it made are taken
// back with the files sent for them (or named when they cannot be), and the next Save files
// one group with its images.
TEST_F(ParamsBase, AGroupTakesBackWhatItMadeWithItsFilesAndTheNextSaveFilesOneGroup)
{
    const KeptAnswers answers = keepAnswers({QStringLiteral("MAGGADDIMAGE"), QStringLiteral("MAGG IMAGE DELETE"),
                                             QStringLiteral("QUNTMAG PAT IMAGES"), QStringLiteral("QUNTMAG GROUP IMAGES")});
    // A group's record has a number but neither folder nor file, so its pieces after the first are
    // empty.
    const QString group = QStringLiteral("7000^^");
    const QString first = recordReply(QStringLiteral("7001"), QStringLiteral("A.JPG"));
    const QString second = recordReply(QStringLiteral("7002"), QStringLiteral("B.JPG"));
    const QString refused = recordReply(QStringLiteral("7002"), QStringLiteral("B.JPG"), QStringLiteral("/readonly/"));
    const QStringList retry{QStringLiteral("7100^^"), recordReply(QStringLiteral("7101"), QStringLiteral("C.JPG")),
                            recordReply(QStringLiteral("7102"), QStringLiteral("D.JPG"))};
    const QString failed = QStringLiteral("Save Image Group Failed: \r\n\r\n");
    // A group of two is filed with three calls: the group, then each image. The third argument 3
    // of loseReply therefore hits the second image, and without it the fault hits the group. In
    // the same way delete number 2 is the group's, after that of the image that failed.
    const struct
    {
        const char *name;
        QStringList replies;
        std::function<void()> fault;
        QString told;     // the box (a part); empty: saved
        bool firstFileStays; // A.JPG is still on the share after the failed save
        QStringList deleted;
    } rows[] = {
        {"the group's reply is lost, the group made", {group, first, second},
         [&] { loseReply(QStringLiteral("MAGGADDIMAGE"), true); },
         failed + QStringLiteral("The server did not answer while the image group \"group image #1\" was filed. Its record "
                                 "(7000) was deleted again: nothing was stored. You can save it again."),
         false, {"7000"}},
        {"the group's reply is lost, nothing made", {group, first, second},
         [&] { loseReply(QStringLiteral("MAGGADDIMAGE"), false); },
         failed + QStringLiteral("The server did not answer, and the image group \"group image #1\" is not on file: nothing "
                                 "was stored. You can save it again."),
         false, {}},
        {"the group's reply is lost and the list cannot be read", {group, first, second},
         [&] {
             // With the reply lost and the list unreadable the group's number 7000 is unknown to
             // the first save. It is found and deleted by the next one, and the row still lists it
             // because the deletions are compared after both.
             loseReply(QStringLiteral("MAGGADDIMAGE"), true);
             failCall(QStringLiteral("QUNTMAG PAT IMAGES"), false);
         },
         failed + QStringLiteral("The server did not answer, and it cannot be told whether the image group \"group image #1\" "
                                 "was filed."),
         false, {"7000"}},
        {"the second image's reply is lost, its record made", {group, first, second},
         [&] { loseReply(QStringLiteral("MAGGADDIMAGE"), true, 3); }, {}, true, {}},
        {"the second image's reply is lost, nothing made", {group, first, second},
         [&] { loseReply(QStringLiteral("MAGGADDIMAGE"), false, 3); },
         QStringLiteral("Save Image Group Failed - An error occurred while filing group image #2\r\n\r\nThe server did not "
                        "answer, and \"group image #2\" is not on file: nothing was stored. You can save it again."),
         false, {"7000"}},
        {"the second image's reply is lost and the group's list cannot be read", {group, first, second},
         [&] {
             loseReply(QStringLiteral("MAGGADDIMAGE"), true, 3);
             failCall(QStringLiteral("QUNTMAG GROUP IMAGES"), false);
         },
         QStringLiteral("Save Image Group Failed - An error occurred while filing group image #2\r\n\r\nThe server did not "
                        "answer while \"group image #2\" was filed; the image group was deleted again with any record made in "
                        "it: nothing was stored. You can save it again."),
         false, {"7000"}},
        {"the second image's upload is refused", {group, first, refused}, [] {},
         QStringLiteral("Save Image Group Failed - Unable to upload \"group image #2\" image to server"), false,
         {"7002", "7000"}},
        {"the group's delete reply is lost, the group deleted", {group, first, refused},
         [&] { loseReply(QStringLiteral("MAGG IMAGE DELETE"), true, 2); },
         QStringLiteral("Save Image Group Failed - Unable to upload \"group image #2\" image to server"), false,
         {"7002", "7000"}},
        {"the group's delete is refused", {group, first, refused},
         [&] { failCall(QStringLiteral("MAGG IMAGE DELETE"), true, 2); },
         QStringLiteral("Image record 7000, made by this save, could not be deleted (The visit is locked) and stays on the "
                        "server until these images are saved."),
         true, {"7002", "7000"}},
        {"the group's delete never reaches the server", {group, first, refused},
         [&] { failCall(QStringLiteral("MAGG IMAGE DELETE"), false, 2); },
         QStringLiteral("Image record 7000, made by this save, could not be deleted (connection lost) and stays on the server "
                        "until these images are saved."),
         true, {"7002", "7000"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        answers.restore();
        renew();
        ResetCaptureDebts();
        imaging.patientImages.clear();
        imaging.groupImages.clear();
        // Set for each row, replacing whatever a row that stopped early left in the queue.
        imaging.addImageReplies = row.replies;
        imaging.addedImages.clear();
        imaging.deletedImages.clear();
        prompts.clearShown();
        addReady({imageFile(QStringLiteral("a.jpg")), imageFile(QStringLiteral("b.jpg"))});
        row.fault();
        if (!row.told.isEmpty())
            prompts.answer(zv::ui::IDOK, row.told);
        else
            prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
        frame->actCommit->trigger();
        // The one row that saves at once: the lost second image is found in the group and gets its
        // picture, so the save goes on to the end without asking anything.
        if (row.told.isEmpty()) {
            // One group, its two images, each on the share.
            EXPECT_EQ(numbers(imaging.patientImages), QStringList({"7000"}));
            // The images are listed under their group and not among the patient's own records,
            // which show the group alone.
            EXPECT_EQ(numbers(imaging.groupImages.value(QStringLiteral("7000"))), QStringList({"7001", "7002"}));
            EXPECT_EQ(imaging.addedImages.size(), 3);
            EXPECT_EQ(share.file(QStringLiteral("/share/2024/B.JPG")), samples::jpeg(320, 240));
            EXPECT_EQ(frame->ItemCount(), 0);
            continue;
        }
        // While the group record cannot be deleted it still leads to the first image, so that
        // image's files stay with it. Once the group is gone the files go too. The picture and the
        // abstract must share the same fate.
        EXPECT_EQ(share.exists(QStringLiteral("/share/2024/A.JPG")), row.firstFileStays);
        EXPECT_EQ(share.exists(QStringLiteral("/share/2024/A.ABS")), row.firstFileStays);
        EXPECT_EQ(frame->ItemCount(), 2);

        // The next Save files one group; what the failed save left goes after it, files too.
        answers.restore();
        // New numbers and file names for the retry, so that nothing found afterwards can be
        // mistaken for a leftover of the failed save.
        imaging.addImageReplies = retry;
        prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
        frame->actCommit->trigger();
        EXPECT_EQ(numbers(imaging.patientImages), QStringList({"7100"}));
        EXPECT_EQ(numbers(imaging.groupImages.value(QStringLiteral("7100"))), QStringList({"7101", "7102"}));
        // For the rows where the files stayed, this shows that the retry removed them along with
        // the group it could not delete before.
        EXPECT_FALSE(share.exists(QStringLiteral("/share/2024/A.JPG")));
        EXPECT_FALSE(share.exists(QStringLiteral("/share/2024/A.ABS")));
        EXPECT_EQ(share.file(QStringLiteral("/share/2024/D.JPG")), samples::jpeg(320, 240));
        // The comparison covers as many entries as the row names, counted from the first, and
        // leaves room for deletes that the retry repeats: a refused delete is listed at the first
        // attempt and again when it succeeds.
        EXPECT_EQ(imaging.deletedImages.mid(0, row.deleted.size()), row.deleted);
        EXPECT_TRUE(frame->LeftRecords().isEmpty());
        EXPECT_EQ(frame->ItemCount(), 0);
    }
}

// A single image whose share stops answering costs the save one wait: no second folder, no
// file after a folder that got no answer, no take-back of a file sent; the record made is
// deleted on the server, the box names the file that may stay, and the next Save, to a share
// that answers, files the image once.
TEST_F(ParamsBase, AShareThatStopsAnsweringCostsTheSaveOneWait)
{
    // Shortens the wait for a share that does not answer to one second; the box quotes this
    // figure, and without it each row would last as long as the normal limit.
    const StallOf stall(1);
    // What the share was asked tells how far the save went. With no answer to MKCOL there is no
    // PUT, so no file can have arrived and the box ends without naming one. With MKCOL answered,
    // the PUT may have got through unseen, and its file is named.
    const struct
    {
        const char *name;
        QStringList answered; // the methods the share still answers
        QStringList asked;    // every request it got
        QString told;         // the box's end
    } rows[] = {
        {"nothing answered", {}, {"MKCOL /share/2024"}, QStringLiteral(")")},
        {"the folder answered, the file not", {"MKCOL"}, {"MKCOL /share/2024", "PUT /share/2024/QUN5001.JPG"},
         QStringLiteral("/share/2024/QUN5001.JPG may stay on the image share, which did not answer.")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        zv::testkit::SilentShare silent(row.answered);
        ASSERT_TRUE(silent.isRunning());
        renew();
        ResetCaptureDebts();
        imaging.patientImages.clear();
        imaging.deletedImages.clear();
        imaging.addedImages.clear();
        // The first record points at the silent share and the second at the working one, so the
        // retry succeeds without anything being repaired in between.
        imaging.addImageReplies = {QStringLiteral("5001^") + silent.url(QStringLiteral("/share/2024/")) + QStringLiteral("^QUN5001.JPG"),
                                   recordReply(QStringLiteral("5002"), QStringLiteral("QUN5002.JPG"))};
        addReady({imageFile(QStringLiteral("scan.jpg"))});
        prompts.answer(zv::ui::IDOK, QStringLiteral("Unable to upload \"group image #1\" image to server"));
        frame->actCommit->trigger();
        expectLastBoxEndsWith(row.told);
        EXPECT_TRUE(prompts.messages().last().contains(QStringLiteral("(no answer from the share in 1 second: ")))
            << qPrintable(prompts.messages().last());
        // An exact comparison, so it also rules out a DELETE for the file or an upload of the
        // abstract after the first request went unanswered.
        EXPECT_EQ(silent.requests(), row.asked);
        // The silence of the share does not hold up the clean-up on the server: the two are
        // different machines to the save, and the record is deleted there as usual.
        EXPECT_EQ(imaging.deletedImages, QStringList({"5001"}));
        EXPECT_TRUE(imaging.patientImages.isEmpty());
        ASSERT_EQ(frame->ItemCount(), 1);

        prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
        frame->actCommit->trigger();
        EXPECT_EQ(numbers(imaging.patientImages), QStringList({"5002"}));
        EXPECT_EQ(share.file(QStringLiteral("/share/2024/QUN5002.JPG")), samples::jpeg(320, 240));
        EXPECT_EQ(silent.requests(), row.asked); // nothing more for the silent share
        EXPECT_EQ(frame->ItemCount(), 0);
    }
}

// A group taken back after its second image failed: the first image's files are deleted from
// the share, or named when the share refuses their DELETE or has stopped answering; a share
// that stopped answering costs the save one wait and gets no DELETE. The next Save, the share
// answering again, files one group.
TEST_F(ParamsBase, AGroupTakenBackNamesTheFilesTheShareKeeps)
{
    const StallOf stall(1);
    const KeptAnswers answers = keepAnswers({QStringLiteral("MAGGADDIMAGE"), QStringLiteral("QUNTMAG GROUP IMAGES")});
    // One row swaps the credentials for ones the share refuses; these are put back after it.
    const QStringList credentials = imaging.shares;
    const qint64 lighttpd = share.processId();
    ASSERT_GT(lighttpd, 0);
    bool stopped = false;
    // An ASSERT that fails while the share is stopped leaves the test at once. The guard still
    // wakes the server, which later tests would otherwise wait on. It does nothing when the row
    // has already resumed it.
    const auto resume = qScopeGuard([&] {
        if (stopped)
            ::kill(pid_t(lighttpd), SIGCONT);
    });
    const QString fileA = share.url(QStringLiteral("/share/2024/A.JPG"));
    const QString abstractA = share.url(QStringLiteral("/share/2024/A.ABS"));
    const auto stays = [&](const QString &why) {
        return QStringLiteral("The file ") + fileA + QStringLiteral(" stays on the image share (") + why
               + QStringLiteral(").\r\nThe file ") + abstractA + QStringLiteral(" stays on the image share (") + why
               + QStringLiteral(").");
    };
    const QString silentEnd = QStringLiteral("The file ") + fileA
                              + QStringLiteral(" may stay on the image share, which did not answer.\r\nThe file ") + abstractA
                              + QStringLiteral(" may stay on the image share, which did not answer.");
    const struct
    {
        const char *name;
        // Compared with the bare message, without the position numbers that progress.steps adds.
        // The first image is already whole when the second one's step is announced, and that is
        // the state the rows need.
        QString at; // the step at which the fault comes
        std::function<void()> fault;
        QString told;     // the box begins
        QString tail;     // and ends
        QStringList deleted;
        bool deleteSent;  // the share was sent the files' DELETE
    } rows[] = {
        {"the share refuses the DELETE", QStringLiteral("Uploading \"group image #2\"..."),
         [&] {
             // The share no longer takes the location's credentials: it refuses both the upload
             // and the DELETE.
             imaging.shares = {QStringLiteral("1^share^^^") + zv::testkit::LoopbackShare::user()
                               + QStringLiteral("^not-the-password")};
             // The credentials are cached by now, as the first image was just uploaded with them.
             // Without the reset the new ones would not be read.
             ResetImagingCaches();
         },
         QStringLiteral("Save Image Group Failed - Unable to upload \"group image #2\" image to server"),
         stays(QStringLiteral("the share answered: HTTP/1.1 401 Unauthorized")), {"7002", "7000"}, true},
        {"the share stops answering at the second upload", QStringLiteral("Uploading \"group image #2\"..."),
         [&] {
             ASSERT_EQ(::kill(pid_t(lighttpd), SIGSTOP), 0);
             stopped = true;
         },
         QStringLiteral("Save Image Group Failed - Unable to upload \"group image #2\" image to server"), silentEnd,
         {"7002", "7000"}, false},
        {"the second image's reply is lost and the share stops answering",
         QStringLiteral("Creating Image Record for \"group image #2\"..."),
         [&] {
             // The record made is found in the group, and its picture cannot be looked for.
             loseReply(QStringLiteral("MAGGADDIMAGE"), true);
             // Stopped right after the loss is arranged: the server finds the record in the group,
             // but whether its picture exists has to be asked of the share, and that question gets
             // no answer.
             ASSERT_EQ(::kill(pid_t(lighttpd), SIGSTOP), 0);
             stopped = true;
         },
         QStringLiteral("Save Image Group Failed - An error occurred while filing group image #2\r\n\r\nThe server did not "
                        "answer while \"group image #2\" was filed; the image group was deleted again"),
         silentEnd, {"7000"}, false},
    };
    int marker = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        answers.restore();
        renew();
        ResetCaptureDebts();
        imaging.patientImages.clear();
        imaging.groupImages.clear();
        imaging.addImageReplies = {QStringLiteral("7000^^"), recordReply(QStringLiteral("7001"), QStringLiteral("A.JPG")),
                                   recordReply(QStringLiteral("7002"), QStringLiteral("B.JPG"))};
        imaging.deletedImages.clear();
        prompts.clearShown();
        // The log runs through all rows, so the row looks only at what is added from here on.
        const qsizetype logged = share.accessLog().size();
        addReady({imageFile(QStringLiteral("a.jpg")), imageFile(QStringLiteral("b.jpg"))});
        bool faulted = false;
        progress.OnUpdate = [&](const QString &Message) {
            // Fires once. The message must match exactly, and the flag keeps a later message of
            // the same text from setting the fault again.
            if (!faulted && Message == row.at) {
                faulted = true;
                row.fault();
            }
        };
        prompts.answer(zv::ui::IDOK, row.told);
        frame->actCommit->trigger();
        // The callback refers to variables of this pass of the loop, so it has to be gone before
        // they are, and the retry below must run without a fault.
        progress.OnUpdate = {};
        EXPECT_TRUE(faulted);
        expectLastBoxEndsWith(row.tail);
        EXPECT_EQ(imaging.deletedImages, row.deleted);
        EXPECT_TRUE(imaging.patientImages.isEmpty());
        EXPECT_TRUE(frame->LeftRecords().isEmpty());
        // Resumed before anything below asks the share; the marker request would wait on a stopped
        // server.
        if (stopped) {
            ASSERT_EQ(::kill(pid_t(lighttpd), SIGCONT), 0);
            stopped = false;
        }
        imaging.shares = credentials;
        ResetImagingCaches();
        // What the share was sent is logged in order: once a later request is, every earlier one is.
        const QString asked = QStringLiteral("/share/marker%1").arg(++marker);
        EXPECT_EQ(ProbeResource(share.url(asked)), ResourceState::Absent);
        ASSERT_TRUE(zv::testkit::waitFor([&] { return share.accessLog().join(u'\n').contains(QStringLiteral("HEAD ") + asked); }));
        const QString sent = share.accessLog().mid(logged).join(u'\n');
        EXPECT_EQ(sent.contains(QStringLiteral("DELETE /share/2024/A.JPG")), row.deleteSent) << qPrintable(sent);
        EXPECT_EQ(sent.contains(QStringLiteral("DELETE /share/2024/A.ABS")), row.deleteSent) << qPrintable(sent);
        // In all three rows the first image's files are still there, as the box says. The records
        // are gone all the same, and LeftRecords is empty: a file that stays is told to the user
        // but not counted as a record owed.
        EXPECT_TRUE(share.exists(QStringLiteral("/share/2024/A.JPG")));
        EXPECT_TRUE(share.exists(QStringLiteral("/share/2024/A.ABS")));
        ASSERT_EQ(frame->ItemCount(), 2);

        // The share answering again: one group, its images on the share.
        answers.restore();
        imaging.addImageReplies = {QStringLiteral("7100^^"), recordReply(QStringLiteral("7101"), QStringLiteral("C.JPG")),
                                   recordReply(QStringLiteral("7102"), QStringLiteral("D.JPG"))};
        prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
        frame->actCommit->trigger();
        EXPECT_EQ(numbers(imaging.patientImages), QStringList({"7100"}));
        EXPECT_EQ(numbers(imaging.groupImages.value(QStringLiteral("7100"))), QStringList({"7101", "7102"}));
        EXPECT_EQ(share.file(QStringLiteral("/share/2024/D.JPG")), samples::jpeg(320, 240));
        EXPECT_EQ(frame->ItemCount(), 0);
    }
}

TEST_F(ParamsBase, AGroupFilesItsImagesInListOrder)
{
    for (const bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "deleting" : "keeping");
        // Written anew in each pass, since the pass that deletes removes them.
        const QStringList paths{imageFile(QStringLiteral("a.jpg")), imageFile(QStringLiteral("b.png"))};
        addReady(paths);
        imaging.addedImages.clear();
        progress.steps.clear();
        frame->pointers.clear();
        imaging.addImageReplies = {QStringLiteral("7000^^"), recordReply(QStringLiteral("7001"), QStringLiteral("A.JPG")),
                                   recordReply(QStringLiteral("7002"), QStringLiteral("B.PNG"))};
        frame->chkDeleteFiles->setChecked(deleting);
        if (deleting)
            prompts.answer(zv::ui::IDYES, QStringLiteral("Are you certain"));
        prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) {
            EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("lblTitle"))->text(), QStringLiteral("Image Group Saved."));
            dialog.accept();
        });
        frame->actCommit->trigger();

        ASSERT_EQ(imaging.addedImages.size(), 3);
        // The first of the three filings is the group's own. It differs from an image by its
        // object type and is sent before any image, because the images need its number.
        EXPECT_TRUE(imaging.addedImages.at(0).contains(entry(QStringLiteral("OBJTYPE"), QStringLiteral("3^11"))));
        const QStringList first = single(QStringLiteral("JPEG"), QStringLiteral("7000"));
        const QStringList second = single(QStringLiteral("PNG"), QStringLiteral("7000"));
        // Only the end of each request is compared, as many entries as the expected part has. It
        // carries the file type and the group's number 7000, and shows that the JPEG was sent
        // before the PNG.
        EXPECT_EQ(imaging.addedImages.at(1).mid(imaging.addedImages.at(1).size() - first.size()), first);
        EXPECT_EQ(imaging.addedImages.at(2).mid(imaging.addedImages.at(2).size() - second.size()), second);
        EXPECT_EQ(frame->pointers, QStringList({"7000"}));
        // The group takes 10, its pointers 5, and each image 20 for its record and 50 for its
        // upload: 10 + 5 + 2 x 70 = 155. Deleting the source files adds 10, which makes 165.
        const int max = deleting ? 165 : 155;
        QStringList expected{"start",
                             QStringLiteral("Creating Image Group... 0/155"),
                             QStringLiteral("Filing Specialty Pointers... 10/155"),
                             QStringLiteral("Creating Image Record for \"group image #1\"... 15/155"),
                             QStringLiteral("Uploading \"group image #1\"... 35/155"),
                             QStringLiteral("Creating Image Record for \"group image #2\"... 85/155"),
                             QStringLiteral("Uploading \"group image #2\"... 105/155")};
        if (deleting) {
            // The positions stay the same in both passes; only the total differs, because the
            // deletion comes after all other work.
            for (QString &step : expected)
                step.replace(QStringLiteral("/155"), QStringLiteral("/165"));
            expected << QStringLiteral("Deleting files... 155/165");
        }
        // One argument fills both places of %1, so the last step reads 155/155 or 165/165.
        expected << QStringLiteral("Done! %1/%1").arg(max) << QStringLiteral("end");
        EXPECT_EQ(progress.steps, expected);
        // The list keeps growing over both passes, so its last two entries are looked at.
        // Post-processing gets the images' numbers and not the group's.
        EXPECT_EQ(imaging.postProcessed.mid(imaging.postProcessed.size() - 2), QStringList({"7001", "7002"}));
        EXPECT_EQ(QFile::exists(paths.at(0)), !deleting);
        EXPECT_EQ(frame->ItemCount(), 0);
    }
}

TEST_F(ParamsBase, AFailedUploadInAGroupDeletesItsRecordAndTheGroup)
{
    const QStringList paths{imageFile(QStringLiteral("a.jpg")), imageFile(QStringLiteral("b.jpg")), imageFile(QStringLiteral("c.jpg"))};
    addReady(paths);
    frame->chkDeleteFiles->setChecked(true);
    // A reply for the third image is queued although it must not be used; it makes sure that a
    // save which wrongly went on would show up as a fourth filing.
    imaging.addImageReplies = {QStringLiteral("7000^^"), recordReply(QStringLiteral("7001"), QStringLiteral("A.JPG")),
                               recordReply(QStringLiteral("7002"), QStringLiteral("B.JPG"), QStringLiteral("/readonly/")),
                               recordReply(QStringLiteral("7003"), QStringLiteral("C.JPG"))};
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you certain"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("Save Image Group Failed - Unable to upload \"group image #2\" image to server"));
    frame->actCommit->trigger();
    EXPECT_EQ(imaging.addedImages.size(), 3); // the third image is never filed
    // The failed image first, then the group. The first image, 7001, gets no delete of its own, as
    // it goes with the group.
    EXPECT_EQ(imaging.deletedImages, QStringList({"7002", "7000"}));
    EXPECT_EQ(frame->ItemCount(), 3);
    EXPECT_TRUE(frame->Modified());
    EXPECT_TRUE(window->isVisible());
    // The files were to be deleted after attaching, but nothing was attached in the end, so even
    // the one already uploaded must still be on disk.
    for (const QString &path : paths)
        EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(host.session()->firedEvents().isEmpty());

    // Everything after the first caret is the message, so the second caret stays in the text
    // shown. The question about deleting is asked again, as it belongs to each save.
    imaging.addImageReplies = {QStringLiteral("0^Group refused^by the server")};
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you certain"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("Save Image Group Failed: \r\n\r\nGroup refused^by the server"));
    frame->actCommit->trigger();
    EXPECT_EQ(frame->ItemCount(), 3);
}

// A group save whose group call fails outright, or whose failed image leaves records the
// server would not delete: the box names what stays, and the retry files the group once and
// then deletes what the failed save left.
TEST_F(ParamsBase, AFailedGroupSaysWhatStaysAndTheRetryDeletesIt)
{
    addReady({imageFile(QStringLiteral("a.jpg")), imageFile(QStringLiteral("b.jpg"))});
    const KeptAnswers answers = keepAnswers({QStringLiteral("MAGGADDIMAGE")});
    // The group's own call fails before any number is known, so there is nothing to delete and
    // nothing to name.
    visit.onFailure(QStringLiteral("MAGGADDIMAGE"), QStringLiteral("Connection lost"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("Save Image Group Failed: \r\n\r\nConnection lost"));
    frame->actCommit->trigger();
    EXPECT_EQ(frame->ItemCount(), 2);
    EXPECT_TRUE(imaging.deletedImages.isEmpty());

    answers.restore();
    imaging.addImageReplies = {QStringLiteral("7000^^"), recordReply(QStringLiteral("7001"), QStringLiteral("A.JPG")),
                               recordReply(QStringLiteral("7002"), QStringLiteral("B.JPG"), QStringLiteral("/readonly/"))};
    // With deletes refused as well, both the failed image's record and the group stay, and the box
    // must name them in the order in which their deletion was tried.
    imaging.deleteReply = QStringLiteral("0^Record in use");
    prompts.answer(zv::ui::IDOK, QStringLiteral("Save Image Group Failed - Unable to upload \"group image #2\" image to server"));
    frame->actCommit->trigger();
    EXPECT_EQ(imaging.deletedImages, QStringList({"7002", "7000"}));
    expectLastBoxEndsWith(
        QStringLiteral("\r\n\r\nImage record 7002, made by this save, could not be deleted (Record in use) and stays on the "
                       "server until these images are saved.\r\nImage record 7000, made by this save, could not be deleted "
                       "(Record in use) and stays on the server until these images are saved."));
    // The frame remembers the numbers for the next save; this list is what the retry works
    // through.
    EXPECT_EQ(frame->LeftRecords(), QStringList({"7002", "7000"}));

    imaging.deleteReply = QStringLiteral("1");
    imaging.addImageReplies = {QStringLiteral("7100^^"), recordReply(QStringLiteral("7101"), QStringLiteral("A1.JPG")),
                               recordReply(QStringLiteral("7102"), QStringLiteral("B1.JPG"))};
    imaging.addedImages.clear();
    prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
    frame->actCommit->trigger();
    EXPECT_EQ(imaging.addedImages.size(), 3); // the group and its two images, once
    // The list holds two refused attempts from the failed save and two that succeeded in the
    // retry, in the same order both times.
    EXPECT_EQ(imaging.deletedImages, QStringList({"7002", "7000", "7002", "7000"}));
    EXPECT_TRUE(frame->LeftRecords().isEmpty());
    EXPECT_EQ(frame->ItemCount(), 0);
}

TEST_F(ParamsBase, APictureThatCannotBeReadLeavesTheSetAndSaysWhy)
{
    // The figure in the second message can be worked out: 40000 x 40000 pixels at 4 bytes each are
    // 6,400,000,000 bytes, and divided by 1,048,576 that rounds to 6104 MB.
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *told;
    } rows[] = {
        {"damaged", QByteArray("\xFF\xD8\xFF\xE0 broken", 12), "Unable to add image: Unknown or unsupported image type."},
        {"too large", samples::pngHead(40000, 40000),
         "Unable to add image: This picture is too large to open: 40000 x 40000 pixels take 6104 MB"},
    };
    // A readable picture is added first, so the rows can show that a bad one leaves the rest of
    // the set as it was.
    const QString kept = imageFile(QStringLiteral("kept.jpg"));
    frame->AddImage(kept);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = dir.filePath(QStringLiteral("picture.bin"));
        zv::testkit::writeFile(path, row.bytes);
        prompts.answer(zv::ui::IDOK, QString::fromLatin1(row.told));
        frame->AddImage(path);
        // The refusal may come after AddImage has returned, when the picture is decoded. Waiting
        // for the count alone could end too early, so the box must have been answered as well.
        ASSERT_TRUE(zv::testkit::waitFor([&] { return frame->ItemCount() == 1 && prompts.unused().isEmpty(); }));
        EXPECT_EQ(frame->Item(0)->FileName, kept);
        EXPECT_TRUE(saveEnabled(*frame)); // the readable picture can still be saved
    }
}

TEST_F(ParamsBase, TheQuestionsBeforeASaveCanStopIt)
{
    addReady({imageFile(QStringLiteral("a.jpg"))});
    frame->chkDeleteFiles->setChecked(true);
    // Cancel ends the save and leaves the box ticked, unlike No, which unticks it and lets the
    // save go on.
    prompts.answer(zv::ui::IDCANCEL, QStringLiteral("Are you certain"));
    frame->actCommit->trigger();
    EXPECT_TRUE(frame->chkDeleteFiles->isChecked());
    EXPECT_TRUE(imaging.addedImages.isEmpty());

    // A turned picture differs from its file, and deleting that file would lose the original. This
    // brings a second question after the first one is answered with Yes.
    rotate(frame->Item(0)->Graphic);
    ASSERT_TRUE(saveEnabled(*frame));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you certain"));
    prompts.answer(zv::ui::IDNO, QStringLiteral("You have modified the images from their original sources."));
    frame->actCommit->trigger();
    // Both questions come before the first filing, so a No to either of them leaves the server
    // untouched.
    EXPECT_TRUE(imaging.addedImages.isEmpty());
    EXPECT_EQ(frame->ItemCount(), 1);

    prompts.answer(zv::ui::IDNO, QStringLiteral("Are you certain")); // No: keep the files, save anyway
    // No answer is queued about the modified images: with the source files kept, that question is
    // not asked even though the picture is still turned.
    prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
    frame->actCommit->trigger();
    EXPECT_FALSE(frame->chkDeleteFiles->isChecked());
    EXPECT_EQ(imaging.addedImages.size(), 1);
}

TEST_F(ParamsBase, TheDeleteChoiceCarriesToTheNextFrame)
{
    // Ticking the box does not ask anything by itself; the question belongs to the save, so no
    // answer is needed here.
    frame->chkDeleteFiles->setChecked(true);
    delete frame;
    NoteFrame next(window.get());
    EXPECT_TRUE(next.chkDeleteFiles->isChecked());
    // The choice outlives the frame, so it is set back before the test ends and later frames do
    // not start with it ticked.
    next.chkDeleteFiles->setChecked(false);
    // The frame was deleted above, and the fixture's pointer must not go on naming it.
    frame = nullptr;
}

TEST_F(ParamsBase, AbstractNamesReplaceOnlyTheFileExtension)
{
    EXPECT_EQ(TfraParamsBase::AbstractFileName(QStringLiteral("QUN5001.JPG")), QStringLiteral("QUN5001.ABS"));
    EXPECT_EQ(TfraParamsBase::AbstractFileName(QStringLiteral("QUN5001")), QStringLiteral("QUN5001.ABS"));
    // The dot in the folder's name is not an extension: one counts only after the last slash or
    // backslash. Of several dots in the name the last one counts, so c.tar.gz becomes c.tar.ABS.
    EXPECT_EQ(TfraParamsBase::AbstractFileName(QStringLiteral("a.b/QUN5001")), QStringLiteral("a.b/QUN5001.ABS"));
    EXPECT_EQ(TfraParamsBase::AbstractFileName(QStringLiteral("a.b\\c.tar.gz")), QStringLiteral("a.b\\c.tar.ABS"));
}

TEST_F(ParamsBase, AViewerEditMarksTheSetModified)
{
    addReady({imageFile(QStringLiteral("a.jpg"))});
    // Adding the picture has already marked the set, so the mark is taken off first to see who
    // sets it again.
    frame->SetModified(false);
    // A report of change is not taken at its word: the frame looks at whether a graphic is altered
    // and leaves the mark off when none is.
    frame->DataChanged();
    EXPECT_FALSE(frame->Modified()); // nothing altered yet
    rotate(frame->Item(0)->Graphic);
    frame->DataChanged();
    EXPECT_TRUE(frame->Modified());
}

TEST_F(ParamsBase, EventsAndTicksBehindEachQuestionOfTheSaveLeaveItWhole)
{
    addReady({imageFile(QStringLiteral("a.jpg")), imageFile(QStringLiteral("b.jpg"))});
    frame->chkDeleteFiles->setChecked(true);
    int clicks = 0;
    // Stands for what can happen while a box is open and events still run: the server announces a
    // change, and the user clicks Save once more. Neither may start a second save or disturb the
    // images of the one in progress.
    const auto behind = [&] {
        host.session()->fireServerEvent(QStringLiteral("QUNTMAG.CHANGED.TIU"));
        QTest::mouseClick(frame->btnCommit, Qt::LeftButton); // a second save may not start
        ++clicks;
    };
    imaging.addImageReplies = {QStringLiteral("7000^^"), recordReply(QStringLiteral("7001"), QStringLiteral("A.JPG")),
                               recordReply(QStringLiteral("7002"), QStringLiteral("B.JPG"), QStringLiteral("/readonly/"))};
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you certain")).during(behind);
    prompts.answer(zv::ui::IDOK, QStringLiteral("Save Image Group Failed - ")).during(behind);
    frame->actCommit->trigger();
    EXPECT_EQ(frame->ItemCount(), 2);

    // Only the group's reply is queued; the two images take the server's standing reply.
    imaging.addImageReplies = {QStringLiteral("7100^^")};
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you certain"));
    prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); }).during(behind);
    frame->actCommit->trigger();
    // Two boxes and one form carried the extra click. The count proves that the clicks were really
    // made, without which the next check would say little.
    EXPECT_EQ(clicks, 3);
    // Each save files a group and two images, 3 records, the failed one included because its
    // second image was filed before the upload was refused.
    EXPECT_EQ(imaging.addedImages.size(), 6); // two saves of a group of two, nothing more
    EXPECT_EQ(frame->ItemCount(), 0);
}

// The server gives a folder and a file name, not an address: a "#" or "?" in them is part of
// the name. Two files that differ only after one reach the share as two files, each whole.
TEST_F(ParamsBase, NamesTheServerGivesReachTheShareWhole)
{
    addReady({imageFile(QStringLiteral("a.jpg")), imageFile(QStringLiteral("b.png"))});
    // Read as an address, both names would end at the "#" and become SCAN, and the folder would
    // end at the "?" and become ward. The blank and the percent sign in the second name must be
    // encoded too.
    imaging.addImageReplies = {QStringLiteral("7000^^"),
                               recordReply(QStringLiteral("7001"), QStringLiteral("SCAN#1.JPG"), QStringLiteral("/share/2024/ward?3/")),
                               recordReply(QStringLiteral("7002"), QStringLiteral("SCAN#2 100%.PNG"), QStringLiteral("/share/2024/ward?3/"))};
    prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
    frame->actCommit->trigger();
    EXPECT_EQ(frame->ItemCount(), 0); // saved
    EXPECT_EQ(share.file(QStringLiteral("/share/2024/ward?3/SCAN#1.JPG")), samples::jpeg(320, 240));
    EXPECT_EQ(share.file(QStringLiteral("/share/2024/ward?3/SCAN#2 100%.PNG")), samples::png(320, 240));
    EXPECT_TRUE(share.exists(QStringLiteral("/share/2024/ward?3/SCAN#1.ABS")));
    EXPECT_TRUE(share.exists(QStringLiteral("/share/2024/ward?3/SCAN#2 100%.ABS")));
    // This folder would exist if the "?" had been taken for the start of a query.
    EXPECT_FALSE(share.exists(QStringLiteral("/share/2024/ward")));
}

// A filing whose reply is lost while the host commits another patient (behind the reconnect
// question), or while the session goes (No to reconnecting): nothing more is sent, the box
// says what the server holds for the patient the save began with and names the steps not
// sent, and the image stays for the next save, which sends only what is missing.
TEST_F(ParamsBase, ALostFilingAfterAPatientChangeOrWithTheSessionGoneSendsNothingMore)
{
    host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
    // The text of the sign-on command is given by the host, and the box quotes it; the rows expect
    // exactly this wording.
    host.session()->SetProperty(zv::SignOnAgainKey(), QStringLiteral("Session > Sign On Again..."));
    const KeptAnswers answers = keepAnswers({QStringLiteral("MAGGADDIMAGE")});
    const QString now = QStringLiteral(" for FIRST,PATIENT; the patient is now OTHER,PATIENT.");
    enum Door { PatientChange, SessionGone };
    const struct
    {
        const char *name;
        Door door;
        bool ran;
        QString told;
        QStringList heldLast; // after the next save, the first patient again and the session back
        QStringList deleted;
    } rows[] = {
        {"the record made, another patient", PatientChange, true,
         QStringLiteral("The server did not answer, but \"group image #1\", without its picture, was filed") + now
             + QStringLiteral(" Not sent, since the patient changed: the upload of its picture. Its record (6001) is deleted "
                              "again at the next save, or the next opening of the capture window, for that patient."),
         {"6002"}, {"6001"}},
        {"nothing made, another patient", PatientChange, false,
         QStringLiteral("The server did not answer, and \"group image #1\" is not on file: nothing was stored") + now,
         {"7001"}, {}},
        {"the record made, the session gone", SessionGone, true,
         QStringLiteral("The server did not answer, and the connection to it is gone, so it cannot be told now whether "
                        "\"group image #1\" was filed. After you sign on again (Session > Sign On Again...), the next save "
                        "looks for it first, and files no second record. Not sent until that is known: the upload of its "
                        "picture."),
         {"8001"}, {}},
    };
    // The numbers move on by 1000 with each row: 6001, 7001, 8001. All rows upload to the same
    // folder, so distinct file names keep a picture of one row from passing for that of another.
    int base = 6001;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString first = QString::number(base), second = QString::number(base + 1);
        base += 1000;
        answers.restore();
        renew();
        ResetCaptureDebts();
        // The row before may have left another patient or a closed session, so both are put back
        // before images are added.
        host.patient()->setDFN(42);
        host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
        host.session()->setConnectionState(1);
        imaging.patientImages.clear();
        imaging.addImageReplies = {recordReply(first, QStringLiteral("QUN%1.JPG").arg(first), QStringLiteral("/share/door/")),
                                   recordReply(second, QStringLiteral("QUN%1.JPG").arg(second), QStringLiteral("/share/door/"))};
        imaging.addedImages.clear();
        imaging.deletedImages.clear();
        // The handler in place is taken before it is replaced, and copied into the new one, so
        // that a row can have the record truly made and still lose the reply.
        const zv::testkit::VisitFixture::Handler file = visit.handler(QStringLiteral("MAGGADDIMAGE"));
        visit.on(QStringLiteral("MAGGADDIMAGE"), [&, file](const zv::testkit::FakeCall &call) {
            if (row.ran)
                file(call);
            if (row.door == PatientChange) {
                // Both values change before the commit is announced, so whoever listens sees the
                // new patient complete. All this happens inside the filing call, that is, while
                // the save is waiting.
                host.patient()->setDFN(99);
                host.patient()->setPatientName(QStringLiteral("OTHER,PATIENT"));
                host.patient()->fireCommitted();
            } else {
                host.session()->setConnectionState(0);
            }
            return zv::testkit::FakeReply::lost();
        });
        addReady({imageFile(QStringLiteral("scan.jpg"))});
        prompts.answer(zv::ui::IDOK, row.told);
        frame->actCommit->trigger();
        // An answer left over would mean that the expected box did not appear; the messages that
        // did are printed to show what came in its place.
        EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.messages().join(u'|'));
        EXPECT_FALSE(share.exists(QStringLiteral("/share/door/QUN%1.JPG").arg(first))); // no upload after the door
        EXPECT_EQ(frame->ItemCount(), 1);

        if (row.door == SessionGone) {
            // While the session is gone nothing is read or sent.
            const int calls = visit.session().calls().size();
            // This save stops before its first call, as the unchanged count shows. The message
            // tells the user to sign on before trying again.
            prompts.answer(zv::ui::IDOK, QStringLiteral("The connection to the server is gone: the image was not saved. Sign "
                                                        "on again (Session > Sign On Again...), then save again."));
            frame->actCommit->trigger();
            EXPECT_EQ(visit.session().calls().size(), calls);
            host.session()->setConnectionState(1);
        } else {
            host.patient()->setDFN(42);
            host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
        }
        // The replaced handler refers to this row's variables and would change the patient again,
        // so it has to go before the next save.
        answers.restore();
        prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
        frame->actCommit->trigger();
        // For the changed patient, record 6001 is deleted and the image filed anew as 6002. With
        // the session gone, 8001 is found again and takes the picture, with no delete and no
        // second filing.
        EXPECT_EQ(numbers(imaging.patientImages), row.heldLast);
        EXPECT_EQ(imaging.deletedImages, row.deleted);
        EXPECT_EQ(share.file(QStringLiteral("/share/door/QUN%1.JPG").arg(row.heldLast.last())), samples::jpeg(320, 240));
        EXPECT_TRUE(frame->LeftRecords().isEmpty());
    }
}

// The transfer window's Cancel at each step that waits on a share that has stopped answering
// (no stall time-out set: Cancel is what ends the wait). The box names what was filed whole and
// what was not sent; a record whose picture did not arrive is deleted again, or, when a lost
// filing cannot be looked for, kept owed; images of a group filed whole stay on file in their
// group and leave the set. The next save, the share answering again, files each image once.
TEST_F(ParamsBase, CancelAtEachStepOfATransferNamesWhatStands)
{
    ASSERT_GT(share.processId(), 0);
    // Lives through all rows and resumes the share when the test ends, however it ends.
    StalledShare stalled(share.processId());
    const struct
    {
        const char *name;
        QStringList files;
        QStringList replies;
        QString at;           // the step whose transfer is stopped
        bool lose = false;    // that step's filing reply is lost first
        QString told;         // the box begins
        QString tail;         // and ends
        QStringList deleted;
        int owed = 0;         // filings kept owed in the state folder
        int left = 0;         // images left in the set to save again
        QStringList again;    // the records on file after the next save
    } rows[] = {
        {"the only image's upload", {"a.jpg"}, {recordReply(QStringLiteral("5001"), QStringLiteral("A.JPG"))},
         QStringLiteral("Uploading Image..."), false,
         QStringLiteral("The upload was stopped: \"group image #1\" was not sent, and its record was deleted again: nothing "
                        "was stored. You can save it again."),
         QStringLiteral("You can save it again."), {"5001"}, 0, 1, {"5100"}},
        {"the first image of a group", {"a.jpg", "b.jpg"},
         {QStringLiteral("7000^^"), recordReply(QStringLiteral("7001"), QStringLiteral("A.JPG"))},
         QStringLiteral("Uploading \"group image #1\"..."), false,
         QStringLiteral("Save Image Group Stopped - The upload was stopped: \"group image #1\" and \"group image #2\" were "
                        "not sent. The image group was deleted again: nothing was stored. You can save the images again."),
         QStringLiteral("You can save the images again."), {"7001", "7000"}, 0, 2, {"5200"}},
        // The first stays on file, whole, in its group; the next save files the second alone.
        {"the second image of a group", {"a.jpg", "b.jpg"},
         {QStringLiteral("7000^^"), recordReply(QStringLiteral("7001"), QStringLiteral("A.JPG")),
          recordReply(QStringLiteral("7002"), QStringLiteral("B.JPG"))},
         QStringLiteral("Uploading \"group image #2\"..."), false,
         QStringLiteral("Save Image Group Stopped - The upload was stopped: \"group image #1\" was filed with its picture in "
                        "the image group and stays on file; \"group image #2\" was not sent, and stays here to be saved."),
         QStringLiteral("stays here to be saved."), {"7002"}, 0, 1, {"7000", "5100"}},
        {"the look for a lost filing's picture", {"a.jpg"}, {recordReply(QStringLiteral("5001"), QStringLiteral("F.JPG"))},
         QStringLiteral("Creating Image Record"), true,
         QStringLiteral("An error occurred while filing group image #1\r\n\r\nThe server did not answer, and it cannot be "
                        "told whether \"group image #1\" was filed: the look for its picture on the image share was stopped."),
         QStringLiteral("files no second record. Not sent until that is known: the upload of its picture."), {}, 1, 1, {"5001"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        renew();
        ResetCaptureDebts();
        imaging.patientImages.clear();
        imaging.groupImages.clear();
        imaging.deletedImages.clear();
        imaging.addImageReplies = row.replies;
        QStringList paths;
        for (const QString &file : row.files)
            paths << imageFile(file);
        addReady(paths);
        bool faulted = false;
        // The step is announced just before its transfer begins, so the share is stopped in time.
        // The Cancel is arranged here, ahead of the transfer window, because the save does not
        // return to the test while that window is open.
        progress.OnUpdate = [&](const QString &Message) {
            if (!faulted && Message == row.at) {
                faulted = true;
                // Only the last row loses a filing. The record is then on file, and the transfer
                // that gets stopped is the look for its picture, not an upload.
                if (row.lose)
                    loseReply(QStringLiteral("MAGGADDIMAGE"), true);
                EXPECT_TRUE(stalled.stall());
                zvImaging70::testing::cancelWhenTransferShows();
            }
        };
        prompts.answer(zv::ui::IDOK, row.told);
        frame->actCommit->trigger();
        progress.OnUpdate = {};
        EXPECT_TRUE(faulted);
        expectLastBoxEndsWith(row.tail);
        EXPECT_EQ(imaging.deletedImages, row.deleted);
        // A filing is owed when it could not be looked for. A record known and deleted again
        // leaves nothing owed, so the count is 0 for the stopped uploads.
        EXPECT_EQ(int(CaptureDebtsOf(host.patient()->DFN()).unsettled.size()), row.owed);
        // The second image of a group leaves 1: the first one is whole and has left the set, so it
        // cannot be filed twice.
        EXPECT_EQ(frame->ItemCount(), row.left); // what was not filed whole stays to save again
        EXPECT_FALSE(ShareTransfer::Running());
        stalled.resume();

        // The share answering again: each image on file once, with its picture.
        imaging.addImageReplies = {recordReply(QStringLiteral("5100"), QStringLiteral("C.JPG")),
                                   recordReply(QStringLiteral("5101"), QStringLiteral("D.JPG")),
                                   recordReply(QStringLiteral("5102"), QStringLiteral("E.JPG"))};
        // With two images left the next save files a group again, and its reply, 5200, must come
        // first. With one left it files a single image, which gets 5100, even when that image was
        // once part of a group.
        if (row.left > 1)
            imaging.addImageReplies.prepend(QStringLiteral("5200^^"));
        prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
        frame->actCommit->trigger();
        // For the second image of a group the list is {7000, 5100}: the old group with its one
        // image, and the other image on its own. For the lost filing it is {5001}, the record
        // found, and none of the queued replies is used.
        EXPECT_EQ(numbers(imaging.patientImages), row.again);
        EXPECT_EQ(frame->ItemCount(), 0);
        EXPECT_TRUE(CaptureDebtsOf(host.patient()->DFN()).empty());
    }
}

// A lost filing's look for its picture, stopped at the next save's start (the share stalls
// there): the box says the look was stopped, not that nothing answered, and nothing is filed;
// the save after, the share answering, goes on with the record found and files once.
TEST_F(ParamsBase, ALookStoppedAtTheNextSaveIsToldAsStoppedAndFilesNothing)
{
    ASSERT_GT(share.processId(), 0);
    StalledShare stalled(share.processId());
    const KeptAnswers answers = keepAnswers({QStringLiteral("MAGGADDIMAGE"), QStringLiteral("QUNTMAG PAT IMAGES")});
    imaging.addImageReplies = {recordReply(QStringLiteral("5001"), QStringLiteral("F.JPG"))};
    addReady({imageFile(QStringLiteral("a.jpg"))});
    // The first save sets the stage: the record is made, its reply is lost and the list cannot be
    // read, so one filing is left unsettled for the next save to look for.
    loseReply(QStringLiteral("MAGGADDIMAGE"), true);
    failCall(QStringLiteral("QUNTMAG PAT IMAGES"), false);
    prompts.answer(zv::ui::IDOK, QStringLiteral("it cannot be told whether \"group image #1\" was filed. The next save looks"));
    frame->actCommit->trigger();
    ASSERT_EQ(CaptureDebtsOf(host.patient()->DFN()).unsettled.size(), 1U);

    // The list can be read again and shows record 5001 without a reason to doubt the server. What
    // stops the second save is the share, which is asked whether that record already has its
    // picture.
    answers.restore();
    ASSERT_TRUE(stalled.stall());
    zvImaging70::testing::cancelWhenTransferShows();
    prompts.answer(zv::ui::IDOK, QStringLiteral("The patient's images could not be checked: the look for a picture on the image "
                                                "share was stopped. An earlier save of \"group image #1\" may have left a record "
                                                "on file without its picture"));
    frame->actCommit->trigger();
    expectLastBoxEndsWith(QStringLiteral("Save again to look once more."));
    // Still the one filing from the first save. The debt stays too, as a stopped look settles
    // nothing.
    EXPECT_EQ(imaging.addedImages.size(), 1);
    EXPECT_EQ(CaptureDebtsOf(host.patient()->DFN()).unsettled.size(), 1U);
    EXPECT_EQ(frame->ItemCount(), 1);

    // From here both the list and the share answer, so the third save can settle the debt: no
    // picture is found, and the record takes this one.
    stalled.resume();
    prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
    frame->actCommit->trigger();
    EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.messages().join(u'|'));
    EXPECT_EQ(numbers(imaging.patientImages), QStringList({"5001"}));
    EXPECT_EQ(imaging.addedImages.size(), 1);
    EXPECT_EQ(share.file(QStringLiteral("/share/2024/F.JPG")), samples::jpeg(320, 240));
    // The debt is cleared once the record has its picture, so later saves for this patient have
    // nothing left to look for.
    EXPECT_TRUE(CaptureDebtsOf(host.patient()->DFN()).empty());
}
