/*
 * Drives the image viewer window from outside, the way a user and the host program would. A test
 * usually puts a sample file on the test share, builds a record string naming it and hands that to
 * TfrmImageViewer::Execute, which returns while the picture is still being fetched. The test then
 * waits for the picture or for the window's end, and checks widgets, message boxes and the list of
 * open viewers. Expected boxes have to be given their answer before the step that raises them, and
 * code meant to run while a box is open is attached to that answer. Viewers expected to close are
 * mostly held in a QPointer, because closing deletes the window a little later.
 */
#include "imaging/forms/TfrmImageViewer.h"

#include "imaging/frames/TfraImageFrame.h"
#include "imaging/graphics/TzvGraphicScrollBox.h"
#include "imaging/graphics/MainThreadQueue.h"
#include "imaging/webdav/ShareTransfer.h"
#include "platform/ui/Clock.h"
#include "testkit/UserInput.h"
#include "testkit/webdav/SilentShare.h"
#include "tests/imaging/ImagingShare.h"
#include "tests/imaging/TransferWindow.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace zvImaging70;

namespace {

class ImageViewer : public ImagingShare
{
protected:
    // Waits until the viewer's picture has loaded and its worker is idle.
    static bool loaded(TfrmImageViewer *viewer)
    {
        // Download, decoding and later work on the picture end at different moments, so no single
        // flag is enough. The graphic can still be null early on, which is why it is tested before
        // its methods are called. The result is false if the wait runs out, so callers assert it
        // before they touch the picture.
        return zv::testkit::waitFor([&] {
            const IGraphicPtr &g = viewer->imgFrame->Graphic();
            return !viewer->IsDownloading() && g && g->GetLoaded() && !g->GetBusy() && !viewer->imgFrame->Viewer->GetBusy();
        });
    }
};

} // namespace

TEST(ImageViewerPlace, PlacementFollowsTheWorkArea)
{
    // The window keeps 50 pixels free above and below the work area and takes a width of about
    // 0.773 of its height, centred. For 1600 x 1000 the height is 1000 - 100 = 900, the width 695
    // and the left edge (1600 - 695) / 2 = 452, rounded down. On the second monitor the work
    // area's own origin is added: 1920 + (1920 - 726) / 2 = 2517 and 40 + 50 = 90.
    const struct
    {
        QRect work;
        QRect placed;
    } rows[] = {
        {{0, 0, 1600, 1000}, {452, 50, 695, 900}},
        {{0, 0, 1280, 800}, {369, 50, 541, 700}},
        {{1920, 40, 1920, 1040}, {2517, 90, 726, 940}}, // a second monitor under a top panel
    };
    for (const auto &row : rows) {
        // The three work areas differ in height, so the height alone identifies the row in a
        // failure message.
        SCOPED_TRACE(row.work.height());
        EXPECT_EQ(TfrmImageViewer::Placement(row.work), row.placed);
    }
    // Fitted to a 400 x 300 picture with 60 pixels of frame around a 500 x 500 viewer.
    const QSize window(560, 620), client(500, 500), monitor(1920, 1080);
    // The frame is window minus client, here 60 wide and 120 high, and 2 more pixels are added
    // each way: 400 + 60 + 2 = 462 and 300 + 120 + 2 = 422.
    EXPECT_EQ(TfrmImageViewer::FittedSize(window, client, {400, 300}, 300, monitor), QSize(462, 422));
    EXPECT_EQ(TfrmImageViewer::FittedSize(window, client, {400, 10}, 300, monitor), QSize(462, 132));
    // 100 + 62 gives 162, below the minimum width of 300 passed in, so the width is raised to 300.
    // The height stays at 100 + 122 = 222.
    EXPECT_EQ(TfrmImageViewer::FittedSize(window, client, {100, 100}, 300, monitor), QSize(300, 222));
    // A picture larger than the screen is capped at two thirds of the monitor: 1920 x 2/3 = 1280
    // and 1080 x 2/3 = 720.
    EXPECT_EQ(TfrmImageViewer::FittedSize(window, client, {4000, 3000}, 300, monitor), QSize(1280, 720));
    // With a client height of 610 the frame is just 10 high, so a picture of height 0 would give 0
    // + 10 + 2 = 12. The height has a floor of its own, 100.
    EXPECT_EQ(TfrmImageViewer::FittedSize(window, {500, 610}, {400, 0}, 300, monitor), QSize(462, 100));
}

