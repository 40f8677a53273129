#include "imaging/forms/TfrmCaptureComplete.h"
#include "imaging/forms/TfrmImaging.h"

#include "controls/listviews/TzvListGroup.h"
#include "imaging/frames/ImagingResources.h"
#include "imaging/frames/TfraThumbnails.h"
#include "imaging/graphics/GraphicUtils.h"
#include "imaging/graphics/TGPImageThread.h"
#include "imaging/graphics/MainThreadQueue.h"
#include "platform/ui/Clock.h"
#include "testkit/UserInput.h"
#include "tests/imaging/ImagingShare.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidgetItem>

#include <cstring>
#include <functional>

using namespace zvImaging70;

namespace {

class PatientImages : public ImagingShare
{
protected:
    // Waits until every tile's preview is in and no download runs.
    static bool settled(TfrmImaging *window)
    {
        TfraThumbnails *frame = window->ThumbnailsFrame;
        return zv::testkit::waitFor(
            [&] {
                for (int i = 0; i < frame->TileCount(); ++i) {
                    if (frame->TileData(frame->Tile(i))->download)
                        return false;
                }
                return frame->PendingGraphics() == 0;
            },
            20000);
    }
    // F5 as the user presses it, in the active window.
    static void refresh(TfrmImaging *window)
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window->ThumbnailsFrame->lgThumbnails, Qt::Key_F5);
    }
    static QStringList texts(QTreeWidgetItem *item)
    {
        return {item->text(0), item->text(2)};
    }
};

} // namespace

TEST_F(PatientImages, TilesGroupedByClassWithTheirPreviews)
{
    put(QStringLiteral("consent.jpg"), samples::jpeg(800, 600), samples::jpeg(96, 72));
    put(QStringLiteral("note.png"), samples::png(300, 300), samples::png(40, 40));
    imaging.patientImages = {
        record(QStringLiteral("1"), QStringLiteral("consent.jpg"), {{5, QStringLiteral("Consent")}}),
        record(QStringLiteral("2"), QStringLiteral("note.png"), {{5, QStringLiteral("Wound")}, {8, QStringLiteral("NOTE")}}),
        record(QStringLiteral("3"), QStringLiteral("series"),
               {{5, QStringLiteral("Series")}, {8, QStringLiteral("NOTE")}, {15, QStringLiteral("3")}}),
        record(QStringLiteral("4"), QStringLiteral("x"),
               {{5, QStringLiteral("Odd count")}, {15, QStringLiteral("two")}, {3, QStringLiteral("\\\\share\\x.tif")}}),
        record(QStringLiteral("5"), QStringLiteral("pacs"), {{5, QStringLiteral("PACS study")}, {7, QStringLiteral("64")}}),
    };
    int ready = 0;
    TfrmImaging *window = TfrmImaging::Execute(QString(), QStringLiteral("Patient Images"));
    ASSERT_TRUE(window);
    QObject::connect(window->ThumbnailsFrame, &TfraThumbnails::ThumbnailReady, [&] { ++ready; });
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Patient Images"));
    TfraThumbnails *frame = window->ThumbnailsFrame;
    ASSERT_EQ(frame->TileCount(), 5);
    EXPECT_EQ(frame->lgThumbnails->GroupIds().size(), 2);
    EXPECT_EQ(frame->lgThumbnails->GroupHeader(0), QStringLiteral("General"));
    EXPECT_EQ(frame->lgThumbnails->GroupHeader(1), QStringLiteral("Progress Note"));
    EXPECT_EQ(frame->lgThumbnails->GetGroup(frame->Tile(1)), 1);
    EXPECT_EQ(texts(frame->Tile(0)), QStringList({"Consent", "Image Type: .jpg"}));
    EXPECT_EQ(texts(frame->Tile(2)), QStringList({"Series", "3 images in group"}));
    EXPECT_EQ(texts(frame->Tile(3)), QStringList({"Odd count", "Image Type: .tif"})); // no number counts 1
    EXPECT_EQ(texts(frame->Tile(4)), QStringList({"PACS study", "Image Type: Web link"})); // no file to name a type by
    EXPECT_TRUE(frame->Tile(0)->text(3).startsWith(QStringLiteral("Captured: ")));
    EXPECT_FALSE(frame->TileData(frame->Tile(4))->download); // an object is never downloaded

    ASSERT_TRUE(settled(window));
    EXPECT_EQ(ready, 4); // the object keeps its own picture; failed previews show the broken one
    // Each preview came with the digest credentials of location 1.
    for (const QString &line : share.accessLog()) {
        if (line.contains(QStringLiteral(" 200 ")))
            EXPECT_TRUE(line.contains(QStringLiteral("Digest"))) << qPrintable(line);
    }

    frame->lgThumbnails->setCurrentItem(frame->Tile(2));
    frame->popThumbnails->popup(QPoint(0, 0));
    EXPECT_EQ(frame->actOpen->text(), QStringLiteral("Open Image Group"));
    frame->popThumbnails->hide();
    frame->lgThumbnails->setCurrentItem(frame->Tile(3));
    EXPECT_EQ(frame->actOpen->text(), QStringLiteral("Open Image"));
}

