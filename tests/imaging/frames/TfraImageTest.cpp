/*
 * Drives a single image tile against a test share and a scripted server: what it downloads and
 * shows, what it opens, and how a delete ends when the reply, the record or the patient changes on
 * the way. Picture tests put files on the share, give the tile a record and wait in shown().
 * Answers to message boxes are queued before the action that raises them, and a step given to
 * during() runs while the question is open.
 */
#include "imaging/frames/TfraImage.h"

#include "imaging/graphics/TzvGraphicScrollBox.h"
#include "tests/imaging/ImagingShare.h"

#include <QAction>
#include <QMenu>
#include <QTest>

using namespace zvImaging70;

namespace {

class SingleImage : public ImagingShare
{
protected:
    void TearDown() override
    {
        // The tile goes before the base class takes down what the tile has been working with.
        frame.reset();
        ImagingShare::TearDown();
    }

    TfraImage &make()
    {
        // A second call builds the new tile first and then destroys the old one, so a reference
        // from an earlier call must not be used after it.
        frame = std::make_unique<TfraImage>();
        frame->resize(332, 155);
        frame->show();
        return *frame;
    }
    // Waits until the frame's download has ended and its picture has loaded.
    bool shown()
    {
        return zv::testkit::waitFor([&] {
            // Read afresh at each poll, because a new record replaces the picture. The broken
            // picture counts as shown too, so a failed download also ends the wait; a record
            // without any picture would let it run out.
            const IGraphicPtr &g = frame->Viewer->Image();
            return !frame->IsDownloading() && g && g->GetLoaded() && !g->GetBusy();
        });
    }

    std::unique_ptr<TfraImage> frame;
};

} // namespace

TEST_F(SingleImage, ShowsTheAbstractFittedOrTheBrokenPicture)
{
    put(QStringLiteral("photo.jpg"), samples::jpeg(800, 600), samples::jpeg(96, 72));
    TfraImage &f = make();
    f.SetImageData(record(QStringLiteral("77"), QStringLiteral("photo.jpg"), {{8, QStringLiteral("PHOTO ID")}}));
    ASSERT_TRUE(shown());
    // The full photo is 800 wide and its abstract 96, so the width tells which of them was
    // fetched.
    EXPECT_EQ(f.Viewer->Image()->GetWidth(), 96);
    EXPECT_EQ(f.Viewer->ZoomMode(), TZoomMode::zmBestFit);
    // The share asked for the digest credentials of the abstract's location.
    ASSERT_TRUE(zv::testkit::waitFor([&] { return share.accessLog().size() >= 2; }));
    // Digest access takes two requests: the first draws the server's challenge and the second
    // carries the answer. So at least two lines are waited for, and the last is the one that
    // succeeded.
    EXPECT_TRUE(share.accessLog().last().contains(QStringLiteral("GET /share/photo.jpg.abs HTTP/1.1\" 200 \"Digest ")))
        << qPrintable(share.accessLog().last());

    // Nothing was put on the share under this name, so the download fails. Opening the record is
    // still offered.
    f.SetImageData(record(QStringLiteral("78"), QStringLiteral("missing.jpg")));
    ASSERT_TRUE(shown());
    EXPECT_EQ(QSize(f.Viewer->Image()->GetWidth(), f.Viewer->Image()->GetHeight()), QSize(96, 96)); // IMAGEBROKEN
    EXPECT_TRUE(f.actOpen->isEnabled());
}

