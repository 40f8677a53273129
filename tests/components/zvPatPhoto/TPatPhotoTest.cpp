/*
 * Tests the patient photo tile as a hosted control: when it asks the server for a photo, what it
 * shows for each outcome, and how clicks, keys and screen readers use it. A paint only queues the
 * load, which then runs from the event loop, so the tests wait for the lookup count to change or
 * call paint() to force a round. Patient changes, server events and a new caption all lead to such
 * a load, and several of them before one paint share it. The fake host supplies the patient and
 * macros, and the fixture's imaging share supplies the file.
 */
#include "common/components/FrameworkClassIds.h"
#include "common/components/IzvButtonFormX.h"
#include "imaging/forms/TfrmImageCapture.h"
#include "imaging/frames/TfraImage.h"
#include "imaging/graphics/TzvGraphicScrollBox.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/OleControl.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/UserInput.h"
#include "testkit/WaitFor.h"
#include "testkit/controls/DateControlLibraries.h"
#include "tests/imaging/ImagingShare.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <cstring>

using namespace zv;

namespace {

// The server event the tile listens to from opening until terminate; firing it stands for a photo
// changed on the server.
const QString photoEvent = QStringLiteral("QUNTMAG.CHANGED.PHOTOID");

// The photo tile as the host makes it, by its ProgID, on a window, over the fake host's
// imaging server with a real share holding the patient's photo.
class PatPhotoTest : public ImagingShare
{
protected:
    void SetUp() override
    {
        ImagingShare::SetUp();
        testkit::registerComponentFile(QStringLiteral(ZV_ZVPATPHOTO_FILE));
        // The key that lets the user add a photo. Tests that need a user without it clear this
        // list before opening a tile.
        imaging.userKeys = {QStringLiteral("MAGCAP PHOTOID")};
        put(QStringLiteral("photo.jpg"), zvImaging70::samples::jpeg(300, 400));
        imaging.photo = record(QStringLiteral("77"), QStringLiteral("photo.jpg"), {{8, QStringLiteral("PHOTO ID")}});
        host.session()->setMacroExpander([](const QString &text) {
            return QString(text).replace(QStringLiteral("@PAT.NAME"), QStringLiteral("DOE,JANE"));
        });
    }
    void TearDown() override
    {
        // Some tests close the tile themselves and leave none to terminate. Others only terminate
        // it and keep the pointer, so controlTerminate has to bear a second call.
        if (tile)
            com::requireInterface<com::IOleControl>(tile)->controlTerminate();
        tile.reset();
        delete window.data();
        ImagingShare::TearDown();
    }

    // Makes a new tile and window and returns the tile's own widget. Any earlier pair must be
    // closed first, because both members are overwritten and the helpers below search only the
    // current window.
    QWidget &open()
    {
        tile = com::ClassRegistry::instance().create<IzvButtonFormX>(frameworkids::patPhotoProgId());
        window = new QWidget;
        window->resize(200, 220);
        QWidget *w = com::requireInterface<com::IOleControl>(tile)->controlWidget(window);
        window->show();
        return *w;
    }
    // These helpers look the child up by object name each time and dereference it at once, so they
    // are valid only between open() and the deletion of the window.
    zvImaging70::TfraImage &frame() const { return *window->findChild<zvImaging70::TfraImage *>(QStringLiteral("fraImage")); }
    QLabel &caption() const { return *window->findChild<QLabel *>(QStringLiteral("lblCaption")); }
    QAction &addImage() const { return *window->findChild<QAction *>(QStringLiteral("mnuImageAdd")); }
    // Counts the lookups logged since the start of the test or since the last clearLog(), failed
    // ones included.
    int photoCalls() const { return visit.countOf(QStringLiteral("QUNTMAG PAT PHOTOS")); }
    // Paints the tile and lets its queued load run.
    void paint()
    {
        // repaint() paints at once, but the load that the paint queues does not run until events
        // are processed, so both steps are needed.
        window->repaint();
        QCoreApplication::processEvents();
    }

    std::shared_ptr<IzvButtonFormX> tile;
    QPointer<QWidget> window;
};

} // namespace