TEST_F(PatientImages, PreviewsThatCannotBeReadShowTheBrokenPicture)
{
    put(QStringLiteral("torn.jpg"), samples::jpeg(80, 60), QByteArray("\xFF\xD8\xFF\xE0 torn", 9));
    put(QStringLiteral("doc.pdf"), samples::pdfPages(1), samples::pdfPages(1)); // reduced by the graphic's worker
    put(QStringLiteral("torn.pdf"), samples::pdfPages(1), QByteArray("%PDF-1.4 torn"));
    imaging.patientImages = {record(QStringLiteral("1"), QStringLiteral("torn.jpg")), record(QStringLiteral("2"), QStringLiteral("doc.pdf")),
                             record(QStringLiteral("3"), QStringLiteral("torn.pdf"))};
    TfrmImaging *window = TfrmImaging::Execute(QString(), QStringLiteral("Patient Images"));
    TfraThumbnails *frame = window->ThumbnailsFrame;
    QStringList ready;
    QObject::connect(frame, &TfraThumbnails::ThumbnailReady, [&](QTreeWidgetItem *item) { ready << item->text(0); });
    ASSERT_TRUE(settled(window)); // none waits for ever for a thumbnail its bytes cannot give
    ready.sort();
    EXPECT_EQ(ready, QStringList({"Image 1", "Image 2", "Image 3"}));
    const QImage broken = MakeThumbnailCell(ReadThumbnail(ImageBrokenData(), TfraThumbnails::ThumbnailSize), false);
    ASSERT_EQ(frame->ImageList().size(), 3);
    EXPECT_EQ(frame->ImageList().at(0), broken);
    EXPECT_NE(frame->ImageList().at(1), broken);
    EXPECT_NE(frame->ImageList().at(1), MakeThumbnailCell(PlaceholderPicture(), false));
    EXPECT_EQ(frame->ImageList().at(2), broken);
}