TEST_F(SingleImage, ANewRecordAbandonsTheOldDownload)
{
    share.putFile(QStringLiteral("/slow/big.abs"), QByteArray(40 * 1024, 'x'));
    put(QStringLiteral("b.jpg"), samples::jpeg(300, 200), samples::png(50, 40));
    TfraImage &f = make();
    f.SetImageData(zv::testkit::ImagingAnswers::record(
        {{2, QStringLiteral("1")}, {4, share.url(QStringLiteral("/slow/big.abs"))}, {27, QStringLiteral("1")}}));
    // The test means something only if the first download is still running when the second record
    // comes.
    ASSERT_TRUE(f.IsDownloading());
    f.SetImageData(record(QStringLiteral("2"), QStringLiteral("b.jpg")));
    ASSERT_TRUE(shown());
    EXPECT_EQ(f.Viewer->Image()->GetWidth(), 50);
    const IGraphicPtr shownGraphic = f.Viewer->Image();
    // The abandoned download gets up to 20 seconds to run out, and waiting events are handled
    // after it, so a late result has had its chance to replace the picture.
    ASSERT_TRUE(zv::testkit::waitFor([] { return TWebDavThread::RunningDownloads() == 0; }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.Viewer->Image(), shownGraphic); // no late picture
}

TEST_F(SingleImage, AnObjectOpensThroughItsWebAddressOnly)
{
    TfraImage &f = make();
    const QString object = record(QStringLiteral("90"), QStringLiteral("none"), {{7, QStringLiteral("64")}});
    // This record starts no download and leaves the viewer without a picture. Opening it goes by
    // the address the server holds under its id, 90.
    f.SetImageData(object);
    EXPECT_FALSE(f.IsDownloading());
    EXPECT_FALSE(f.Viewer->Image());
    imaging.urls.insert(QStringLiteral("90"), QStringLiteral("https://pacs.example/view?id=90"));
    f.actOpen->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl(QStringLiteral("https://pacs.example/view?id=90")));

    const struct
    {
        const char *name;
        const char *address;
    } refused[] = {{"a file", "file:///etc/passwd"}, {"a program", "/usr/bin/xterm"}, {"nothing", ""},
                   {"another scheme", "ftp://pacs.example/90"}};
    for (const auto &row : refused) {
        SCOPED_TRACE(row.name);
        imaging.urls.insert(QStringLiteral("90"), QString::fromLatin1(row.address));
        prompts.answer(zv::ui::IDOK, QStringLiteral("no web address"));
        f.actOpen->trigger();
        // The count stays at the one opened above: a refused address gives a message and does not
        // reach the opener.
        EXPECT_EQ(opened.size(), 1);
    }
}

TEST_F(SingleImage, WithoutImagingTheFrameSaysSoAndOffersNothing)
{
    // Switched off before the tile is made, because the caption is expected right after
    // construction.
    imaging.enabled = false;
    put(QStringLiteral("p.jpg"), samples::jpeg(100, 80));
    TfraImage &f = make();
    EXPECT_EQ(f.Viewer->Caption(), QStringLiteral("Imaging not Available"));
    f.SetImageData(record(QStringLiteral("77"), QStringLiteral("p.jpg")));
    EXPECT_FALSE(f.IsDownloading());
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10), f.mapToGlobal(QPoint(10, 10)));
    // sendEvent returns only when the tile has handled the event, so the menu can be checked at
    // once.
    QCoreApplication::sendEvent(&f, &menu);
    EXPECT_FALSE(f.popImage->isVisible());
}

TEST_F(SingleImage, DeleteAsksThenTellsTheHost)
{
    TfraImage &withoutKey = make();
    EXPECT_FALSE(withoutKey.actDelete->isVisible());

    // Clears what was remembered for the first tile, then grants the key. A new tile is made
    // because the action's visibility is checked straight after construction.
    ResetImagingCaches();
    imaging.userKeys = {QStringLiteral("MAG DELETE")};
    TfraImage &f = make();
    ASSERT_TRUE(f.actDelete->isVisible());
    put(QStringLiteral("p.jpg"), samples::jpeg(100, 80));
    const QString photo = record(QStringLiteral("77"), QStringLiteral("p.jpg"), {{5, QStringLiteral("Front")}, {8, QStringLiteral("PHOTO ID")}});
    f.SetImageData(photo);
    ASSERT_TRUE(shown());

    // Answered with No first: the key press raises the question, and nothing may reach the server.
    prompts.answer(zv::ui::IDNO, QStringLiteral("Are you sure you want to delete \"Front\"?"), QStringLiteral("Confirm"));
    f.setFocus();
    QTest::keyClick(&f, Qt::Key_Delete);
    EXPECT_TRUE(imaging.deletedImages.isEmpty());

    prompts.answer(zv::ui::IDYES, QStringLiteral("\"Front\""));
    f.actDelete->trigger();
    EXPECT_EQ(imaging.deletedImages, QStringList({"77"}));
    // One event for the one delete that succeeded. The count is still 1 after the refused delete
    // at the end, which must announce nothing.
    ASSERT_EQ(host.session()->firedEvents().size(), 1);
    EXPECT_EQ(host.session()->firedEvents().first().first, QStringLiteral("QUNTMAG.CHANGED.PHOTOID"));
    EXPECT_EQ(f.ImageData(), photo); // the listener reloads it

    // The reply is a status and a text parted by a caret; the part after it is what the second box
    // has to show.
    imaging.deleteReply = QStringLiteral("0^The image is locked");
    imaging.patientImages = {photo}; // still on file, as the list read again shows
    prompts.answer(zv::ui::IDYES, QStringLiteral("\"Front\""));
    prompts.answer(zv::ui::IDOK, QStringLiteral("An error occurred while attempting to delete the image: \r\n\r\nThe image is locked"));
    f.actDelete->trigger();
    EXPECT_EQ(host.session()->firedEvents().size(), 1);
}