TEST_F(ImageViewer, OneWindowPerImageWithItsHeading)
{
    put(QStringLiteral("scan.png"), samples::png(400, 300));
    // The numbered pairs set single fields of the record. Field 5 becomes the window title, and
    // field 9 appears in the info line after the dash.
    const QString scan = record(QStringLiteral("77"), QStringLiteral("scan.png"),
                                {{5, QStringLiteral("Chest scan")}, {9, QStringLiteral("CHEST")}});
    TfrmImageViewer *viewer = TfrmImageViewer::Execute(scan, true);
    ASSERT_TRUE(loaded(viewer));
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Chest scan"));
    EXPECT_TRUE(viewer->lblInfo->text().startsWith(QStringLiteral("General - CHEST\nCaptured: ")));
    // The record has no field 25, so there is no note to ask for and the button stays hidden.
    EXPECT_FALSE(viewer->btnReport->isVisible());
    EXPECT_FALSE(viewer->btnOpen->isVisible()); // no QUNTMAGSAV
    // The view is logged once with the record's id, 77, as its last piece. The count is checked
    // again after the second Execute, which must not log another view.
    EXPECT_EQ(imaging.viewLog, QStringList({"IMG^42^77"}));
    // The window was fitted to the picture, so 400 pixels are shown at their own size without
    // scaling.
    EXPECT_DOUBLE_EQ(viewer->imgFrame->Viewer->Scale(), 1);
    EXPECT_EQ(viewer->imgFrame->Viewer->GetViewWidth(), 400);

    // Opening the same record again has to find the existing window and restore it, even from the
    // minimized state, without a second download.
    viewer->showMinimized();
    EXPECT_EQ(TfrmImageViewer::Execute(scan, true), viewer);
    EXPECT_FALSE(viewer->isMinimized());
    EXPECT_EQ(imaging.viewLog.size(), 1);
    EXPECT_FALSE(viewer->IsDownloading());
    EXPECT_EQ(TfrmImageViewer::OpenViewers().size(), 1);
}

TEST_F(ImageViewer, EscapeClosesTheWindowWhereverTheFocusIs)
{
    // Without this key the external viewer's button is hidden, and a hidden widget cannot take the
    // focus for the second row.
    host.user()->setKey(QStringLiteral("QUNTMAGSAV"), true);
    put(QStringLiteral("scan.png"), samples::png(400, 300));
    const struct
    {
        const char *name;
        // The lambdas return different widget classes. The declared return type converts them to
        // QWidget *, so that one loop can treat them alike.
        std::function<QWidget *(TfrmImageViewer *)> focus;
    } rows[] = {
        {"the picture", [](TfrmImageViewer *v) { return v->imgFrame->Viewer; }},
        {"the external viewer's button", [](TfrmImageViewer *v) { return v->btnOpen; }},
        {"Close", [](TfrmImageViewer *v) { return v->btnClose; }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The window is deleted within the loop, so a QPointer is needed to see it go. The same
        // record is opened afresh for the next row.
        QPointer<TfrmImageViewer> viewer = TfrmImageViewer::Execute(record(QStringLiteral("77"), QStringLiteral("scan.png")), true);
        ASSERT_TRUE(loaded(viewer));
        // Qt reports a focus widget just for the active window, so without this step the focus
        // assertion below could not hold.
        ASSERT_TRUE(zv::testkit::activate(viewer));
        QWidget *focus = row.focus(viewer);
        focus->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), focus);
        // Another key closes nothing.
        QTest::keyClick(focus, Qt::Key_A);
        EXPECT_EQ(TfrmImageViewer::OpenViewers().size(), 1);
        QTest::keyClick(focus, Qt::Key_Escape);
        // The viewer leaves the open list as soon as Escape is handled, while the object itself is
        // deleted later. That is why the deletion is waited for separately.
        EXPECT_TRUE(TfrmImageViewer::OpenViewers().isEmpty());
        ASSERT_TRUE(zv::testkit::waitFor([&] { return !viewer; }));
    }
}