TEST_F(PatientImages, OpeningATileOpensItsViewerGroupOrAddress)
{
    put(QStringLiteral("a.png"), samples::png(120, 80));
    imaging.patientImages = {
        record(QStringLiteral("1"), QStringLiteral("a.png")),
        record(QStringLiteral("3"), QStringLiteral("series"), {{5, QStringLiteral("Series")}, {15, QStringLiteral("2")}}),
        record(QStringLiteral("5"), QStringLiteral("pacs"), {{7, QStringLiteral("64")}}),
    };
    imaging.groupImages.insert(QStringLiteral("3"), {record(QStringLiteral("31"), QStringLiteral("a.png")),
                                                    record(QStringLiteral("32"), QStringLiteral("a.png"))});
    imaging.urls.insert(QStringLiteral("5"), QStringLiteral("http://pacs.example/5"));
    TfrmImaging *window = TfrmImaging::Execute(QString(), QStringLiteral("Patient Images"));
    TfraThumbnails *frame = window->ThumbnailsFrame;
    QWidget *view = frame->lgThumbnails->viewport();
    const auto click = [&](int tile) {
        QTest::mouseClick(view, Qt::LeftButton, {}, frame->lgThumbnails->visualItemRect(frame->Tile(tile)).center());
        QCoreApplication::processEvents();
    };
    click(0);
    ASSERT_EQ(TfrmImageViewer::OpenViewers().size(), 1);
    EXPECT_EQ(TfrmImageViewer::OpenViewers().first()->ImageNumber(), QStringLiteral("1"));
    click(1);
    ASSERT_EQ(TfrmImaging::OpenLists().size(), 2);
    TfrmImaging *group = TfrmImaging::OpenLists().last();
    EXPECT_EQ(group->GroupKey(), QStringLiteral("3"));
    EXPECT_EQ(group->windowTitle(), QStringLiteral("Series"));
    EXPECT_EQ(group->ThumbnailsFrame->TileCount(), 2);
    click(2);
    EXPECT_EQ(opened, QList<QUrl>({QUrl(QStringLiteral("http://pacs.example/5"))}));
    // Beside the tiles nothing opens.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() - 2, view->height() - 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(TfrmImageViewer::OpenViewers().size(), 1);
    EXPECT_EQ(TfrmImaging::Execute(QStringLiteral("3"), QStringLiteral("Series")), group); // shown unchanged
    EXPECT_EQ(visit.countOf(QStringLiteral("QUNTMAG GROUP IMAGES")), 1);
    ASSERT_TRUE(settled(window));
    ASSERT_TRUE(settled(group));
}

// A fresh list takes the focus with its first tile current: the tile shows the focus mark, and
// the keys wait for the user to choose a tile (here Space) before they open or delete one.
TEST_F(PatientImages, TheFocusMarksTheFirstTileAndTheKeysActOnlyOnAChosenOne)
{
    imaging.userKeys = {QStringLiteral("MAG DELETE")};
    put(QStringLiteral("a.png"), samples::png(120, 80));
    // Two tiles alike: they differ on screen only by the focus mark.
    imaging.patientImages = {record(QStringLiteral("1"), QStringLiteral("a.png"), {{5, QStringLiteral("Scan")}}),
                             record(QStringLiteral("2"), QStringLiteral("a.png"), {{5, QStringLiteral("Scan")}})};
    TfrmImaging *window = TfrmImaging::Execute(QString(), QStringLiteral("Patient Images"));
    TfraThumbnails *frame = window->ThumbnailsFrame;
    ASSERT_TRUE(settled(window));
    ASSERT_TRUE(zv::testkit::activate(window));
    zv::TzvListGroup *list = frame->lgThumbnails;
    list->setFocus(); // as a window opening gives it: no key brought it
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(list->currentItem(), frame->Tile(0));
    EXPECT_TRUE(list->selectedItems().isEmpty());
    const auto tile = [&](int index) { return list->viewport()->grab(list->visualItemRect(frame->Tile(index))).toImage(); };
    EXPECT_FALSE(tile(0) == tile(1)) << "the first tile shows no focus mark";
    EXPECT_FALSE(frame->actOpen->isEnabled());
    EXPECT_FALSE(frame->actDelete->isEnabled());

    // Nothing chosen: Enter opens nothing, Del asks nothing (an unexpected box fails the test).
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(TfrmImageViewer::OpenViewers().isEmpty());
    EXPECT_TRUE(imaging.deletedImages.isEmpty());

    QTest::keyClick(list, Qt::Key_Space); // chooses the marked tile
    EXPECT_EQ(frame->GetCurrentItem(), imaging.patientImages.at(0));
    prompts.answer(zv::ui::IDNO, QStringLiteral("Are you sure you want to delete \"Scan\"?"), QStringLiteral("Confirm"));
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(imaging.deletedImages.isEmpty());
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(TfrmImageViewer::OpenViewers().size(), 1);
    EXPECT_EQ(TfrmImageViewer::OpenViewers().first()->ImageNumber(), QStringLiteral("1"));
}