// A delete whose reply is lost, run or not, or that finds the image gone already: the list
// read again says what stands; the tile's owner hears of a change only when one may be.
TEST_F(SingleImage, ADeleteWhoseAnswerDoesNotSayIsToldFromTheListReadAgain)
{
    imaging.keepsRecords = true;
    imaging.userKeys = {QStringLiteral("MAG DELETE")};
    const QString photo = record(QStringLiteral("77"), QStringLiteral("none"), {{5, QStringLiteral("Front")}, {7, QStringLiteral("64")},
                                                                        {8, QStringLiteral("PHOTO ID")}});
    const KeptAnswers answers = keepAnswers({QStringLiteral("MAGG IMAGE DELETE")});
    // A box tells of a delete only when its reply was lost, and the event is fired unless the
    // image is still on file. An image already gone elsewhere therefore gives the event without a
    // box.
    const struct
    {
        const char *name;
        std::function<void()> fault;
        QString told; // empty: none
        bool announced;
    } rows[] = {
        {"its reply lost, deleted", [&] { loseReply(QStringLiteral("MAGG IMAGE DELETE"), true); },
         QStringLiteral("The server did not answer, but the image \"Front\" was deleted."), true},
        {"its reply lost, not deleted", [&] { loseReply(QStringLiteral("MAGG IMAGE DELETE"), false); },
         QStringLiteral("The server did not answer, and the image \"Front\" is still on file: it was not deleted."), false},
        {"deleted elsewhere already", [&] { imaging.patientImages.clear(); }, {}, true},
        {"sent and never run", [&] { host.session()->neverRun(QStringLiteral("MAGG IMAGE DELETE")); },
         QStringLiteral("The server did not answer, and the image \"Front\" is still on file: it was not deleted."), false},
    };
    TfraImage &f = make();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Puts the working answers back, so that the fault of one row does not reach the next.
        answers.restore();
        imaging.patientImages = {photo};
        f.SetImageData(photo);
        // Events add up over the rows, so each row compares with the count at its start.
        const qsizetype fired = host.session()->firedEvents().size();
        // The fault is set up while the question is open, after the tile has its record and before
        // the delete is sent.
        prompts.answer(zv::ui::IDYES, QStringLiteral("\"Front\"")).during(row.fault);
        if (!row.told.isEmpty())
            prompts.answer(zv::ui::IDOK, row.told);
        f.actDelete->trigger();
        // Every queued answer was used, so each expected box really came up.
        EXPECT_TRUE(prompts.unused().isEmpty());
        EXPECT_EQ(host.session()->firedEvents().size() > fired, row.announced);
    }
}

