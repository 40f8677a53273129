#include "imaging/forms/TfrmImageCapture.h"

#include "imaging/capture/TfraParamsPhoto.h"
#include "imaging/frames/TfraImageFrame.h"
#include "imaging/frames/TfraImageSelect.h"
#include "testkit/Mnemonics.h"
#include "testkit/UserInput.h"
#include "tests/imaging/CaptureHost.h"
#include "tests/imaging/HeldShare.h"
#include "tests/imaging/TransferWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace zvImaging70;
using namespace capture;

namespace {

class ImageCapture : public CaptureHost
{
protected:
    void SetUp() override
    {
        CaptureHost::SetUp();
        imaging.userKeys = {QStringLiteral("MAGCAP ADMIN"), QStringLiteral("MAGCAP TIU"), QStringLiteral("MAGCAP PHOTOID")};
        imaging.categories = {QStringLiteral("Consent^8^ADMIN")};
    }
    void TearDown() override
    {
        if (TfrmImageCapture *window = TfrmImageCapture::CaptureWindow())
            delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CaptureHost::TearDown();
    }
    static TfrmImageCapture &window()
    {
        TfrmImageCapture *w = TfrmImageCapture::CaptureWindow();
        EXPECT_TRUE(w);
        return *w;
    }
    static QStringList visibleTabs()
    {
        QStringList out;
        for (int i = 0; i < window().pgFrames->count(); ++i) {
            if (window().pgFrames->isTabVisible(i))
                out << window().pgFrames->tabText(i);
        }
        return out;
    }
    // Closed, and freed once its posted close and deletion are through.
    static bool gone()
    {
        return zv::testkit::waitFor([] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return TfrmImageCapture::CaptureWindow() == nullptr;
        });
    }
    // A file added as an unsaved image of the open page.
    void addUnsaved()
    {
        window().ImageFileSelected(imageFile(QStringLiteral("scan.jpg")));
        ASSERT_TRUE(window().ParamsFrame->Modified());
    }
};

} // namespace

TEST_F(ImageCapture, TheDefaultShowsThreePagesWithGeneralActive)
{
    TfrmImageCapture::Execute();
    TfrmImageCapture &w = window();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Attach Images or Scanned Documents"));
    EXPECT_EQ(visibleTabs(), QStringList({"Patient Photo", "Document", "General"}));
    EXPECT_EQ(w.pgFrames->currentIndex(), int(fmAdmin));
    ASSERT_TRUE(w.ParamsFrame);
    EXPECT_EQ(w.ParamsFrame->objectName(), QStringLiteral("fraParamsAdmin"));
    EXPECT_EQ(w.ParamsFrame->SpecialtyName, QStringLiteral("ADMINDOC"));
    EXPECT_EQ(w.pnlSource->text(), QStringLiteral("  Image Source: No Image Selected"));
    EXPECT_FALSE(w.ProgressBar->isVisible());
    ASSERT_TRUE(w.fraImageSelect);
    EXPECT_EQ(host.patient()->sinkCount(), 1);
    // Tab from the tabs reaches the page's description before the folder pane.
    QWidget *next = w.pgFrames->nextInFocusChain();
    while (next != w.ParamsFrame->edtDescription && next != static_cast<QWidget *>(w.fraImageSelect->cboShell) && next != w.pgFrames)
        next = next->nextInFocusChain();
    EXPECT_EQ(next, w.ParamsFrame->edtDescription);
    while (next != w.ParamsFrame->btnCommit && next != static_cast<QWidget *>(w.fraImageSelect->cboShell))
        next = next->nextInFocusChain();
    EXPECT_EQ(next, w.ParamsFrame->btnCommit); // the whole page before the folder pane
}

TEST_F(ImageCapture, ThePhotoTileShowsItsPageAlone)
{
    TfrmImageCapture::Execute(fmPatPhoto, QString(), {});
    EXPECT_EQ(visibleTabs(), QStringList({"Patient Photo"}));
    EXPECT_EQ(window().pgFrames->currentIndex(), int(fmPatPhoto));
    EXPECT_EQ(window().ParamsFrame->objectName(), QStringLiteral("fraParamsPhoto"));
    // Another Execute while open sets up the page asked for, with a fresh frame.
    TfrmImageCapture::Execute(fmDocument, QStringLiteral("123^Title^3240105.1030"), {fmDocument, fmAdmin});
    EXPECT_EQ(visibleTabs(), QStringList({"Document", "General"}));
    EXPECT_EQ(window().ParamsFrame->objectName(), QStringLiteral("fraParamsDoc"));
    EXPECT_EQ(window().ParamsFrame->edtDescription->text(), QStringLiteral("Title")); // the context's note
}