TEST_F(PatientImages, RefreshAmidSlowDownloadsBringsNoLatePicture)
{
    for (int i = 0; i < 3; ++i)
        share.putFile(QStringLiteral("/slow/%1.abs").arg(i), QByteArray(40 * 1024, 'x'));
    for (int i = 0; i < 3; ++i) {
        QHash<int, QString> pieces{{2, QString::number(i)}, {4, share.url(QStringLiteral("/slow/%1.abs").arg(i))},
                                   {5, QStringLiteral("slow")}, {27, QStringLiteral("1")}};
        imaging.patientImages << zv::testkit::ImagingAnswers::record(pieces);
    }
    TfrmImaging *window = TfrmImaging::Execute(QString(), QStringLiteral("Patient Images"));
    TfraThumbnails *frame = window->ThumbnailsFrame;
    QStringList readyFor;
    QObject::connect(frame, &TfraThumbnails::ThumbnailReady, [&](QTreeWidgetItem *item) { readyFor << item->text(0); });
    ASSERT_GE(TWebDavThread::RunningDownloads() + TWebDavThread::QueuedDownloads(), 1);

    put(QStringLiteral("fast.png"), samples::png(60, 60));
    imaging.patientImages = {record(QStringLiteral("9"), QStringLiteral("fast.png"), {{5, QStringLiteral("fast")}})};
    refresh(window);
    ASSERT_EQ(frame->TileCount(), 1);
    ASSERT_TRUE(settled(window));
    QCoreApplication::processEvents();
    EXPECT_EQ(readyFor, QStringList({"fast"}));
    EXPECT_EQ(frame->TileCount(), 1);
}

TEST_F(PatientImages, DeleteFromATileAsksAndTellsTheHost)
{
    imaging.keepsRecords = true;
    imaging.userKeys = {QStringLiteral("MAG DELETE")};
    imaging.patientImages = {record(QStringLiteral("1"), QStringLiteral("pacs"), {{5, QStringLiteral("Old scan")}, {7, QStringLiteral("64")}}),
                             record(QStringLiteral("2"), QStringLiteral("pacs"), {{5, QStringLiteral("Kept scan")}, {7, QStringLiteral("64")}})};
    TfrmImaging *window = TfrmImaging::Execute(QString(), QStringLiteral("Patient Images"));
    TfraThumbnails *frame = window->ThumbnailsFrame;
    frame->lgThumbnails->setCurrentItem(frame->Tile(0));
    frame->lgThumbnails->setFocus();
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete \"Old scan\"?"), QStringLiteral("Confirm"))
        .during([&] {
            // Behind the box the list is loaded again and the patient changes.
            refresh(window);
            host.patient()->fireCommitted();
        });
    QTest::keyClick(frame->lgThumbnails, Qt::Key_Delete);
    EXPECT_EQ(imaging.deletedImages, QStringList({"1"}));
    ASSERT_EQ(host.session()->firedEvents().size(), 1);
    EXPECT_EQ(host.session()->firedEvents().first().first, QStringLiteral("QUNTMAG.CHANGED."));
    // The list is read again at once: the tile of the image deleted is gone.
    EXPECT_EQ(visit.countOf(QStringLiteral("QUNTMAG PAT IMAGES")), 3);
    ASSERT_EQ(frame->TileCount(), 1);
    EXPECT_EQ(frame->Tile(0)->text(0), QStringLiteral("Kept scan"));
    EXPECT_EQ(TfrmImaging::OpenLists().size(), 1);

    frame->SetReadOnly(true);
    frame->lgThumbnails->setCurrentItem(frame->Tile(0));
    EXPECT_FALSE(frame->actDelete->isEnabled());
}