// Another patient committed while the delete's reply was awaited (behind the reconnect question):
// the list read back is the first patient's, and the words name what it holds for that patient,
// never "nothing was deleted".
TEST_F(SingleImage, ALostDeleteIsToldForThePatientItBeganWithAfterAChange)
{
    imaging.keepsRecords = true;
    imaging.userKeys = {QStringLiteral("MAG DELETE")};
    const QString photo = record(QStringLiteral("77"), QStringLiteral("none"), {{5, QStringLiteral("Front")}, {7, QStringLiteral("64")},
                                                                        {8, QStringLiteral("PHOTO ID")}});
    const KeptAnswers answers = keepAnswers({QStringLiteral("MAGG IMAGE DELETE"), QStringLiteral("QUNTMAG PAT IMAGES")});
    // The same ending for all three outcomes: it names the patient the delete began with and the
    // one chosen since.
    const QString now = QStringLiteral(" for FIRST,PATIENT; the patient is now OTHER,PATIENT.");
    const struct
    {
        const char *name;
        bool ran;
        bool readable;
        QString told;
    } rows[] = {
        {"deleted", true, true, QStringLiteral("The server did not answer, but the image \"Front\" was deleted") + now},
        {"not deleted", false, true,
         QStringLiteral("The server did not answer, and the image \"Front\" is still on file: it was not deleted") + now
             + QStringLiteral(" You can delete it again.")},
        {"the list cannot be read", true, false,
         QStringLiteral("The server did not answer, and it cannot be told whether the image \"Front\" was deleted") + now},
    };
    TfraImage &f = make();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        answers.restore();
        // The handler below leaves patient 99 behind, so each row sets the first patient again.
        host.patient()->setDFN(42);
        host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
        imaging.patientImages = {photo};
        f.SetImageData(photo);
        // Fetched after the restore, so it is the working handler and not the replacement made by
        // the row before.
        const zv::testkit::VisitFixture::Handler remove = visit.handler(QStringLiteral("MAGG IMAGE DELETE"));
        // Plays the whole mishap inside the server call: the delete runs or not, the list may
        // become unreadable, another patient is committed, and the reply is lost. The tile can
        // learn the outcome only by reading the list again.
        visit.on(QStringLiteral("MAGG IMAGE DELETE"), [&, remove](const zv::testkit::FakeCall &call) {
            if (row.ran)
                remove(call);
            if (!row.readable)
                visit.onFailure(QStringLiteral("QUNTMAG PAT IMAGES"), QStringLiteral("Connection lost"));
            host.patient()->setDFN(99);
            host.patient()->setPatientName(QStringLiteral("OTHER,PATIENT"));
            host.patient()->fireCommitted();
            return zv::testkit::FakeReply::lost();
        });
        // Emptied here, so that the argument looked up below belongs to this row's delete.
        visit.clearLog();
        prompts.answer(zv::ui::IDYES, QStringLiteral("\"Front\""));
        prompts.answer(zv::ui::IDOK, row.told);
        f.actDelete->trigger();
        EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.messages().join(u'|'));
        EXPECT_FALSE(prompts.messages().last().contains(QStringLiteral("nothing was"))) << qPrintable(prompts.messages().last());
        // The list is read for 42, the patient the image belongs to, although 99 is the current
        // one by then.
        if (row.readable)
            EXPECT_EQ(visit.lastArgument(QStringLiteral("QUNTMAG PAT IMAGES")), QStringLiteral("42"));
    }
}

TEST_F(SingleImage, ARecordReplacedBehindTheQuestionIsNotDeleted)
{
    imaging.userKeys = {QStringLiteral("MAG DELETE")};
    TfraImage &f = make();
    f.SetImageData(record(QStringLiteral("77"), QStringLiteral("none"), {{7, QStringLiteral("64")}}));
    prompts.answer(zv::ui::IDYES, QStringLiteral("delete")).during([&] {
        // The patient changed while the box was open: the tile shows another photo now.
        host.patient()->fireCommitted();
        f.SetImageData(record(QStringLiteral("88"), QStringLiteral("none"), {{7, QStringLiteral("64")}}));
    });
    // The Yes was given for 77, but the tile holds 88 when the box closes. Neither may go: 77 is
    // no longer on show, and nobody was asked about 88.
    f.actDelete->trigger();
    EXPECT_TRUE(imaging.deletedImages.isEmpty());
    EXPECT_TRUE(host.session()->firedEvents().isEmpty());
}