// On the photo page Tab goes from the description to the date and on to the save button, as
// the page reads: a date typed, Tab and Space save it.
TEST_F(ImageCapture, OnThePhotoPageADateTypedThenTabAndSpaceSaveIt)
{
    put(QStringLiteral("photo.jpg"), samples::jpeg(200, 260));
    imaging.photo = record(QStringLiteral("77"), QStringLiteral("photo.jpg"),
                           {{5, QStringLiteral("Patient Photo - Jan 2,2024")}, {6, QStringLiteral("3240102")},
                            {8, QStringLiteral("PHOTO ID")}, {9, QStringLiteral("Jan 2,2024")}});
    TfrmImageCapture::Execute(fmPatPhoto, QString(), {});
    auto *photo = qobject_cast<TfraParamsPhoto *>(window().ParamsFrame);
    ASSERT_TRUE(photo);
    QList<QWidget *> order;
    for (QWidget *w = window().pgFrames->nextInFocusChain(); w != window().pgFrames && order.size() < 3; w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            order << w;
    }
    EXPECT_EQ(order, (QList<QWidget *>{photo->edtDescription, photo->edtDate, photo->btnCommit}));

    ASSERT_TRUE(zv::testkit::waitFor([&] { return !photo->Downloading() && photo->AllDataLoaded(); }));
    ASSERT_TRUE(zv::testkit::activate(&window()));
    photo->edtDate->setFocus();
    photo->edtDate->selectAll();
    QTest::keyClicks(photo->edtDate, QStringLiteral("1/7/2024"));
    QTest::keyClick(photo->edtDate, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), photo->btnCommit);
    photo->chkDeleteFiles->setChecked(false);
    prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
    QTest::keyClick(photo->btnCommit, Qt::Key_Space);
    ASSERT_EQ(imaging.addedImages.size(), 1);
    EXPECT_TRUE(imaging.addedImages.at(0).contains(entry(QStringLiteral("DATETIMEPROC"), QStringLiteral("15^Jan 7,2024"))));
}

TEST_F(ImageCapture, PagesFollowTheCaptureKeys)
{
    const struct
    {
        const char *name;
        QStringList keys;
        QList<bool> enabled;
    } rows[] = {
        {"general only", {QStringLiteral("MAGCAP ADMIN")}, {false, false, true}},
        {"keys off", {QStringLiteral("CAPTURE KEYS OFF")}, {true, true, true}},
        {"none", {}, {false, false, false}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ResetImagingCaches();
        imaging.userKeys = row.keys;
        TfrmImageCapture::Execute();
        TfrmImageCapture &w = window();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(w.pgFrames->isTabEnabled(i), row.enabled.at(i)) << i;
        // A page opened without its key takes no image.
        EXPECT_EQ(w.ParamsFrame->isEnabled(), row.enabled.at(fmAdmin));
        w.ImageFileSelected(imageFile(QStringLiteral("scan.jpg")));
        EXPECT_EQ(w.ParamsFrame->ItemCount(), row.enabled.at(fmAdmin) ? 1 : 0);
        delete &w;
    }
}

TEST_F(ImageCapture, AFileChosenInTheFolderPaneIsSavedAndDoneCloses)
{
    const QString path = imageFile(QStringLiteral("consent.jpg"));
    TfrmImageCapture::Execute();
    TfrmImageCapture &w = window();
    ASSERT_TRUE(w.fraImageSelect->SetPath(dir.path()));
    QListView *list = w.fraImageSelect->ShellList;
    QFileSystemModel *model = w.fraImageSelect->Model();
    ASSERT_TRUE(zv::testkit::waitFor([&] { return model->rowCount(list->rootIndex()) >= 1; }));
    const QModelIndex index = model->index(path);
    list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    list->setCurrentIndex(index);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return); // Enter acts as a double click
    ASSERT_EQ(w.ParamsFrame->ItemCount(), 1);
    EXPECT_EQ(w.pnlSource->text(), QStringLiteral("  Image Source: ") + path);
    EXPECT_EQ(w.fraImageFrame->Graphic(), w.ParamsFrame->Item(0)->Graphic);
    ASSERT_TRUE(saveEnabled(*w.ParamsFrame));

    QStringList during;
    prompts.onForm(QStringLiteral("frmCaptureComplete"), [&](QDialog &dialog) {
        during << w.lblStatus->text() << QString::number(w.ProgressBar->maximum());
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnDone")), Qt::LeftButton);
    });
    QTest::mouseClick(w.ParamsFrame->btnCommit, Qt::LeftButton);
    EXPECT_EQ(during, QStringList({"Done!", "75"}));
    ASSERT_EQ(imaging.addedImages.size(), 1);
    EXPECT_EQ(imaging.addedImages.at(0), common(QStringLiteral("ADMIN"), QString(), QStringLiteral("Document #1"))
                                             + single(QStringLiteral("JPEG")));
    EXPECT_EQ(puts(), QStringList({"/share/2024/QUN5001.JPG", "/share/2024/QUN5001.ABS"}));
    EXPECT_EQ(imaging.postProcessed, QStringList({"5001"}));
    EXPECT_EQ(firedNames(), QStringList({"QUNTMAG.CHANGED.ADMINDOC"}));
    EXPECT_TRUE(QFile::exists(path)); // the delete box was off
    EXPECT_TRUE(gone());
    EXPECT_EQ(host.patient()->sinkCount(), 0);
}

// The host's patient change asks with words of its own: the user did not ask for the question.
TEST_F(ImageCapture, UnsavedImagesVetoAPatientChange)
{
    TfrmImageCapture::Execute();
    EXPECT_TRUE(host.patient()->firePending(true).isEmpty()); // nothing added yet
    addUnsaved();
    EXPECT_EQ(host.patient()->firePending(true), QStringList({"Image capture in progress."}));
    const QString question = QStringLiteral("Another patient is being selected, and you have not yet saved this image set "
                                            "for this patient.\r\n\r\nDo you want to continue without saving?");
    prompts.answer(zv::ui::IDNO, question, QStringLiteral("Confirm"));
    EXPECT_EQ(host.patient()->firePending(false), QStringList({"Image capture in progress."}));
    ASSERT_FALSE(prompts.shown().isEmpty());
    EXPECT_EQ(prompts.shown().last().flags & 0xF00, unsigned(zv::ui::MB_DEFBUTTON2)) << "No is the default";
    prompts.answer(zv::ui::IDYES, question);
    EXPECT_TRUE(host.patient()->firePending(false).isEmpty());
    EXPECT_EQ(window().ParamsFrame->ItemCount(), 1); // asking drops nothing

    host.patient()->fireCommitted();
    EXPECT_TRUE(TfrmImageCapture::CaptureWindow()); // not inside the host's call
    EXPECT_TRUE(gone());
    TfrmImageCapture::Execute();
    EXPECT_EQ(window().ParamsFrame->ItemCount(), 0);
    EXPECT_FALSE(window().ParamsFrame->Modified());
}