// A delete from a tile, each way it can fail: the list is read again after it whatever it
// came to, a tile stays only for an image still on file, an image gone already counts as
// deleted, and a lost reply is told from what the list shows.
TEST_F(PatientImages, EachOutcomeOfADeleteIsToldAndTheListShowsWhatStands)
{
    imaging.keepsRecords = true;
    imaging.userKeys = {QStringLiteral("MAG DELETE")};
    const KeptAnswers kept = keepAnswers({QStringLiteral("MAGG IMAGE DELETE"), QStringLiteral("QUNTMAG PAT IMAGES")});
    const QString failed = QStringLiteral("An error occurred while attempting to delete the image: \r\n\r\n");
    const struct
    {
        const char *name;
        std::function<void()> fault; // while the question is open
        QString told;                // the box after it (a part); empty: none
        QStringList tiles;           // the descriptions listed afterwards
        bool announced;              // QUNTMAG.CHANGED. fired
    } rows[] = {
        {"deleted", [] {}, {}, {"Kept scan"}, true},
        {"deleted elsewhere already", [&] { imaging.patientImages.removeFirst(); }, {}, {"Kept scan"}, true},
        {"refused", [&] { failCall(QStringLiteral("MAGG IMAGE DELETE"), true); }, failed + QStringLiteral("The visit is locked"),
         {"Old scan", "Kept scan"}, false},
        {"never sent", [&] { failCall(QStringLiteral("MAGG IMAGE DELETE"), false); }, failed + QStringLiteral("connection lost"),
         {"Old scan", "Kept scan"}, false},
        {"its reply lost, deleted", [&] { loseReply(QStringLiteral("MAGG IMAGE DELETE"), true); },
         QStringLiteral("The server did not answer, but the image \"Old scan\" was deleted."), {"Kept scan"}, true},
        {"its reply lost, not deleted", [&] { loseReply(QStringLiteral("MAGG IMAGE DELETE"), false); },
         QStringLiteral("The server did not answer, and the image \"Old scan\" is still on file: it was not deleted. You can "
                        "delete it again."),
         {"Old scan", "Kept scan"}, false},
        {"its reply lost and the list not read", [&] {
             loseReply(QStringLiteral("MAGG IMAGE DELETE"), false);
             failCall(QStringLiteral("QUNTMAG PAT IMAGES"), false);
         },
         QStringLiteral("The server did not answer, and it cannot be told whether the image \"Old scan\" was deleted. The list "
                        "is read again: check it before you delete anything again."),
         {"Old scan", "Kept scan"}, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        kept.restore();
        TfrmImaging::CloseAllGroups();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        imaging.patientImages = {record(QStringLiteral("1"), QStringLiteral("pacs"), {{5, QStringLiteral("Old scan")}, {7, QStringLiteral("64")}}),
                                 record(QStringLiteral("2"), QStringLiteral("pacs"), {{5, QStringLiteral("Kept scan")}, {7, QStringLiteral("64")}})};
        const qsizetype fired = host.session()->firedEvents().size();
        TfrmImaging *window = TfrmImaging::Execute(QString(), QStringLiteral("Patient Images"));
        TfraThumbnails *frame = window->ThumbnailsFrame;
        frame->lgThumbnails->setCurrentItem(frame->Tile(0));
        prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete \"Old scan\"?")).during(row.fault);
        if (!row.told.isEmpty())
            prompts.answer(zv::ui::IDOK, row.told);
        frame->actDelete->trigger();
        EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.unused().join(QStringLiteral(" | ")));
        QStringList tiles;
        for (int i = 0; i < frame->TileCount(); ++i)
            tiles << frame->Tile(i)->text(0);
        EXPECT_EQ(tiles, row.tiles);
        EXPECT_EQ(host.session()->firedEvents().size() > fired, row.announced);
    }
}