// Enter and Del run the actions, so a server call failing behind them is reported in a box and
// stops there instead of leaving the event handler.
TEST_F(SingleImage, EnterAndDelRunTheActionsThroughTheGuard)
{
    imaging.userKeys = {QStringLiteral("MAG DELETE")};
    TfraImage &f = make();
    f.SetImageData(record(QStringLiteral("90"), QStringLiteral("none"), {{5, QStringLiteral("Scan")}, {7, QStringLiteral("64")}}));
    f.setFocus();
    visit.onFailure(QStringLiteral("QUNTMAG GET URL"), QStringLiteral("Connection lost"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("Connection lost"));
    // The failing call raises its error inside the key event. The queued box has to take it, and
    // nothing is opened.
    QTest::keyClick(&f, Qt::Key_Return);
    EXPECT_TRUE(opened.isEmpty());

    int deletes = 0;
    // Counts the action itself, which shows that the key goes through it and not around it.
    QObject::connect(f.actDelete, &QAction::triggered, [&] { ++deletes; });
    prompts.answer(zv::ui::IDNO, QStringLiteral("Are you sure you want to delete \"Scan\"?"));
    QTest::keyClick(&f, Qt::Key_Delete);
    EXPECT_EQ(deletes, 1);
    EXPECT_TRUE(imaging.deletedImages.isEmpty());
}

TEST_F(SingleImage, AnotherPatientBehindTheDeleteQuestionDeletesNothing)
{
    imaging.userKeys = {QStringLiteral("MAG DELETE")};
    TfraImage &f = make();
    f.SetImageData(record(QStringLiteral("77"), QStringLiteral("none"), {{5, QStringLiteral("Front")}, {7, QStringLiteral("64")}}));
    // The tile still holds record 77 when the box closes, so comparing records would notice
    // nothing; the change of patient alone has to stop the delete.
    prompts.answer(zv::ui::IDYES, QStringLiteral("\"Front\"")).during([&] {
        // The host committed another patient; the tile has not shown its photo yet.
        host.patient()->setDFN(99);
        host.patient()->setPatientName(QStringLiteral("OTHER,PATIENT"));
        host.patient()->fireCommitted();
    });
    prompts.answer(zv::ui::IDOK,
                   QStringLiteral("The patient changed to OTHER,PATIENT while the question was open; nothing was deleted."));
    f.actDelete->trigger();
    EXPECT_TRUE(imaging.deletedImages.isEmpty());
    EXPECT_TRUE(host.session()->firedEvents().isEmpty());
}

// The host let the photo tile go behind the question (its window is taken off the form, and
// freed once the question has closed): the delete stops, and nobody is asked anything more.
TEST_F(SingleImage, ATileTakenOffItsFormBehindTheDeleteQuestionDeletesNothing)
{
    imaging.userKeys = {QStringLiteral("MAG DELETE")};
    // Built by hand instead of with make(), because the tile has to sit in a parent window from
    // which it can be taken.
    auto form = std::make_unique<QWidget>();
    QPointer<QWidget> tile = new QWidget(form.get());
    auto *f = new TfraImage(tile);
    form->show();
    f->SetImageData(record(QStringLiteral("77"), QStringLiteral("none"), {{5, QStringLiteral("Front")}, {7, QStringLiteral("64")}}));
    prompts.answer(zv::ui::IDYES, QStringLiteral("\"Front\"")).during([&] {
        tile->hide();
        tile->setParent(nullptr);
        // The patient changes as well, which on a tile still in its form brings up a second box.
        // Here the question stays the only one.
        host.patient()->setDFN(99);
        host.patient()->fireCommitted();
    });
    f->actDelete->trigger();
    EXPECT_TRUE(imaging.deletedImages.isEmpty());
    EXPECT_EQ(prompts.shown().size(), 1);
    // Without a parent the tile is no longer freed with the form, so it is deleted here, once the
    // action has returned. The guarded pointer is null if it has gone already, and deleting null
    // does nothing.
    delete tile.data();
}

TEST_F(SingleImage, WithoutTheSharesCredentialsThePictureSaysWhyAndTheNextRecordAsksAgain)
{
    put(QStringLiteral("photo.jpg"), samples::jpeg(800, 600), samples::jpeg(96, 72));
    // Keeps the working handler, so that the share's credentials can be given again later in the
    // test.
    const zv::testkit::VisitFixture::Handler shares = visit.handler(QStringLiteral("QUNTMAG SHARE"));
    visit.onFailure(QStringLiteral("QUNTMAG SHARE"), QStringLiteral("Connection lost"));
    TfraImage &f = make();
    f.SetImageData(record(QStringLiteral("77"), QStringLiteral("photo.jpg")));
    ASSERT_TRUE(shown());
    EXPECT_EQ(QSize(f.Viewer->Image()->GetWidth(), f.Viewer->Image()->GetHeight()), QSize(96, 96)); // IMAGEBROKEN
    EXPECT_EQ(f.Viewer->toolTip(), QStringLiteral("The server did not give the image share's credentials: Connection lost"));

    visit.on(QStringLiteral("QUNTMAG SHARE"), shares);
    // The same record once more: the failure must not be remembered, and setting the record has to
    // ask for the credentials again.
    f.SetImageData(record(QStringLiteral("77"), QStringLiteral("photo.jpg")));
    ASSERT_TRUE(shown());
    // Both pictures are 96 wide, so the height decides: 72 is the abstract, 96 would be the broken
    // picture.
    EXPECT_EQ(QSize(f.Viewer->Image()->GetWidth(), f.Viewer->Image()->GetHeight()), QSize(96, 72));
    EXPECT_TRUE(f.Viewer->toolTip().isEmpty());
}