// Closing the window asks as a change of page does when images are not yet saved; the host's
// committed patient change (asked about at its Pending) closes it without a second question.
TEST_F(ImageCapture, ClosingWithUnsavedImagesAsksFirst)
{
    const QString question = QStringLiteral("You have not yet saved this image set.\r\n\r\nDo you want to continue without saving?");
    const struct
    {
        const char *name;
        bool added;
        int answer; // to the question; 0: none is asked
        bool committed; // the host commits another patient instead of a close
        bool closes;
    } rows[] = {
        {"nothing added", false, 0, false, true},
        {"an image added, No", true, zv::ui::IDNO, false, false},
        {"an image added, Yes", true, zv::ui::IDYES, false, true},
        {"an image added, another patient committed", true, 0, true, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TfrmImageCapture::Execute();
        if (row.added)
            addUnsaved();
        if (row.answer)
            prompts.answer(row.answer, question, QStringLiteral("Confirm"));
        if (row.committed)
            host.patient()->fireCommitted();
        else
            window().close();
        EXPECT_TRUE(prompts.unused().isEmpty());
        if (row.answer) {
            // Return in the question keeps the images.
            EXPECT_EQ(prompts.shown().last().flags & 0xF00, unsigned(zv::ui::MB_DEFBUTTON2)) << "No is the default";
        }
        if (row.closes) {
            EXPECT_TRUE(gone());
        } else {
            // Whatever the close posted has run: the window is still there.
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(TfrmImageCapture::CaptureWindow());
            EXPECT_TRUE(window().isVisible());
            EXPECT_EQ(window().ParamsFrame->ItemCount(), 1); // the images stay
            delete TfrmImageCapture::CaptureWindow();
        }
    }
}

// Escape that nothing inside the window takes closes it as its title bar does, wherever the
// focus is: through the unsaved-images question, No keeping the window. Escape while a file's
// name is edited in the folder pane only ends the edit.
TEST_F(ImageCapture, EscapeClosesTheWindowThroughItsQuestion)
{
    const QString question = QStringLiteral("You have not yet saved this image set.\r\n\r\nDo you want to continue without saving?");
    const auto focusable = [] {
        QStringList names;
        for (QWidget *w : window().findChildren<QWidget *>()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&window()) && w->isEnabled() && !w->objectName().isEmpty())
                names << w->objectName();
        }
        names.removeDuplicates();
        return names;
    };
    TfrmImageCapture::Execute();
    const QStringList names = focusable();
    ASSERT_TRUE(names.contains(QStringLiteral("ShellList")));
    ASSERT_TRUE(names.contains(QStringLiteral("cboShell")));
    ASSERT_TRUE(names.contains(QStringLiteral("pgFrames")));
    ASSERT_TRUE(names.contains(QStringLiteral("chkDeleteFiles")));
    delete TfrmImageCapture::CaptureWindow();
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        for (const bool unsaved : {false, true}) {
            SCOPED_TRACE(unsaved ? "images unsaved" : "nothing added");
            TfrmImageCapture::Execute();
            if (unsaved)
                addUnsaved();
            QWidget *target = window().findChild<QWidget *>(name);
            ASSERT_TRUE(target);
            ASSERT_TRUE(zv::testkit::activate(&window()));
            target->setFocus(Qt::TabFocusReason);
            QWidget *focus = QApplication::focusWidget();
            ASSERT_TRUE(focus && window().isAncestorOf(focus));
            if (unsaved) {
                prompts.answer(zv::ui::IDNO, question, QStringLiteral("Confirm"));
                QTest::keyClick(focus, Qt::Key_Escape);
                EXPECT_TRUE(prompts.unused().isEmpty());
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                ASSERT_TRUE(TfrmImageCapture::CaptureWindow());
                EXPECT_TRUE(window().isVisible());
                EXPECT_EQ(window().ParamsFrame->ItemCount(), 1);
                prompts.answer(zv::ui::IDYES, question, QStringLiteral("Confirm"));
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : focus, Qt::Key_Escape);
            } else {
                QTest::keyClick(focus, Qt::Key_Escape);
            }
            EXPECT_TRUE(prompts.unused().isEmpty());
            EXPECT_TRUE(gone());
            if (TfrmImageCapture *left = TfrmImageCapture::CaptureWindow())
                delete left;
        }
    }

    // A file's name being edited: Escape keeps its name and the window.
    TfrmImageCapture::Execute();
    const QString picture = imageFile(QStringLiteral("scan.jpg"));
    TfraImageSelect *pane = window().fraImageSelect;
    ASSERT_TRUE(pane->SetPath(dir.path()));
    QFileSystemModel *model = pane->Model();
    ASSERT_TRUE(zv::testkit::waitFor([&] { return model->index(picture).isValid(); }));
    ASSERT_TRUE(zv::testkit::activate(&window()));
    const QModelIndex index = model->index(picture);
    pane->ShellList->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    pane->ShellList->setCurrentIndex(index);
    pane->actRename->trigger();
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("renamed.jpg"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(TfrmImageCapture::CaptureWindow());
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(QFile::exists(picture));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("renamed.jpg"))));
    // The next Escape, in the list, closes.
    ASSERT_TRUE(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(gone());
}