TEST_F(PatientImages, TheAssociatedNoteAndAnEmptyList)
{
    imaging.patientImages = {record(QStringLiteral("1"), QStringLiteral("p"), {{7, QStringLiteral("64")}, {25, QStringLiteral("8925;456")}}),
                             record(QStringLiteral("2"), QStringLiteral("p"), {{7, QStringLiteral("64")}})};
    TfrmImaging *window = TfrmImaging::Execute(QStringLiteral("0"), QStringLiteral("Patient Images"));
    TfraThumbnails *frame = window->ThumbnailsFrame;
    const auto documentEnabled = [&](int tile) {
        frame->lgThumbnails->setCurrentItem(frame->Tile(tile));
        Q_EMIT frame->PopupAboutToShow();
        return window->mnuShowDocument->isEnabled();
    };
    EXPECT_FALSE(documentEnabled(1));
    EXPECT_TRUE(documentEnabled(0));
    window->mnuShowDocument->trigger();
    ASSERT_EQ(host.session()->firedEvents().size(), 1);
    EXPECT_EQ(host.session()->firedEvents().first(), std::make_pair(QStringLiteral("EXTNOTE"), QStringLiteral("0^-456")));

    prompts.answer(zv::ui::IDOK, QStringLiteral("There are no images to display."));
    QPointer<TfrmImaging> empty = TfrmImaging::Execute(QStringLiteral("77"), QStringLiteral("Empty group"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(empty);
    EXPECT_EQ(TfrmImaging::OpenLists().size(), 1);
}

TEST_F(PatientImages, CaptureCompleteAsksForMore)
{
    prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &d) {
        EXPECT_EQ(d.findChild<QLabel *>(QStringLiteral("lblTitle"))->text(), QStringLiteral("Image Saved."));
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("btnMore")), Qt::LeftButton);
    });
    EXPECT_TRUE(TfrmCaptureComplete::Execute(QStringLiteral("Image Saved.")));
    prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &d) { d.reject(); });
    EXPECT_FALSE(TfrmCaptureComplete::Execute(QStringLiteral("Image Group Saved.")));
    EXPECT_EQ(TfrmCaptureComplete().lblTitle->text(), QStringLiteral("Image sucessfully imported."));
}