TEST_F(ImageViewer, RotatesZoomsAndPagesThroughTiffsAndDocuments)
{
    put(QStringLiteral("five.tif"), samples::tiff(5, 300, 200));
    put(QStringLiteral("doc.pdf"), samples::pdf({{612, 792, {}}, {792, 612, QStringLiteral("90")}}));
    TfrmImageViewer *tiff = TfrmImageViewer::Execute(record(QStringLiteral("1"), QStringLiteral("five.tif")), true);
    ASSERT_TRUE(loaded(tiff));
    TfraImageFrame *frame = tiff->imgFrame;
    // The visibility of the paging action depends on the page count, so the actions are brought up
    // to date before it is checked.
    frame->UpdateActions();
    EXPECT_TRUE(frame->actNext->isVisible());
    // Changing the page and turning it are finished by the picture's worker, so the test waits for
    // the graphic to settle before it reads the result.
    samples::settleAfter(frame->Graphic(), [&] { frame->actNext->trigger(); });
    EXPECT_EQ(frame->Viewer->GetActiveFrame(), 2);
    samples::settleAfter(frame->Graphic(), [&] { frame->actRotateRight->trigger(); });
    // Page 2 measures 301 x 200 before the turn. Getting 200 x 301 therefore shows that the second
    // page was turned, not the first, which is 300 wide.
    EXPECT_EQ(QSize(frame->Graphic()->GetWidth(), frame->Graphic()->GetHeight()), QSize(200, 301));
    frame->actZoomIn->trigger();
    EXPECT_DOUBLE_EQ(frame->Viewer->Scale(), 2);

    TfrmImageViewer *pdf = TfrmImageViewer::Execute(record(QStringLiteral("2"), QStringLiteral("doc.pdf")), true);
    // Another record id gets another window, and the first one stays open beside it.
    ASSERT_NE(pdf, tiff);
    ASSERT_TRUE(loaded(pdf));
    EXPECT_EQ(pdf->imgFrame->Graphic()->GetMimeType(), QStringLiteral("application/pdf"));
    EXPECT_EQ(pdf->imgFrame->Graphic()->GetFrameCount(), 2);
    // Page numbers count from 1 here, as with the active frame above. The page is drawn at one
    // pixel per point, so 792 x 612 turned by 90 degrees comes out as 612 x 792.
    samples::settleAfter(pdf->imgFrame->Graphic(), [&] { pdf->imgFrame->PageClick(2); });
    // The second page's own /Rotate 90 turns it upright.
    EXPECT_EQ(QSize(pdf->imgFrame->Graphic()->GetWidth(), pdf->imgFrame->Graphic()->GetHeight()), QSize(612, 792));
}

TEST_F(ImageViewer, TheNoteButtonAsksTheHostForTheNote)
{
    put(QStringLiteral("n.png"), samples::png(100, 100));
    TfrmImageViewer *viewer = TfrmImageViewer::Execute(
        record(QStringLiteral("5"), QStringLiteral("n.png"), {{25, QStringLiteral("8925;123")}, {8, QStringLiteral("NOTE")}}), true);
    ASSERT_TRUE(loaded(viewer));
    EXPECT_TRUE(viewer->btnReport->isVisible());
    EXPECT_TRUE(viewer->lblInfo->text().startsWith(QStringLiteral("Progress Note - ")));
    // The viewer does not show the note itself but fires an event for the host. Field 25 holds
    // "8925;123", and the part after the semicolon is passed on with a minus sign, giving
    // "0^-123".
    QTest::mouseClick(viewer->btnReport, Qt::LeftButton);
    ASSERT_EQ(host.session()->firedEvents().size(), 1);
    EXPECT_EQ(host.session()->firedEvents().first(), std::make_pair(QStringLiteral("EXTNOTE"), QStringLiteral("0^-123")));
}