// Opened, the window shows where the keyboard is: in the folder pane's list, on its first
// item once the folder's items are in (marked, not chosen); Enter chooses that item.
TEST_F(ImageCapture, TheFocusShowsInTheFolderPaneWhenTheWindowOpens)
{
    // Files the folder lists in another order than its sorted one, whatever the disk's.
    for (const char *name : {"scan.jpg", "photo.jpg", "xray.jpg", "wound.jpg"})
        imageFile(QString::fromLatin1(name));
    const QString picture = dir.filePath(QStringLiteral("photo.jpg"));
    TfrmImageCapture::Execute();
    ASSERT_TRUE(zv::testkit::activate(&window()));
    QListView *list = window().fraImageSelect->ShellList;
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_TRUE(window().testAttribute(Qt::WA_KeyboardFocusChange));
    ASSERT_TRUE(window().fraImageSelect->SetPath(dir.path()));
    QFileSystemModel *model = window().fraImageSelect->Model();
    ASSERT_TRUE(zv::testkit::waitFor([&] {
        return model->rowCount(list->rootIndex()) == 4 && list->currentIndex().isValid()
               && model->filePath(list->currentIndex()) == picture;
    })) << model->filePath(list->currentIndex()).toStdString();
    QTest::qWait(300);
    EXPECT_EQ(model->filePath(list->currentIndex()), picture);
    EXPECT_EQ(list->currentIndex().row(), 0);
    EXPECT_TRUE(list->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(window().ParamsFrame->ItemCount(), 0);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(window().ParamsFrame->ItemCount(), 1);
    EXPECT_EQ(window().ParamsFrame->Item(0)->FileName, picture);
}

// Each page's save and its "Delete files" box have access keys, and no key is marked twice in
// the window; Alt with the key saves, or ticks the box.
TEST_F(ImageCapture, ThePagesCommandsHaveAccessKeysOfTheirOwn)
{
    const struct
    {
        TImageFrame page;
        QChar save;
    } rows[] = {{fmAdmin, u'A'}, {fmDocument, u'A'}, {fmPatPhoto, u'P'}};
    for (const auto &row : rows) {
        SCOPED_TRACE(int(row.page));
        TfrmImageCapture::Execute(row.page, QString(), {fmPatPhoto, fmDocument, fmAdmin});
        TfraParamsBase *frame = window().ParamsFrame;
        ASSERT_TRUE(frame);
        EXPECT_EQ(zv::testkit::mnemonicOf(frame->btnCommit->text()), row.save) << qPrintable(frame->btnCommit->text());
        EXPECT_EQ(zv::testkit::mnemonicOf(frame->chkDeleteFiles->text()), u'F');
        EXPECT_TRUE(zv::testkit::duplicateMnemonics(window()).isEmpty())
            << qPrintable(zv::testkit::duplicateMnemonics(window()).join(u'|'));
        ASSERT_TRUE(zv::testkit::activate(&window()));
        const bool deleting = frame->chkDeleteFiles->isChecked();
        QTest::keyClick(window().windowHandle(), Qt::Key_F, Qt::AltModifier);
        // A button's access key clicks it a moment later, as it shows it pressed.
        EXPECT_TRUE(zv::testkit::waitFor([&] { return frame->chkDeleteFiles->isChecked() != deleting; }));
        frame->chkDeleteFiles->setChecked(false);
        delete TfrmImageCapture::CaptureWindow();
    }
    TfrmImageCapture::Execute();
    addUnsaved();
    ASSERT_TRUE(saveEnabled(*window().ParamsFrame));
    ASSERT_TRUE(zv::testkit::activate(&window()));
    prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
    QTest::keyClick(window().windowHandle(), Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(zv::testkit::waitFor([&] { return imaging.addedImages.size() == 1; }));
    EXPECT_TRUE(zv::testkit::waitFor([&] { return window().ParamsFrame->ItemCount() == 0; })); // saved
}

// The save holds the event loop while it waits for the server and the share: the whole window
// is painted anew, with the step's progress, before each step (where the answered question
// was drawn, the window shows again).
TEST_F(ImageCapture, TheWholeWindowIsPaintedWithEachStepOfTheSave)
{
    TfrmImageCapture::Execute();
    addUnsaved();
    TfrmImageCapture &w = window();
    ASSERT_TRUE(saveEnabled(*w.ParamsFrame));
    struct PaintLog : QObject
    {
        QLabel *status = nullptr;
        QStringList painted; // the status shown at each paint of the viewer's pane
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painted << status->text();
            return false;
        }
    } log;
    log.status = w.lblStatus;
    w.pnlViewer->installEventFilter(&log);
    prompts.onForm(QStringLiteral("frmCaptureComplete"), [&](QDialog &dialog) { dialog.accept(); });
    w.ParamsFrame->chkDeleteFiles->setChecked(true);
    prompts.answer(zv::ui::IDNO, QStringLiteral("Are you certain you want to delete the files after attaching?"));
    QTest::mouseClick(w.ParamsFrame->btnCommit, Qt::LeftButton);
    w.pnlViewer->removeEventFilter(&log);
    ASSERT_EQ(imaging.addedImages.size(), 1);
    for (const char *step : {"Creating Image Record", "Uploading Image...", "Done!"})
        EXPECT_TRUE(log.painted.contains(QString::fromLatin1(step))) << step << " in " << qPrintable(log.painted.join(u'|'));
}

TEST_F(ImageCapture, AChangeOfPageWithUnsavedImagesAsks)
{
    TfrmImageCapture::Execute();
    addUnsaved();
    TfraParamsBase *frame = window().ParamsFrame;
    prompts.answer(zv::ui::IDNO, QStringLiteral("You have not yet saved this image set."));
    window().pgFrames->setCurrentIndex(fmDocument);
    EXPECT_EQ(window().pgFrames->currentIndex(), int(fmAdmin));
    EXPECT_EQ(window().ParamsFrame, frame);
    EXPECT_EQ(frame->ItemCount(), 1);
    prompts.answer(zv::ui::IDYES, QStringLiteral("You have not yet saved this image set."));
    window().pgFrames->setCurrentIndex(fmPatPhoto);
    EXPECT_EQ(window().CurrentPage(), fmPatPhoto);
    EXPECT_EQ(window().ParamsFrame->objectName(), QStringLiteral("fraParamsPhoto"));
}

TEST_F(ImageCapture, APageAskedForBehindThePageChangeQuestionStands)
{
    TfrmImageCapture::Execute();
    addUnsaved();
    prompts.answer(zv::ui::IDYES, QStringLiteral("You have not yet saved this image set.")).during([] {
        TfrmImageCapture::Execute(fmPatPhoto, QString(), {}); // the photo tile
    });
    window().pgFrames->setCurrentIndex(fmDocument);
    EXPECT_EQ(window().CurrentPage(), fmPatPhoto);
    EXPECT_EQ(visibleTabs(), QStringList({"Patient Photo"}));
    EXPECT_EQ(window().pgFrames->currentIndex(), int(fmPatPhoto));
    EXPECT_EQ(window().ParamsFrame->objectName(), QStringLiteral("fraParamsPhoto"));
    EXPECT_EQ(window().ParamsFrame->SpecialtyName, QStringLiteral("PHOTOID"));
}

// Behind each door of a save the host asks to change the patient (the save refuses, asking
// nobody), then commits another patient anyway, as a host may: a save still before its first
// server call files nothing for either patient, deletes nothing and says so; one past it has
// filed for its own patient only. With no change the same answers file for the first patient.
// Either way the window closes once the save has returned.
TEST_F(ImageCapture, ThePatientChangeBehindEachQuestionWaitsForTheSave)
{
    put(QStringLiteral("photo.jpg"), samples::jpeg(200, 260));
    const QString stored = record(QStringLiteral("77"), QStringLiteral("photo.jpg"),
                                  {{5, QStringLiteral("Patient Photo - Jan 2,2024")}, {6, QStringLiteral("3240102")},
                                   {8, QStringLiteral("PHOTO ID")}, {9, QStringLiteral("Jan 2,2024")}});
    const QStringList veto{QStringLiteral("Image capture in progress.")};
    const QString told = QStringLiteral("The patient changed to OTHER,PATIENT while the question was open; nothing was saved.");
    const auto changeBehind = [&] {
        EXPECT_EQ(host.changePatient(99, QStringLiteral("OTHER,PATIENT"), false), veto);
        EXPECT_EQ(host.changePatient(99, QStringLiteral("OTHER,PATIENT"), true), veto);
        EXPECT_EQ(host.patient()->DFN(), 42);
        host.patient()->setDFN(99);
        host.patient()->setPatientName(QStringLiteral("OTHER,PATIENT"));
        host.patient()->fireCommitted();
        EXPECT_TRUE(TfrmImageCapture::CaptureWindow()); // still there while the box is open
    };
    // The patient of each new record's list, in order.
    const auto filedFor = [&] {
        QStringList out;
        for (const QStringList &lines : imaging.addedImages) {
            for (const QString &line : lines) {
                if (line.startsWith(QLatin1String("\"magDFN\"")))
                    out << line.section(soh, 1);
            }
        }
        return out;
    };
    enum Door { DeleteQuestion, ModifiedQuestion, ErrorBox, CaptureComplete };
    const struct
    {
        const char *name;
        TImageFrame page;
        Door door;
        bool change;
        QStringList filed;   // magDFN of each record made
        bool fileKept;       // the local file after the save
        QStringList deleted; // server records deleted
    } rows[] = {
        {"the delete question", fmAdmin, DeleteQuestion, true, {}, true, {}},
        {"the delete question, no change", fmAdmin, DeleteQuestion, false, {"5^42"}, false, {}},
        {"the modified-images question", fmAdmin, ModifiedQuestion, true, {}, true, {}},
        {"the modified-images question, no change", fmAdmin, ModifiedQuestion, false, {"5^42"}, false, {}},
        {"the photo page's delete question", fmPatPhoto, DeleteQuestion, true, {}, true, {}},
        {"the photo page's delete question, no change", fmPatPhoto, DeleteQuestion, false, {"5^42"}, false, {"77"}},
        {"an error box after the first call", fmAdmin, ErrorBox, true, {"5^42"}, true, {}},
        {"Capture Complete", fmAdmin, CaptureComplete, true, {"5^42"}, true, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        host.patient()->setDFN(42);
        host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
        imaging.addImageReply = recordReply(QStringLiteral("5001"), QStringLiteral("QUN5001.JPG"));
        imaging.addedImages.clear();
        imaging.deletedImages.clear();
        imaging.photo = row.page == fmPatPhoto ? stored : QString();
        const qsizetype fired = host.session()->firedEvents().size();
        TfrmImageCapture::Execute(row.page, QString(), {row.page});
        TfraParamsBase *frame = window().ParamsFrame;
        if (row.page == fmPatPhoto) {
            auto *photo = qobject_cast<TfraParamsPhoto *>(frame);
            ASSERT_TRUE(photo);
            ASSERT_TRUE(zv::testkit::waitFor([&] { return !photo->Downloading() && photo->AllDataLoaded(); }));
            prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to replace the existing image?"));
        }
        const QString path = imageFile(QStringLiteral("scan.jpg"));
        window().ImageFileSelected(path);
        ASSERT_TRUE(saveEnabled(*frame));
        frame->chkDeleteFiles->setChecked(row.door == DeleteQuestion || row.door == ModifiedQuestion);
        if (row.door == ModifiedQuestion) {
            const IGraphicPtr graphic = frame->Item(0)->Graphic;
            graphic->RotateRight(); // its abstract goes at once, and comes again rotated
            ASSERT_TRUE(graphic->GetImageAltered());
            ASSERT_TRUE(saveEnabled(*frame));
        }

        const auto behind = [&](zv::testkit::ScriptedPrompts &expectation) {
            if (row.change)
                expectation.during(changeBehind);
        };
        switch (row.door) {
        case DeleteQuestion:
            behind(prompts.answer(zv::ui::IDYES, QStringLiteral("Are you certain")));
            break;
        case ModifiedQuestion:
            prompts.answer(zv::ui::IDYES, QStringLiteral("Are you certain"));
            behind(prompts.answer(zv::ui::IDYES, QStringLiteral("You have modified the images")));
            break;
        case ErrorBox:
            imaging.addImageReply = QStringLiteral("0^Share offline");
            behind(prompts.answer(zv::ui::IDOK, QStringLiteral("An error occurred while filing document")));
            break;
        case CaptureComplete:
            behind(prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); }));
            break;
        }
        const bool beforeTheCalls = row.change && (row.door == DeleteQuestion || row.door == ModifiedQuestion);
        if (beforeTheCalls)
            prompts.answer(zv::ui::IDOK, told, QStringLiteral("Patient Changed"));
        if (!row.change) {
            prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) {
                QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnDone")), Qt::LeftButton);
            });
        }
        frame->actCommitExecute();

        EXPECT_EQ(filedFor(), row.filed);
        EXPECT_EQ(imaging.deletedImages, row.deleted);
        EXPECT_EQ(QFile::exists(path), row.fileKept);
        if (beforeTheCalls)
            EXPECT_EQ(host.session()->firedEvents().size(), fired); // no change announced
        EXPECT_TRUE(gone()); // once the save has returned
        QFile::remove(path);
    }
}