TEST_F(PatientImages, UnderTheDeleteQuestionTheQueueTicksAndThePatientChangeClosesTheViewerOnce)
{
    imaging.userKeys = {QStringLiteral("MAG DELETE")};
    put(QStringLiteral("kept.png"), samples::png(200, 150), samples::png(40, 30));
    imaging.patientImages = {record(QStringLiteral("1"), QStringLiteral("kept.png"), {{5, QStringLiteral("Kept scan")}})};
    TfrmImaging *window = TfrmImaging::Execute(QString(), QStringLiteral("Patient Images"));
    ASSERT_TRUE(settled(window));
    TfraThumbnails *frame = window->ThumbnailsFrame;
    QPointer<TfrmImageViewer> viewer = TfrmImageViewer::Execute(imaging.patientImages.first(), true);
    int closes = 0;
    QObject::connect(viewer.data(), &QObject::destroyed, [&] { ++closes; });
    const IGraphicPtr other = samples::graphicOf(samples::png(64, 48));
    ASSERT_TRUE(samples::settled(other));
    frame->lgThumbnails->setCurrentItem(frame->Tile(0));
    bool turnedUnderTheBox = false;
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete \"Kept scan\"?"), QStringLiteral("Confirm"))
        .during([&] {
            other->RotateRight();
            host.patient()->fireCommitted();
            const std::shared_ptr<MainThreadQueue> queue = MainThreadQueue::instance();
            turnedUnderTheBox = zv::testkit::waitFor([&] {
                queue->MainThreadTimerProc(queue->tickCountMs() - 10 * MainThreadQueue::TimerPeriodMs);
                return other->GetWidth() == 48 && !other->GetBusy();
            });
        });
    QTest::keyClick(frame->lgThumbnails, Qt::Key_Delete);
    EXPECT_TRUE(turnedUnderTheBox);
    EXPECT_EQ(imaging.deletedImages, QStringList({"1"}));
    ASSERT_TRUE(zv::testkit::waitFor([&] { return !viewer; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(TfrmImaging::OpenLists(), QList<TfrmImaging *>({window})); // a patient change closes viewers only
}

// Without the share's credentials (the server's "QUNTMAG SHARE" failed) the list still opens:
// each preview is the broken picture and its tile says why, and a refresh asks the server again.
TEST_F(PatientImages, PreviewsWithoutTheSharesCredentialsSayWhyAndARefreshAsksAgain)
{
    put(QStringLiteral("consent.jpg"), samples::jpeg(800, 600), samples::jpeg(96, 72));
    imaging.patientImages = {record(QStringLiteral("1"), QStringLiteral("consent.jpg")),
                             record(QStringLiteral("2"), QStringLiteral("consent.jpg"))};
    const zv::testkit::VisitFixture::Handler shares = visit.handler(QStringLiteral("QUNTMAG SHARE"));
    visit.onFailure(QStringLiteral("QUNTMAG SHARE"), QStringLiteral("Connection lost"));
    TfrmImaging *window = TfrmImaging::Execute(QString(), QStringLiteral("Patient Images"));
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    TfraThumbnails *frame = window->ThumbnailsFrame;
    ASSERT_EQ(frame->TileCount(), 2);
    ASSERT_TRUE(settled(window));
    const QImage broken = MakeThumbnailCell(ReadThumbnail(ImageBrokenData(), TfraThumbnails::ThumbnailSize), false);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(frame->ImageList().at(i), broken);
        EXPECT_TRUE(frame->Tile(i)->toolTip(0).startsWith(
            QStringLiteral("The server did not give the image share's credentials: Connection lost")))
            << qPrintable(frame->Tile(i)->toolTip(0));
    }
    EXPECT_TRUE(share.accessLog().isEmpty()); // nothing was asked of the share

    visit.on(QStringLiteral("QUNTMAG SHARE"), shares);
    refresh(window);
    ASSERT_TRUE(settled(window));
    ASSERT_EQ(frame->TileCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(frame->ImageList().at(i), broken);
        EXPECT_TRUE(frame->Tile(i)->toolTip(0).isEmpty());
    }
}

// Enter on a study's tile does what a double click on it does: its address is opened once, and
// with no browser to show it the window says so once.
TEST_F(PatientImages, EnterOnAStudyTileDoesWhatADoubleClickDoes)
{
    put(QStringLiteral("a.png"), samples::png(120, 80));
    imaging.patientImages = {record(QStringLiteral("1"), QStringLiteral("a.png")),
                             record(QStringLiteral("5"), QStringLiteral("pacs"), {{5, QStringLiteral("PACS study")}, {7, QStringLiteral("64")}})};
    const QUrl study(QStringLiteral("https://pacs.example/study?id=5"));
    imaging.urls.insert(QStringLiteral("5"), study.toString());
    const TShellOpener working = SetShellOpener([this](const QUrl &url) {
        opened << url;
        return false;
    });
    TfrmImaging *window = TfrmImaging::Execute(QString(), QStringLiteral("Patient Images"));
    TfraThumbnails *frame = window->ThumbnailsFrame;
    ASSERT_TRUE(zv::testkit::activate(window));
    ASSERT_TRUE(settled(window));
    QTreeWidget *list = frame->lgThumbnails;
    const struct
    {
        const char *name;
        std::function<void()> gesture;
    } rows[] = {
        {"a double click",
         [&] {
             const QPoint at = list->viewport()->mapTo(window, list->visualItemRect(frame->Tile(1)).center());
             QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, at);
         }},
        {"Return", [&] { QTest::keyClick(list, Qt::Key_Return); }},
        {"Enter on the keypad", [&] { QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        list->setCurrentItem(frame->Tile(0));
        list->clearSelection();
        list->setFocus();
        if (std::strcmp(row.name, "a double click") != 0)
            QTest::keyClick(list, Qt::Key_Right); // the keys act on a tile the user chose
        opened.clear();
        prompts.clearShown();
        prompts.answer(zv::ui::IDOK, QStringLiteral("No web browser could be started to show this image."));
        row.gesture();
        QCoreApplication::processEvents();
        EXPECT_EQ(opened, QList<QUrl>({study}));
        EXPECT_EQ(prompts.messages().size(), 1);
        EXPECT_EQ(frame->GetCurrentItem(), imaging.patientImages.at(1));
    }
    EXPECT_TRUE(TfrmImageViewer::OpenViewers().isEmpty());
    SetShellOpener(working);
}

// A study opened through its address when no web browser can be started says so in the window
// (the desktop writes its reason to the terminal alone), without the address's credentials.
TEST_F(PatientImages, AStudyNoBrowserCanShowSaysSo)
{
    imaging.patientImages = {record(QStringLiteral("5"), QStringLiteral("pacs"), {{7, QStringLiteral("64")}})};
    imaging.urls.insert(QStringLiteral("5"), QStringLiteral("https://viewer:s3cret@pacs.example/study?id=5"));
    const TShellOpener working = SetShellOpener([this](const QUrl &url) {
        opened << url;
        return false;
    });
    TfrmImaging *window = TfrmImaging::Execute(QString(), QStringLiteral("Patient Images"));
    TfraThumbnails *frame = window->ThumbnailsFrame;
    frame->lgThumbnails->setCurrentItem(frame->Tile(0));
    prompts.answer(zv::ui::IDOK, QStringLiteral("No web browser could be started to show this image. Set a default web "
                                                "browser, then open the image again.\r\n\r\nIts address: "
                                                "https://pacs.example/study?id=5"));
    frame->actOpen->trigger();
    EXPECT_EQ(opened.size(), 1);
    ASSERT_FALSE(prompts.messages().isEmpty());
    EXPECT_FALSE(prompts.messages().last().contains(QStringLiteral("s3cret")));
    SetShellOpener(working);
}

// The images window opens over the window it was opened from and all of it on the screen,
// though that window sits at the foot of the screen; a group's window opened from it steps down
// and right of it, on the screen too.
TEST_F(PatientImages, TheWindowsOpenOverTheirOpenerAndOnTheScreen)
{
    imaging.patientImages = {record(QStringLiteral("1"), QStringLiteral("a.png")),
                             record(QStringLiteral("3"), QStringLiteral("series"), {{15, QStringLiteral("2")}})};
    imaging.groupImages.insert(QStringLiteral("3"), {record(QStringLiteral("31"), QStringLiteral("a.png"))});
    QWidget opener;
    const QRect area = opener.screen()->availableGeometry();
    opener.setGeometry(area.center().x() - 180, area.bottom() - 80, 360, 60);
    ASSERT_TRUE(zv::testkit::activate(&opener));
    TfrmImaging *window = TfrmImaging::Execute(QString(), QStringLiteral("Patient Images"));
    ASSERT_TRUE(window && window->isVisible());
    EXPECT_TRUE(area.contains(window->frameGeometry())) << window->frameGeometry().y() << " " << area.bottom();
    EXPECT_NEAR(window->geometry().center().x(), opener.geometry().center().x(), 2);

    ASSERT_TRUE(zv::testkit::activate(window));
    TfrmImaging *group = TfrmImaging::Execute(QStringLiteral("3"), QStringLiteral("Series"));
    ASSERT_TRUE(group && group->isVisible());
    EXPECT_TRUE(area.contains(group->frameGeometry()));
    EXPECT_NE(group->pos(), window->pos());
    ASSERT_TRUE(settled(window));
    ASSERT_TRUE(settled(group));
}