TEST_F(ImageViewer, FailuresSayWhatAndCloseTheWindow)
{
    share.putFile(QStringLiteral("/share/odd.bin"), "no picture in here");
    // The data begins with the start bytes of a JPEG, so its type can be recognized, yet there is
    // no picture behind them. The length of 12 counts 4 marker bytes, 7 characters of text and the
    // closing zero of the literal.
    share.putFile(QStringLiteral("/share/broken.jpg"), QByteArray("\xFF\xD8\xFF\xE0 broken", 12));
    // The size announced in the header is enough to refuse the picture. At 4 bytes a pixel, 40000
    // x 40000 takes 6,400,000,000 bytes, which is 6104 MB after rounding.
    share.putFile(QStringLiteral("/share/huge.png"), samples::pngHead(40000, 40000));
    share.putFile(QStringLiteral("/basic/plain.png"), samples::png(40, 30));
    // The rows keep a bare pointer into this array, so it has to outlive the table.
    const QByteArray basic = share.url(QStringLiteral("/basic/plain.png")).toUtf8();
    // Network advice only where nothing answered: for the rest it cannot help.
    const QString network = QStringLiteral("Check the network connection");
    const struct
    {
        const char *name;
        const char *file;
        // A given address goes into field 3 of the record and replaces the one built from the
        // share and the file name. A null pointer leaves the field out.
        const char *address; // when not the share's
        // Matched as a part of the message, because some texts go on with details that depend on
        // the system, such as the reason for a refused connection.
        const char *reason;
    } rows[] = {
        {"missing", "missing.png", nullptr, "The image share answered \"404 Not Found\" when the image was asked for."},
        {"unreadable", "odd.bin", nullptr, "Unknown or unsupported image type."},
        {"a JPEG that does not decode", "broken.jpg", nullptr, "Unknown or unsupported image type."},
        {"too large", "huge.png", nullptr, "This picture is too large to open: 40000 x 40000 pixels take 6104 MB"},
        {"no share there", "gone.png", "http://127.0.0.1:1/share/gone.png",
         "The image could not be downloaded from the image share: "},
        {"a share that takes the password only by Basic login over http", "plain.png", basic.constData(),
         "asks for the password in plain text (Basic login over http), so it was not sent. The share needs an https "
         "address, or Digest login."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        prompts.answer(zv::ui::IDOK, QStringLiteral("An error occured while loading this image.\r\n\r\n"));
        QHash<int, QString> more;
        if (row.address)
            more.insert(3, QString::fromLatin1(row.address));
        QPointer<TfrmImageViewer> viewer =
            TfrmImageViewer::Execute(record(QStringLiteral("9"), QString::fromLatin1(row.file), more), true);
        // The window may be just hidden or already deleted at this point, and either ends the
        // wait.
        ASSERT_TRUE(zv::testkit::waitFor([&] { return !viewer || !viewer->isVisible(); }));
        EXPECT_TRUE(prompts.messages().last().contains(QString::fromLatin1(row.reason))) << qPrintable(prompts.messages().last());
        // Both sides are booleans: the advice must be present in the row where nothing answers and
        // absent from the others.
        EXPECT_EQ(prompts.messages().last().contains(network), QLatin1String(row.name) == QLatin1String("no share there"))
            << qPrintable(prompts.messages().last());
        // Deferred deletions are delivered here by hand, so that the next row starts without a
        // window left over from this one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(TfrmImageViewer::OpenViewers().isEmpty());
    }
}

// An image on a share that does not answer: the viewer waits on it with the transfer window,
// its heading drawn; Cancel says the image was not fetched, the stall time gives it up with
// the network's words, and closing the viewer stops the wait. The window goes each time.
TEST_F(ImageViewer, AnImageOnAShareThatDoesNotAnswerIsWaitedForWithCancel)
{
    zv::testkit::SilentShare silent;
    ASSERT_TRUE(silent.isRunning());
    // One second keeps the test short, and it is the number quoted in the second row's message.
    const zvImaging70::testing::StallOf stall(1);
    enum Way { Cancel, Stall, Close };
    const struct
    {
        const char *name;
        Way way;
        // An empty text means that no box is expected, as when the user closes the viewer and
        // needs no explanation.
        QString told;
    } rows[] = {
        {"Cancel", Cancel, QStringLiteral("The image \"Image 9\" was not fetched: its transfer from the image share was stopped.")},
        {"the stall time", Stall,
         QStringLiteral("An error occured while loading this image.\r\n\r\nThe image could not be downloaded from the image "
                        "share: no answer from the share in 1 second")},
        {"the viewer closed", Close, QString()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QPointer<TfrmImageViewer> viewer;
        bool waited = false;
        // Registered before Execute, since the transfer window appears while the download waits.
        // The callback reads the viewer variable by reference, and waited becomes true only if
        // Execute has already returned and filled it. In the stall row it presses nothing and
        // leaves the end to the timer.
        zvImaging70::testing::whenTransferShows([&](QWidget &transfer) {
            waited = viewer && viewer->IsDownloading() && viewer->isVisible();
            if (row.way == Cancel)
                QTest::mouseClick(transfer.findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
            else if (row.way == Close && viewer)
                viewer->close();
        });
        if (!row.told.isEmpty())
            prompts.answer(zv::ui::IDOK, row.told);
        viewer = TfrmImageViewer::Execute(record(QStringLiteral("9"), QStringLiteral("x.png"),
                                                 {{3, silent.url(QStringLiteral("/share/x.png"))}}),
                                          true);
        ASSERT_TRUE(viewer);
        // Execute has returned although the share is silent, so opening a picture does not block
        // its caller.
        EXPECT_TRUE(viewer->IsDownloading());
        ASSERT_TRUE(zv::testkit::waitFor([&] {
            // The deletion is delivered inside the polling, because otherwise the pointer might
            // not turn null while the test waits. The 20 seconds leave ample room for the stall
            // time of 1 second.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !viewer;
        }, 20000));
        EXPECT_TRUE(waited);
        // An answer left over would mean that the expected box did not come up.
        EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.messages().join(u'|'));
        EXPECT_FALSE(ShareTransfer::Running());
        EXPECT_TRUE(TfrmImageViewer::OpenViewers().isEmpty());
    }
}

TEST_F(ImageViewer, AShareTheServerDidNotNameIsReportedAndTriedAgainAtTheNextOpen)
{
    put(QStringLiteral("scan.png"), samples::png(120, 90));
    const QString scan = record(QStringLiteral("77"), QStringLiteral("scan.png"));
    // The working handler has to be saved before the failure replaces it, so that it can be put
    // back for the second attempt.
    const zv::testkit::VisitFixture::Handler shares = visit.handler(QStringLiteral("QUNTMAG SHARE"));
    visit.onFailure(QStringLiteral("QUNTMAG SHARE"), QStringLiteral("Connection lost"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("An error occured while loading this image.\r\n\r\nThe server did not give the "
                                                "image share's credentials: Connection lost"));
    QPointer<TfrmImageViewer> failed = TfrmImageViewer::Execute(scan, true);
    ASSERT_TRUE(zv::testkit::waitFor([&] { return !failed; }));
    EXPECT_TRUE(TfrmImageViewer::OpenViewers().isEmpty());
    EXPECT_TRUE(imaging.viewLog.isEmpty()); // nothing was viewed

    // The failed answer must not be remembered: with the handler back, the same record opens
    // normally and the credentials are asked for again.
    visit.on(QStringLiteral("QUNTMAG SHARE"), shares);
    TfrmImageViewer *viewer = TfrmImageViewer::Execute(scan, true);
    ASSERT_TRUE(loaded(viewer));
    EXPECT_EQ(viewer->imgFrame->Graphic()->GetWidth(), 120);
}

TEST_F(ImageViewer, APatientChangeBehindTheErrorBoxClosesTheViewerOnceAfterIt)
{
    int closes = 0;
    // The function given to during runs while the box is open. Events are processed there to give
    // the close a chance to happen too early, which the check after it would catch.
    prompts.answer(zv::ui::IDOK, QStringLiteral("An error occured while loading this image.")).during([&] {
        host.patient()->fireCommitted();
        QCoreApplication::processEvents();
        EXPECT_EQ(TfrmImageViewer::OpenViewers().size(), 1); // not while its box is open
    });
    QPointer<TfrmImageViewer> viewer = TfrmImageViewer::Execute(record(QStringLiteral("9"), QStringLiteral("missing.png")), true);
    // The connection can still be made here because the load fails after Execute has returned. The
    // counter is captured by reference, so the test must not end before the viewer is gone, which
    // the wait below ensures.
    QObject::connect(viewer.data(), &QObject::destroyed, [&] { ++closes; });
    ASSERT_TRUE(zv::testkit::waitFor([&] { return !viewer; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(closes, 1);
}

TEST_F(ImageViewer, APatientChangeClosesTheViewersOnly)
{
    put(QStringLiteral("a.png"), samples::png(100, 100));
    // The list window takes its rows from here, so this has to be set before the list is opened.
    imaging.patientImages = {record(QStringLiteral("1"), QStringLiteral("a.png"))};
    TfrmImageViewer *viewer = TfrmImageViewer::Execute(record(QStringLiteral("1"), QStringLiteral("a.png")), true);
    TfrmImaging *list = TfrmImaging::Execute(QString(), QStringLiteral("Patient images"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(loaded(viewer));
    host.patient()->fireCommitted();
    ASSERT_TRUE(zv::testkit::waitFor([] { return TfrmImageViewer::OpenViewers().isEmpty(); }));
    // The list is the same window as before, neither closed nor replaced by the patient change.
    EXPECT_EQ(TfrmImaging::OpenLists(), QList<TfrmImaging *>({list}));
}

TEST_F(ImageViewer, TheExternalViewerGetsAPrivateFileDeletedAfterOK)
{
    host.user()->setKey(QStringLiteral("QUNTMAGSAV"), true);
    // The name says DAT but the content is a JPEG, so the copy's extension shows whether the
    // content or the name decided it.
    put(QStringLiteral("2024/ECHO.DAT"), samples::jpeg(120, 90));
    TfrmImageViewer *viewer = TfrmImageViewer::Execute(record(QStringLiteral("3"), QStringLiteral("2024/ECHO.DAT")), true);
    ASSERT_TRUE(loaded(viewer));
    ASSERT_TRUE(viewer->btnOpen->isVisible());
    ASSERT_TRUE(viewer->btnOpen->isEnabled());
    QString file;
    prompts.answer(zv::ui::IDOK, QStringLiteral("When done viewing, click \"OK\" to delete temporary file from file system."))
        .during([&] {
            // The path is fetched while the box is open, since the file exists only until OK. It
            // is kept outside the lambda for the checks after the click.
            file = viewer->ExternalFile();
            const QFileInfo info(file);
            EXPECT_TRUE(info.exists());
            EXPECT_EQ(info.fileName(), QStringLiteral("ECHO.jpg")); // named by what it holds
            // Owner, group and other bits (the "user" ones only repeat the owner's here).
            const QFileDevice::Permissions modes(0x7077);
            EXPECT_EQ(info.permissions() & modes, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            const QFileInfo folder(info.absolutePath());
            // The folder needs the execute bit as well, because without it the owner could not
            // reach the file inside.
            EXPECT_EQ(folder.permissions() & modes, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            host.patient()->fireCommitted(); // the window waits for the box
        });
    QPointer<TfrmImageViewer> guard(viewer);
    // The box opens and is answered within this click, so the file must already be deleted when
    // the click returns. The patient change made under the box then closes the window, and the
    // guard, set beforehand, sees it go.
    QTest::mouseClick(viewer->btnOpen, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl::fromLocalFile(file));
    EXPECT_FALSE(QFileInfo::exists(file));
    ASSERT_TRUE(zv::testkit::waitFor([&] { return !guard; }));
}

// With no program to show it, the external view says so instead of waiting for a viewer that
// never came, and keeps no copy of the picture; the window stays and can try again.
TEST_F(ImageViewer, AnExternalViewNoProgramCanShowSaysSoAndKeepsNoFile)
{
    host.user()->setKey(QStringLiteral("QUNTMAGSAV"), true);
    put(QStringLiteral("2024/ECHO.DAT"), samples::jpeg(120, 90));
    TfrmImageViewer *viewer = TfrmImageViewer::Execute(record(QStringLiteral("3"), QStringLiteral("2024/ECHO.DAT")), true);
    ASSERT_TRUE(loaded(viewer));
    QList<QUrl> tried;
    // SetShellOpener hands back the opener it replaces. Returning false stands for a system that
    // could start no program.
    const TShellOpener working = SetShellOpener([&tried](const QUrl &url) {
        tried << url;
        return false;
    });
    QString file;
    // The copy's path is still known while this box is open, which lets the test compare it with
    // the address that was tried.
    prompts.answer(zv::ui::IDOK, QStringLiteral("No program could be started to show this image. Set a default program "
                                                "for its type, then open it again."))
        .during([&] { file = viewer->ExternalFile(); });
    QTest::mouseClick(viewer->btnOpen, Qt::LeftButton);
    // Restored straight after the click and before the assertions, which could leave the test
    // early. The replacement refers to a local list and must not remain installed beyond it.
    SetShellOpener(working);
    ASSERT_EQ(tried.size(), 1);
    EXPECT_EQ(tried.first(), QUrl::fromLocalFile(file));
    EXPECT_FALSE(QFileInfo::exists(file));
    // The path is cleared along with the file, so the viewer holds no reference to a deleted copy.
    EXPECT_TRUE(viewer->ExternalFile().isEmpty());
    EXPECT_TRUE(TfrmImageViewer::OpenViewers().contains(viewer));
}

// Behind each box of the viewer the patient changes and the call queue ticks late while another
// picture's worker waits on it: the waiting call runs under the box, and the viewer closes
// once, after the box.
TEST_F(ImageViewer, UnderEachBoxTheQueueTicksAndThePatientChangeClosesTheViewerOnceAfterIt)
{
    host.user()->setKey(QStringLiteral("QUNTMAGSAV"), true);
    put(QStringLiteral("shown.png"), samples::png(120, 90));
    const struct
    {
        const char *name;
        const char *file;
        const char *box;
        bool external;
    } rows[] = {
        {"the error box", "missing.png", "An error occured while loading this image.", false},
        {"the external viewer's OK box", "shown.png", "When done viewing, click \"OK\"", true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // This picture belongs to no viewer. It is 64 x 48 and settled before the box opens, so a
        // width of 48 later can come only from the turn made under the box.
        const IGraphicPtr other = samples::graphicOf(samples::png(64, 48));
        ASSERT_TRUE(samples::settled(other));
        int closes = 0;
        bool turnedUnderTheBox = false;
        prompts.answer(zv::ui::IDOK, QString::fromLatin1(row.box)).during([&] {
            // The turn is started inside the box, so its worker needs the main thread's queue
            // while the viewer is blocked there. If the queue stood still under a box, the width
            // would not change and the wait would fail.
            other->RotateRight();
            host.patient()->fireCommitted();
            const std::shared_ptr<MainThreadQueue> queue = MainThreadQueue::instance();
            turnedUnderTheBox = zv::testkit::waitFor([&] {
                // A late tick, as a busy main thread gives it: it still runs a call.
                queue->MainThreadTimerProc(queue->tickCountMs() - 10 * MainThreadQueue::TimerPeriodMs);
                return other->GetWidth() == 48 && !other->GetBusy();
            });
            EXPECT_EQ(TfrmImageViewer::OpenViewers().size(), 1); // not while its box is open
        });
        QPointer<TfrmImageViewer> viewer = TfrmImageViewer::Execute(record(QStringLiteral("9"), QString::fromLatin1(row.file)), true);
        // In the first row the error box comes up after Execute returns, and in the second only
        // after the click, so the counter is connected before either box.
        QObject::connect(viewer.data(), &QObject::destroyed, [&] { ++closes; });
        if (row.external) {
            ASSERT_TRUE(loaded(viewer));
            // The file of this row loads without trouble, and its box appears only when the
            // external view is asked for.
            QTest::mouseClick(viewer->btnOpen, Qt::LeftButton);
        }
        ASSERT_TRUE(zv::testkit::waitFor([&] { return !viewer; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(closes, 1);
        EXPECT_TRUE(turnedUnderTheBox);
    }
}

// A "#" or "?" in the path the server gives is part of the file's name: each viewer shows its
// own file, not the one the name would end at.
TEST_F(ImageViewer, NamesTheServerGivesAreAskedForWhole)
{
    // In an address, "#" begins the fragment and "?" the query. Left unescaped, both names would
    // shrink to "scan" and neither file would be found.
    put(QStringLiteral("scan#1.png"), samples::png(120, 90));
    put(QStringLiteral("scan#2?.png"), samples::png(160, 100));
    TfrmImageViewer *first = TfrmImageViewer::Execute(record(QStringLiteral("77"), QStringLiteral("scan#1.png")), true);
    TfrmImageViewer *second = TfrmImageViewer::Execute(record(QStringLiteral("78"), QStringLiteral("scan#2?.png")), true);
    ASSERT_TRUE(loaded(first));
    ASSERT_TRUE(loaded(second));
    // The widths 120 and 160 tell the files apart, so a viewer showing the other one's picture
    // would be noticed.
    EXPECT_EQ(first->imgFrame->Graphic()->GetWidth(), 120);
    EXPECT_EQ(second->imgFrame->Graphic()->GetWidth(), 160);
}