// "Delete files after successful import" deletes the file that was filed: the page follows the
// folder pane's renames of its file (or of a folder above it), and before the delete checks that
// the file at that path is still the one added. A file that moved or changed stays, and the
// user is told which.
TEST_F(ImageCapture, DeletingAfterTheImportTakesOnlyTheFileThatWasFiled)
{
    const QByteArray scan = samples::jpeg(320, 240);
    const QByteArray other = samples::jpeg(200, 100);
    const QByteArray edited = samples::jpeg(90, 90);
    QByteArray retouched = scan; // one byte other: only its hash tells it from the file added
    retouched[retouched.size() / 2] = char(retouched.at(retouched.size() / 2) ^ 0x5A);
    const QString told = QStringLiteral("The images were saved; these files were not deleted from this computer:\r\n\r\n");
    const struct
    {
        const char *name;
        QStringList renames; // in the pane, each "from>to"; ".." is the pictures' folder
        std::function<void(const QString &folder)> outside; // done behind the pane's back
        QString deleted;     // the file gone afterwards
        QList<std::pair<QString, QByteArray>> kept; // files still there, with their bytes
        QString told;        // the file that stays and why
        const char *through = nullptr; // a link to the folder, by which the pane shows it
    } rows[] = {
        {"renamed, then another file given its name", {"scan.jpg>scan-renamed.jpg", "other.jpg>scan.jpg"}, {},
         "scan-renamed.jpg", {{"scan.jpg", other}}, {}},
        {"renamed once", {"scan.jpg>scan-renamed.jpg"}, {}, "scan-renamed.jpg", {{"other.jpg", other}}, {}},
        {"its folder renamed", {"..>inner-renamed"}, {}, "scan.jpg", {{"other.jpg", other}}, {}},
        {"renamed in the folder shown through a link", {"scan.jpg>scan-renamed.jpg"}, {}, "scan-renamed.jpg",
         {{"other.jpg", other}}, {}, "link"},
        {"changed after it was added", {},
         [&](const QString &folder) { zv::testkit::writeFile(folder + QStringLiteral("/scan.jpg"), edited); },
         {}, {{"scan.jpg", edited}, {"other.jpg", other}}, QStringLiteral("scan.jpg (it changed after it was added)")},
        {"changed in place, its size and time kept", {},
         [&](const QString &folder) {
             const QString path = folder + QStringLiteral("/scan.jpg");
             const QDateTime added = QFileInfo(path).lastModified();
             zv::testkit::writeFile(path, retouched);
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.setFileTime(added, QFileDevice::FileModificationTime));
         },
         {}, {{"scan.jpg", retouched}, {"other.jpg", other}}, QStringLiteral("scan.jpg (it changed after it was added)")},
        {"moved behind the pane's back", {},
         [](const QString &folder) { QFile::rename(folder + QStringLiteral("/scan.jpg"), folder + QStringLiteral("/moved.jpg")); },
         {}, {{"moved.jpg", scan}, {"other.jpg", other}}, QStringLiteral("scan.jpg (it is no longer there)")},
    };
    TfrmImageCapture::Execute();
    TfrmImageCapture &w = window();
    QFileSystemModel *model = w.fraImageSelect->Model();
    QListView *list = w.fraImageSelect->ShellList;
    const auto choose = [&](const QString &path) {
        ASSERT_TRUE(w.fraImageSelect->SetPath(QFileInfo(path).absolutePath()));
        ASSERT_TRUE(zv::testkit::waitFor([&] { return model->index(path).isValid(); }));
        const QModelIndex index = model->index(path);
        list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        list->setCurrentIndex(index);
        ASSERT_TRUE(zv::testkit::activate(&w));
        list->setFocus();
    };
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row's pictures in a folder of their own, which the pane can rename too.
        QString folder = dir.filePath(QStringLiteral("row%1/inner").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        zv::testkit::writeFile(folder + QStringLiteral("/scan.jpg"), scan);
        zv::testkit::writeFile(folder + QStringLiteral("/other.jpg"), other);
        choose(folder + QStringLiteral("/scan.jpg"));
        QTest::keyClick(list, Qt::Key_Return);
        ASSERT_EQ(w.ParamsFrame->ItemCount(), 1);
        const QString link = row.through ? dir.filePath(QStringLiteral("row%1/").arg(n) + QLatin1String(row.through)) : QString();
        if (row.through)
            ASSERT_TRUE(QFile::link(folder, link));

        for (const QString &rename : row.renames) {
            const QString from = rename.section(QLatin1Char('>'), 0, 0);
            const QString shown = row.through ? link : folder;
            const QString fromPath = from == QLatin1String("..") ? shown : shown + QLatin1Char('/') + from;
            const QString toPath = QFileInfo(fromPath).absolutePath() + QLatin1Char('/') + rename.section(QLatin1Char('>'), 1);
            choose(fromPath);
            w.fraImageSelect->actRename->trigger();
            auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            ASSERT_TRUE(editor);
            editor->selectAll();
            QTest::keyClicks(editor, QFileInfo(toPath).fileName());
            QTest::keyClick(editor, Qt::Key_Return);
            ASSERT_TRUE(zv::testkit::waitFor([&] { return QFileInfo::exists(toPath); }));
            if (from == QLatin1String(".."))
                folder = toPath;
        }
        if (row.outside)
            row.outside(folder);
        const QString deleted = (row.through ? link : folder) + QLatin1Char('/') + row.deleted;
        if (!row.deleted.isEmpty())
            EXPECT_EQ(w.pnlSource->text(), QStringLiteral("  Image Source: ") + deleted); // the page follows
        ASSERT_TRUE(saveEnabled(*w.ParamsFrame));

        w.ParamsFrame->chkDeleteFiles->setChecked(true);
        prompts.answer(zv::ui::IDYES, QStringLiteral("Are you certain"));
        if (!row.told.isEmpty())
            prompts.answer(zv::ui::IDOK, told + folder + QLatin1Char('/') + row.told);
        prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
        QTest::mouseClick(w.ParamsFrame->btnCommit, Qt::LeftButton);
        EXPECT_EQ(w.ParamsFrame->ItemCount(), 0); // saved
        if (!row.deleted.isEmpty())
            EXPECT_FALSE(QFile::exists(deleted));
        for (const auto &[name, bytes] : row.kept) {
            SCOPED_TRACE(name.toStdString());
            QFile file(folder + QLatin1Char('/') + name);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(file.readAll() == bytes);
        }
    }
}

