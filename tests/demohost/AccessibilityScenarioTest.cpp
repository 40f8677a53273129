#include "DemoScenario.h"

#include "common/components/ILauncher.h"
#include "controls/listviews/TzvListGroup.h"
#include "imaging/forms/TfrmImageCapture.h"
#include "imaging/forms/TfrmImaging.h"
#include "imaging/frames/TfraThumbnails.h"
#include "imaging/server/zvrImaging.h"
#include "imaging/webdav/TWebDavThread.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/AccessibleTree.h"
#include "testkit/webdav/LoopbackShare.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidgetItem>

#include <algorithm>

#include <iostream>

using namespace zvImaging70;

namespace {

// Answers every question as a user who looks and goes back would: each form and window is read
// as a screen reader reads it, then closed without saving; a message box is answered No or
// Cancel, a file question cancelled. A form's own buttons that open further forms are pressed
// first (not those that save, close or delete), so the forms behind them are read too.
class ReadingPrompts : public zv::ui::PromptHandler
{
public:
    ReadingPrompts() { m_previous = zv::ui::setPromptHandler(this); }
    ~ReadingPrompts() override { zv::ui::setPromptHandler(m_previous); }

    int message(const zv::ui::MessageRequest &request) override
    {
        using namespace zv::ui;
        messages << request.text;
        switch (request.flags & 0x0F) {
        case MB_OKCANCEL:
        case MB_RETRYCANCEL:
        case MB_YESNOCANCEL:
            return IDCANCEL;
        case MB_YESNO:
            return IDNO;
        case MB_ABORTRETRYIGNORE:
            return IDABORT;
        default:
            return IDOK;
        }
    }

    int runModal(QDialog &dialog) override
    {
        dialog.show();
        QCoreApplication::processEvents();
        read(dialog, dialog.metaObject()->className());
        if (m_depth < 1) {
            ++m_depth;
            pressOpeningButtons(dialog);
            --m_depth;
        }
        if (dialog.isVisible())
            dialog.reject();
        return QDialog::Rejected;
    }

    QStringList chooseFiles(const zv::ui::FileRequest &) override { return {}; }

    // A window that does not block stays open: it is its opener's to close.
    void showModeless(QWidget &window) override
    {
        window.show();
        QCoreApplication::processEvents();
        read(window, window.metaObject()->className());
    }

    // Reads a window once for each kind of it (a form opened from two places is read once).
    void read(QWidget &window, const QString &kind)
    {
        if (m_read.contains(kind))
            return;
        m_read.insert(kind);
        const zv::testkit::AccessibleFindings found = zv::testkit::findAccessibilityProblems(&window);
        interactive += found.interactive;
        for (const QString &problem : found.problems) {
            if (!problems.contains(problem)) // a window read again (each capture page) tells it once
                problems << problem;
        }
        windows << kind;
    }

    // Forgets what was read, so the next look at a window of that kind reads it again.
    void readAgain(const QString &kind) { m_read.remove(kind); }