TEST_F(PatPhotoTest, APaintQueuesOneLoadThatShowsThePhotoAndTheExpandedCaption)
{
    open();
    // Made and shown, nothing asked yet: the load waits for the paint to be over.
    EXPECT_EQ(photoCalls(), 0);
    ASSERT_TRUE(testkit::waitFor([&] { return photoCalls() == 1; }));
    // Once loaded, further paints must not ask again, or every redraw of the window would cost a
    // server call.
    for (int i = 0; i < 3; ++i)
        paint();
    EXPECT_EQ(photoCalls(), 1);
    // The lookup only names the image; the picture arrives later, so it needs a wait of its own.
    ASSERT_TRUE(testkit::waitFor([&] { return frame().Viewer->Image() != nullptr; }));
    EXPECT_EQ(frame().Viewer->Caption(), QString());
    EXPECT_FALSE(caption().isVisible());

    // A caption with a macro: set, it loads again at the next paint, expanded by the host.
    tile->SetCaption(QStringLiteral("@PAT.NAME"));
    // The property returns the template as it was set, not the expanded text, which appears only
    // on the label.
    EXPECT_EQ(tile->Caption(), QStringLiteral("@PAT.NAME"));
    ASSERT_TRUE(testkit::waitFor([&] { return photoCalls() == 2; }));
    EXPECT_TRUE(caption().isVisible());
    EXPECT_EQ(caption().text(), QStringLiteral("DOE,JANE"));
}