TEST_F(ImageCapture, ALostServerLeavesTheWindowOpenAndTheImagesKept)
{
    visit.onFailure(QStringLiteral("MAGGDESCCAT"), QStringLiteral("Connection lost"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("Connection lost"));
    TfrmImageCapture::Execute();
    ASSERT_TRUE(TfrmImageCapture::CaptureWindow());
    EXPECT_TRUE(window().isVisible());
    addUnsaved();
    ASSERT_TRUE(saveEnabled(*window().ParamsFrame));
    visit.onFailure(QStringLiteral("MAGGADDIMAGE"), QStringLiteral("Connection lost"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("Connection lost"));
    QTest::mouseClick(window().ParamsFrame->btnCommit, Qt::LeftButton);
    EXPECT_EQ(window().ParamsFrame->ItemCount(), 1);
    EXPECT_TRUE(window().ParamsFrame->Modified());
    EXPECT_FALSE(window().ProgressBar->isVisible());
    EXPECT_TRUE(window().ParamsFrame->btnCommit->isEnabled()); // it can be tried again
    EXPECT_TRUE(host.session()->firedEvents().isEmpty());
}

TEST_F(ImageCapture, AnotherPageAskedForBehindAQuestionOpensOnceItCloses)
{
    TfrmImageCapture::Execute();
    addUnsaved();
    ASSERT_TRUE(saveEnabled(*window().ParamsFrame));
    TfraParamsBase *frame = window().ParamsFrame;
    prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); }).during([&] {
        TfrmImageCapture::Execute(fmDocument, QString(), {fmDocument});
        EXPECT_EQ(window().ParamsFrame, frame); // the saving frame stays
    });
    frame->actCommitExecute();
    EXPECT_TRUE(zv::testkit::waitFor([&] { return window().CurrentPage() == fmDocument; }));
    EXPECT_EQ(window().ParamsFrame->objectName(), QStringLiteral("fraParamsDoc"));
}