    int interactive = 0;
    QStringList problems;
    QStringList windows;
    QStringList messages;

private:
    // The buttons that lead to another form: lookups ("..."), choices, details. Those that
    // store, delete or end the form are left alone, as are the web's.
    void pressOpeningButtons(QWidget &form)
    {
        static const QRegularExpression leaves(
            QStringLiteral("^(ok|save|cancel|close|delete|remove|yes|no|done|exit|quit|apply|clear|reset|print|"
                           "sign|accept|finish|import|update|abort|stop|help)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        QList<QPointer<QAbstractButton>> buttons;
        for (QAbstractButton *b : form.findChildren<QAbstractButton *>()) {
            if (qobject_cast<QRadioButton *>(b) || b->isCheckable() || b->window() != &form)
                continue;
            const QString text = zv::ui::withoutAccessKeys(b->text()).trimmed();
            const QString what = text.isEmpty() ? b->toolTip() : text;
            if (leaves.match(what).hasMatch() || what.contains(QStringLiteral("Web"), Qt::CaseInsensitive))
                continue;
            buttons << b;
        }
        for (const QPointer<QAbstractButton> &b : buttons) {
            if (b && b->isVisible() && b->isEnabled() && form.isVisible())
                b->click();
            QCoreApplication::processEvents();
        }
    }

    zv::ui::PromptHandler *m_previous = nullptr;
    QSet<QString> m_read;
    int m_depth = 0;
};

QString report(const ReadingPrompts &reader)
{
    return QStringLiteral("%1 windows read, %2 interactive elements, %3 problems:\n  %4\nwindows: %5\nmessages: %6")
        .arg(reader.windows.size())
        .arg(reader.interactive)
        .arg(reader.problems.size())
        .arg(reader.problems.join(QStringLiteral("\n  ")), reader.windows.join(QStringLiteral(", ")),
             reader.messages.join(QStringLiteral(" | ")));
}

class AccessibilityScenario : public DemoScenario
{
protected:
    void SetUp() override
    {
        ResetImagingCaches();
        DemoScenario::SetUp();
        ASSERT_TRUE(share.isRunning()) << qPrintable(share.errorString());
        demo.imaging().useShare(share);
    }

    void TearDown() override
    {
        delete TfrmImageCapture::CaptureWindow();
        TfrmImaging::CloseAllGroups();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(zv::testkit::waitFor([] { return TWebDavThread::RunningDownloads() == 0; }, 20000));
        DemoScenario::TearDown();
        ResetImagingCaches();
    }

    static QStringList controls()
    {
        return zvDemoHost::registerComponentLibraries({QStringLiteral(ZV_COMPONENT_DIR)}).controls;
    }

    // Enables and presses each of a control's buttons, as a user trying every command would.
    static void pressEveryCommand(QWidget *control)
    {
        QList<QPointer<QAbstractButton>> buttons;
        for (QAbstractButton *b : control->findChildren<QAbstractButton *>()) {
            if (!qobject_cast<QRadioButton *>(b) && !b->isCheckable() && b->window() == control->window())
                buttons << b;
        }
        for (const QPointer<QAbstractButton> &b : buttons) {
            if (b && b->isVisible() && b->isEnabled())
                b->click();
            QCoreApplication::processEvents();
        }
    }

    zv::testkit::LoopbackShare share{QStringLiteral("scenario-share-password")};
};

} // namespace

TEST_F(AccessibilityScenario, EveryControlAndTheFormsItOpensTellAScreenReaderWhatEachElementIs)
{
    const QStringList progIds = controls();
    ASSERT_FALSE(progIds.isEmpty());
    ReadingPrompts reader;
    for (const QString &progId : progIds) {
        SCOPED_TRACE(progId.toStdString());
        if (!show(progId))
            continue;
        QWidget *control = window->site().widget();
        ASSERT_TRUE(control);
        activate(control);
        reader.readAgain(QStringLiteral("host"));
        reader.read(*window, QStringLiteral("host"));
        // A launcher's button starts another program, which would outlive the test: it is read only.
        if (!window->site().as<zv::ILauncher>())
            pressEveryCommand(control);
    }
    std::cout << "[ accessibility ] controls and forms: " << qPrintable(report(reader).section(u':', 0, 0)) << '\n';
    EXPECT_TRUE(reader.problems.isEmpty()) << qPrintable(report(reader));
}

TEST_F(AccessibilityScenario, TheCaptureWindowAndPatientImagesAreWindowsWithTheirHeadingsInTheOrderShown)
{
    ReadingPrompts reader;
    window->mnuAttachImages->trigger();
    TfrmImageCapture *capture = TfrmImageCapture::CaptureWindow();
    ASSERT_TRUE(capture);
    QAccessibleInterface *captureWindow = QAccessible::queryAccessibleInterface(capture);
    ASSERT_TRUE(captureWindow);
    EXPECT_EQ(captureWindow->role(), QAccessible::Window);
    EXPECT_EQ(captureWindow->text(QAccessible::Name), capture->windowTitle());
    for (int page = 0; page < capture->pgFrames->count(); ++page) {
        if (!capture->pgFrames->isTabEnabled(page))
            continue;
        capture->pgFrames->setCurrentIndex(page);
        QCoreApplication::processEvents();
        const QString kind = QStringLiteral("capture page %1").arg(page);
        reader.read(*capture, kind);
    }

    window->mnuPatientImages->trigger();
    const QList<TfrmImaging *> open = TfrmImaging::OpenLists();
    ASSERT_EQ(open.size(), 1);
    TfrmImaging *images = open.first();
    QAccessibleInterface *imagesWindow = QAccessible::queryAccessibleInterface(images);
    ASSERT_TRUE(imagesWindow);
    EXPECT_EQ(imagesWindow->role(), QAccessible::Window);
    EXPECT_EQ(imagesWindow->text(QAccessible::Name), QStringLiteral("Patient Images"));
    reader.read(*images, QStringLiteral("Patient Images"));

    // The class headings, each before its images, in the order they stand on the screen.
    zv::TzvListGroup *list = images->ThumbnailsFrame->lgThumbnails;
    QAccessibleInterface *listIface = QAccessible::queryAccessibleInterface(list);
    ASSERT_TRUE(listIface);
    EXPECT_EQ(listIface->role(), QAccessible::List);
    QStringList read;
    QList<int> tops;
    for (int i = 0; i < listIface->childCount(); ++i) {
        QAccessibleInterface *entry = listIface->child(i);
        ASSERT_TRUE(entry);
        read << (entry->role() == QAccessible::Heading ? QStringLiteral("# ") : QString()) + entry->text(QAccessible::Name);
        tops << entry->rect().top();
    }
    QStringList shown;
    for (const int id : list->GroupIds()) {
        shown << QStringLiteral("# ") + list->GroupHeader(id);
        for (QTreeWidgetItem *item : list->Items()) {
            if (list->GetGroup(item) == id)
                shown << list->TileText(item).join(QStringLiteral(", "));
        }
    }
    EXPECT_EQ(read, shown);
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end())) << qPrintable(read.join(u'\n'));
    for (const char *heading : {"# General", "# Progress Note", "# Patient Photo"})
        EXPECT_TRUE(read.contains(QString::fromLatin1(heading))) << heading;

    std::cout << "[ accessibility ] imaging windows: " << qPrintable(report(reader).section(u':', 0, 0)) << '\n';
    EXPECT_TRUE(reader.problems.isEmpty()) << qPrintable(report(reader));
}