TEST_F(PatPhotoTest, WithoutPatientImagingOrPhotoTheFrameStaysEmptyAndTheCaptionHides)
{
    const struct
    {
        const char *name;
        int dfn;
        bool enabled;
        bool photo;
        const char *caption; // the template
        int calls;           // photo lookups
        const char *viewer;  // the viewer's text
        bool captionShown;
        // One word stands for two checks: "hidden" is not visible, "shown" is visible but
        // disabled, and "enabled" is both visible and enabled.
        const char *addImage; // shown, and enabled
    } rows[] = {
        {"no patient", 0, true, true, "@PAT.NAME", 0, "", false, "shown"},
        {"imaging off", 42, false, true, "@PAT.NAME", 0, "Imaging not Available", false, "hidden"},
        {"no photo", 42, true, false, "@PAT.NAME", 1, "No Photo Available", true, "enabled"},
        {"caption expands to nothing", 42, true, true, "@EMPTY", 1, "", false, "enabled"},
    };
    // Each row overwrites imaging.photo, so the original is kept here for the rows that need one.
    const QString photo = imaging.photo;
    host.session()->setMacroExpander([](const QString &text) {
        return text == QLatin1String("@EMPTY") ? QString() : QStringLiteral("DOE,JANE");
    });
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Done before the next tile opens, so that the imaging state and photo of the previous row
        // can't answer for this one.
        zvImaging70::ResetImagingCaches();
        visit.clearLog();
        host.patient()->setDFN(row.dfn);
        imaging.enabled = row.enabled;
        imaging.photo = row.photo ? photo : QString();
        open();
        // Set before the first paint, so the opening and the new caption share one load. That is
        // why the rows with a lookup expect 1 and not 2.
        tile->SetCaption(QString::fromLatin1(row.caption));
        paint();
        // Waits for the download to end rather than for an image, since the rows without a photo
        // never get one. The events processed next let anything still queued finish before the
        // counts are read.
        ASSERT_TRUE(testkit::waitFor([&] { return !frame().IsDownloading(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(photoCalls(), row.calls);
        EXPECT_EQ(frame().Viewer->Caption(), QString::fromLatin1(row.viewer));
        EXPECT_EQ(caption().isVisible(), row.captionShown);
        // The capture key counts only while imaging is on.
        EXPECT_EQ(addImage().isVisible(), std::strcmp(row.addImage, "hidden") != 0);
        EXPECT_EQ(addImage().isEnabled(), std::strcmp(row.addImage, "enabled") == 0);
        // Closed by hand because the next open() replaces both pointers.
        com::requireInterface<com::IOleControl>(tile)->controlTerminate();
        tile.reset();
        delete window.data();
    }
}

TEST_F(PatPhotoTest, APatientChangeOrAChangedPhotoLoadsOnceAndTheListenersGoAtTerminate)
{
    open();
    ASSERT_TRUE(testkit::waitFor([&] { return photoCalls() == 1; }));
    EXPECT_EQ(host.session()->registeredEvents(), QStringList{photoEvent});

    // The number changes first and the commit is announced after it, so whoever reacts to the
    // notice already reads patient 43.
    host.patient()->setDFN(43);
    host.patient()->fireCommitted();
    host.session()->fireServerEvent(photoEvent);
    ASSERT_TRUE(testkit::waitFor([&] { return photoCalls() == 2; }));
    paint();
    EXPECT_EQ(photoCalls(), 2); // both notices before one paint: one load
    // The load uses the patient current when it runs, so the single call covers both notices and
    // asks for 43.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("QUNTMAG PAT PHOTOS")).last(), QStringLiteral("43"));

    host.session()->fireServerEvent(photoEvent);
    ASSERT_TRUE(testkit::waitFor([&] { return photoCalls() == 3; }));

    com::requireInterface<com::IOleControl>(tile)->controlTerminate();
    // After terminate the event must be unregistered, and neither the event nor a commit may cause
    // another load, even though the window is still there to be painted.
    EXPECT_TRUE(host.session()->registeredEvents().isEmpty());
    host.session()->fireServerEvent(photoEvent);
    host.patient()->fireCommitted();
    paint();
    EXPECT_EQ(photoCalls(), 3);
}

TEST_F(PatPhotoTest, AClickSelectsAPatientAndAddImageNeedsTheCaptureKey)
{
    open();
    ASSERT_TRUE(testkit::waitFor([&] { return photoCalls() == 1; }));
    // The click goes to the viewer's viewport, the innermost widget, and must still reach the tile
    // and open the patient selection.
    QTest::mouseClick(frame().Viewer->viewport(), Qt::LeftButton);
    EXPECT_EQ(host.patient()->selectPatientCount(), 1);

    // The frame's menu carries the item: the capture window on its patient-photo page alone.
    EXPECT_TRUE(frame().popImage->actions().contains(&addImage()));
    EXPECT_TRUE(addImage().isVisible());
    addImage().trigger();
    QPointer<zvImaging70::TfrmImageCapture> capture = zvImaging70::TfrmImageCapture::CaptureWindow();
    ASSERT_TRUE(capture);
    EXPECT_EQ(capture->CurrentPage(), zvImaging70::fmPatPhoto);
    // Deleted here because the capture window does not belong to the tile's window, which is all
    // that the fixture cleans up.
    delete capture.data();

    // Without the key the item never shows, nor runs.
    com::requireInterface<com::IOleControl>(tile)->controlTerminate();
    tile.reset();
    delete window.data();
    // The caches are emptied and the key withdrawn before the second tile opens, so nothing
    // learned for the first one can show the item.
    zvImaging70::ResetImagingCaches();
    imaging.userKeys.clear();
    open();
    EXPECT_FALSE(addImage().isVisible());
    addImage().trigger();
}

TEST_F(PatPhotoTest, TabReachesTheTileItsFrameShowsTheFocusAndEnterOrSpaceSelectsAPatient)
{
    QWidget &shown = open();
    // A second focusable widget in the same window, placed below the tile's middle, gives Tab
    // somewhere to come from and return to.
    auto *before = new QLineEdit(window);
    before->move(0, 200);
    before->show();
    // Key focus needs an active window, so this has to succeed before any focus check means
    // anything.
    ASSERT_TRUE(testkit::activate(before));
    ASSERT_TRUE(testkit::waitFor([&] { return photoCalls() == 1; }));
    before->setFocus(Qt::TabFocusReason);

    // One Tab stop: the tile itself, never the frame or the viewer inside it.
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &shown);
    auto *focusFrame = shown.findChild<QWidget *>(QStringLiteral("focusFrame"));
    ASSERT_TRUE(focusFrame);
    EXPECT_TRUE(focusFrame->isVisible());
    const QColor highlight = shown.palette().color(QPalette::Highlight);
    // The focus frame is drawn at the tile's edge, so the leftmost pixel at mid-height has the
    // highlight colour while the tile has focus, and must lose it afterwards.
    EXPECT_EQ(shown.grab().toImage().pixelColor(0, shown.height() / 2), highlight);
    QTest::keyClick(&shown, Qt::Key_Tab);
    // The next Tab wraps straight round to the line edit; a focusable frame or viewer inside the
    // tile would have caught it instead.
    EXPECT_EQ(QApplication::focusWidget(), before);
    EXPECT_FALSE(focusFrame->isVisible());
    EXPECT_NE(shown.grab().toImage().pixelColor(0, shown.height() / 2), highlight);

    const struct
    {
        const char *name;
        Qt::Key key;
        // Keypad Enter arrives with KeypadModifier set and must still select, while Ctrl+Return
        // must not, so the key check can't simply demand that no modifier is present.
        Qt::KeyboardModifiers modifiers;
        int selects;
    } rows[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, 1},
        {"Enter on the keypad", Qt::Key_Enter, Qt::KeypadModifier, 1},
        {"Space", Qt::Key_Space, Qt::NoModifier, 1},
        {"another key", Qt::Key_A, Qt::NoModifier, 0},
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        shown.setFocus(Qt::TabFocusReason);
        // The host's count keeps growing over the rows, so each row compares only the difference
        // its own key made.
        const int count = host.patient()->selectPatientCount();
        QTest::keyClick(&shown, row.key, row.modifiers);
        EXPECT_EQ(host.patient()->selectPatientCount() - count, row.selects);
    }
}

// After a change to another patient whose photo look-up fails: the new patient's caption over
// the failed state, the failure told once (no paint asks again: the box's own would ask for
// ever), and the next click looks again before it selects anyone.
TEST_F(PatPhotoTest, AFailedLookUpShowsTheNewPatientAndTheNextClickTriesAgain)
{
    // The caption depends on the current patient, which shows whether it was expanded again for 43
    // even though the photo lookup failed.
    host.session()->setMacroExpander([this](const QString &) {
        return host.patient()->DFN() == 43 ? QStringLiteral("ROE,RICHARD") : QStringLiteral("DOE,JANE");
    });
    open();
    tile->SetCaption(QStringLiteral("@PAT.NAME"));
    ASSERT_TRUE(testkit::waitFor([&] { return frame().Viewer->Image() != nullptr && caption().text() == QLatin1String("DOE,JANE"); }));
    // Later counts are measured from here, so the test does not depend on how many loads the
    // opening and the caption took.
    const int before = photoCalls();

    // The working handler is kept so that it can be put back below, making the server answer again
    // for the retry.
    const testkit::VisitFixture::Handler photos = visit.handler(QStringLiteral("QUNTMAG PAT PHOTOS"));
    visit.onFailure(QStringLiteral("QUNTMAG PAT PHOTOS"), QStringLiteral("The server did not answer"));
    prompts.answer(ui::IDOK, QStringLiteral("The server did not answer"));
    host.patient()->setDFN(43);
    host.patient()->fireCommitted();
    // Waits for the answered box as well as the lookup, because the failure is reported only after
    // the call has been counted.
    ASSERT_TRUE(testkit::waitFor([&] { return photoCalls() == before + 1 && prompts.unused().isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(caption().isVisible());
    EXPECT_EQ(caption().text(), QStringLiteral("ROE,RICHARD"));
    EXPECT_EQ(frame().Viewer->Image(), nullptr);
    EXPECT_EQ(frame().Viewer->Caption(), QStringLiteral("Photo Not Loaded\nClick to try again."));
    for (int i = 0; i < 3; ++i)
        paint();
    EXPECT_EQ(photoCalls(), before + 1);

    visit.on(QStringLiteral("QUNTMAG PAT PHOTOS"), photos);
    QTest::mouseClick(frame().Viewer->viewport(), Qt::LeftButton);
    // Checked without waiting: the retry's lookup runs within the click itself.
    EXPECT_EQ(photoCalls(), before + 2);
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("QUNTMAG PAT PHOTOS")).last(), QStringLiteral("43"));
    // The click that retries must not also open the patient selection. Only the next click, with
    // the photo loaded, selects a patient, and it asks the server nothing.
    EXPECT_EQ(host.patient()->selectPatientCount(), 0);
    ASSERT_TRUE(testkit::waitFor([&] { return frame().Viewer->Image() != nullptr; }));
    EXPECT_EQ(frame().Viewer->Caption(), QString());
    EXPECT_EQ(caption().text(), QStringLiteral("ROE,RICHARD"));
    QTest::mouseClick(frame().Viewer->viewport(), Qt::LeftButton);
    EXPECT_EQ(host.patient()->selectPatientCount(), 1);
    EXPECT_EQ(photoCalls(), before + 2);
}

// The error box is a door: a patient committed behind it is loaded once, after it is answered.
TEST_F(PatPhotoTest, APatientChangeBehindTheErrorBoxLoadsOnceAfterIt)
{
    open();
    ASSERT_TRUE(testkit::waitFor([&] { return photoCalls() == 1; }));
    const testkit::VisitFixture::Handler photos = visit.handler(QStringLiteral("QUNTMAG PAT PHOTOS"));
    visit.onFailure(QStringLiteral("QUNTMAG PAT PHOTOS"), QStringLiteral("The server did not answer"));
    prompts.answer(ui::IDOK, QStringLiteral("The server did not answer")).during([&] {
        // The handler is restored while the box is still up, so the load for patient 44 after it
        // succeeds and no second box appears.
        visit.on(QStringLiteral("QUNTMAG PAT PHOTOS"), photos);
        host.patient()->setDFN(44);
        host.patient()->fireCommitted();
        paint();
        // The two calls so far are the opening one for 42 and the failed one for 43. The paint
        // inside the box must not start the load for 44.
        EXPECT_EQ(photoCalls(), 2); // not behind the box
    });
    host.patient()->setDFN(43);
    host.patient()->fireCommitted();
    ASSERT_TRUE(testkit::waitFor([&] { return photoCalls() == 3; }));
    // The order proves that 43 was not tried again after the box: its failed lookup is followed
    // directly by the one for 44.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("QUNTMAG PAT PHOTOS")), QStringList({"42", "43", "44"}));
    ASSERT_TRUE(testkit::waitFor([&] { return frame().Viewer->Image() != nullptr; }));
    EXPECT_EQ(frame().Viewer->Caption(), QString());
    paint();
    EXPECT_EQ(photoCalls(), 3);
}

TEST_F(PatPhotoTest, AScreenReaderHearsAButtonNamedForThePatientAndWhatItsPictureShows)
{
    host.patient()->setDFN(42);
    host.patient()->setPatientName(QStringLiteral("DOE,JANE"));
    QWidget &w = open();
    ASSERT_TRUE(testkit::waitFor([&] { return frame().Viewer->Image() != nullptr; }));
    // The same interface is used to the end of the test, so its texts must be worked out when
    // asked for and not fixed when it is made.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&w);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Photo of DOE,JANE"));
    EXPECT_EQ(iface->childCount(), 0); // the photo and the caption are the button's
    ASSERT_TRUE(iface->imageInterface());
    EXPECT_EQ(iface->imageInterface()->imageDescription(), QStringLiteral("Identification photo of DOE,JANE"));
    EXPECT_TRUE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    // No photo on file: the picture says so.
    imaging.photo.clear();
    // The known answer has to be dropped before the event is fired, or the reload could show the
    // photo that was just removed.
    zvImaging70::ResetImagingCaches();
    host.session()->fireServerEvent(photoEvent);
    paint();
    ASSERT_TRUE(testkit::waitFor([&] { return frame().Viewer->Caption() == QLatin1String("No Photo Available"); }));
    EXPECT_EQ(iface->imageInterface()->imageDescription(), QStringLiteral("No Photo Available"));
    // The name still says whose photo tile it is; only the picture's description reports that
    // there is none.
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Photo of DOE,JANE"));

    // Pressed by the screen reader, it selects a patient as a click does.
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(host.patient()->selectPatientCount(), 1);
}