// The window's own question ("continue without saving?") is a door for the page too: behind
// it the page's Save is off and a click that reaches it files nothing, so the images the user
// is asked about are not saved behind the question, and the window closed behind it goes only
// once the question is answered (and it asks its own, for the images are not saved).
TEST_F(ImageCapture, BehindTheWindowsQuestionThePageSavesNothingAndTheWindowWaits)
{
    TfrmImageCapture::Execute();
    addUnsaved();
    TfraParamsBase *frame = window().ParamsFrame;
    ASSERT_TRUE(saveEnabled(*frame));
    prompts.answer(zv::ui::IDNO, QStringLiteral("Another patient is being selected, and you have not yet saved this image "
                                                "set")).during([&] {
        EXPECT_FALSE(frame->btnCommit->isEnabled());
        EXPECT_FALSE(frame->actRemove->isEnabled());
        frame->actCommitExecute();
        QTest::mouseClick(frame->btnCommit, Qt::LeftButton);
        window().close();
        EXPECT_TRUE(TfrmImageCapture::CaptureWindow()); // still there while the box is open
    });
    prompts.answer(zv::ui::IDYES, QStringLiteral("You have not yet saved this image set."));
    EXPECT_EQ(host.patient()->firePending(false), QStringList({"Image capture in progress."}));
    EXPECT_TRUE(imaging.addedImages.isEmpty());
    EXPECT_TRUE(gone());
}

// At the window's default size nothing of its tool bars is cut: the folder pane shows Back, Up,
// New and View (none behind the overflow arrow) and the viewer's buttons all fit its pane;
// the folder pane opens with thumbnails.
TEST_F(ImageCapture, AtItsDefaultSizeEveryToolButtonShows)
{
    TfrmImageCapture::Execute();
    TfrmImageCapture &w = window();
    TfraImageSelect *select = w.fraImageSelect;
    // A folder of a long name, as scans are kept in.
    const QString folder = dir.filePath(QStringLiteral("Scanned documents of the outpatient clinic/2024 January"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(select->SetPath(folder));
    w.resize(820, 810);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QAction *action : {select->actBack, select->actUp, select->actNew, select->actView}) {
        SCOPED_TRACE(qPrintable(action->text()));
        QWidget *button = action == select->actView ? select->btnView : select->tbShell->widgetForAction(action);
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(select->tbShell->rect().contains(button->geometry()));
    }
    EXPECT_TRUE(select->Thumbnails());
    TfraImageFrame *viewer = w.fraImageFrame;
    EXPECT_LE(viewer->ToolBar->width(), viewer->PageScroller->viewport()->width());
    // Wide enough, the viewer shows its captions again.
    w.splSplitter->setSizes({390, 1200});
    w.resize(1600, 810);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(viewer->ToolBar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_LE(viewer->ToolBar->width(), viewer->PageScroller->viewport()->width());
}

// The title-bar close while the save waits on a slow share asks whether to stop the transfer:
// No, the transfer goes on and the save ends as saved, the window open; Yes, the transfer stops
// as by its Cancel, the box names what stands, and the window closes.
TEST_F(ImageCapture, TheCloseButtonDuringATransferAsksWhetherToStopIt)
{
    const struct
    {
        const char *name;
        int answer;
        QStringList filed;   // on file afterwards
        QStringList deleted; // taken back
        bool closes;
    } rows[] = {
        {"No: the transfer goes on", zv::ui::IDNO, {"5001"}, {}, false},
        {"Yes: it stops and the window closes", zv::ui::IDYES, {}, {"5001"}, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        zvImaging70::testing::HeldShare held({QStringLiteral("PUT")});
        ASSERT_TRUE(held.isRunning());
        imaging.keepsRecords = true;
        imaging.patientImages.clear();
        imaging.deletedImages.clear();
        imaging.addImageReply = QStringLiteral("5001^") + held.url(QStringLiteral("/share/2024/")) + QStringLiteral("^QUN5001.JPG");
        TfrmImageCapture::Execute();
        addUnsaved();
        ASSERT_TRUE(saveEnabled(*window().ParamsFrame));
        prompts.answer(row.answer, QStringLiteral("Stop the transfer and close the window?"));
        bool asked = false;
        zvImaging70::testing::whenTransferShows([&](QWidget &) {
            window().close();
            asked = true;
            EXPECT_TRUE(window().isVisible()); // the transfer runs: the window waits for it
            if (row.answer == zv::ui::IDNO)
                held.release();
        });
        if (row.closes)
            prompts.answer(zv::ui::IDOK, QStringLiteral("The upload was stopped: "));
        else
            prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
        QTest::mouseClick(window().ParamsFrame->btnCommit, Qt::LeftButton);
        EXPECT_TRUE(asked);
        EXPECT_EQ(numbers(imaging.patientImages), row.filed);
        EXPECT_EQ(imaging.deletedImages, row.deleted);
        if (row.closes) {
            EXPECT_TRUE(gone());
        } else {
            ASSERT_TRUE(TfrmImageCapture::CaptureWindow());
            EXPECT_TRUE(window().isVisible());
            EXPECT_EQ(held.file(QStringLiteral("/share/2024/QUN5001.JPG")), samples::jpeg(320, 240));
            delete TfrmImageCapture::CaptureWindow();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}
