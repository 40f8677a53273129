#include "imaging/forms/TfrmImageCapture.h"

#include "common/host/ILYS_PatientEvents.h"
#include "common/session/zvInit.h"
#include "common/utility/Utility.h"
#include "imaging/capture/CaptureDebts.h"
#include "imaging/capture/CaptureSpecialties.h"
#include "imaging/forms/WindowPlacement.h"
#include "imaging/frames/TfraImageFrame.h"
#include "imaging/frames/TfraImageSelect.h"
#include "imaging/graphics/GraphicUtils.h"
#include "imaging/server/zvrImaging.h"
#include "imaging/server/zvuImaging.h"
#include "imaging/webdav/ShareTransfer.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QVBoxLayout>

namespace zvImaging70 {

namespace {

QPointer<TfrmImageCapture> g_captureWindow;

struct Page
{
    const char *caption;
    const char *specialty;
};

const Page pages[3] = {
    {"Patient Photo", "PHOTOID"},
    {"Document", "TIU"},
    {"General", "ADMINDOC"},
};

// The host's patient changes, for as long as the window lives.
class PatientSink : public zv::ILYS_PatientEvents
{
public:
    explicit PatientSink(TfrmImageCapture *window)
        : m_window(window)
    {
    }

    QString Pending(bool Silent) override
    {
        QString veto;
        if (TfrmImageCapture *window = m_window.data())
            zv::ui::guard([&] { veto = window->PatientPending(Silent); });
        return veto;
    }
    void Committed() override
    {
        if (TfrmImageCapture *window = m_window.data())
            zv::ui::guard([window] { window->PatientCommitted(); });
    }
    void Canceled() override {}

private:
    QPointer<TfrmImageCapture> m_window;
};

} // namespace

TfrmImageCapture *TfrmImageCapture::CaptureWindow()
{
    return g_captureWindow.data();
}

void TfrmImageCapture::Execute()
{
    Execute(fmAdmin, QString(), {fmPatPhoto, fmDocument, fmAdmin});
}

void TfrmImageCapture::Execute(TImageFrame Frame, const QString &Context, TImageFrames Pages)
{
    if (!g_captureWindow)
        g_captureWindow = new TfrmImageCapture;
    TfrmImageCapture *window = g_captureWindow.data();
    Pages.insert(Frame);
    const Request request{Frame, Context, Pages};
    // Behind an open question of this window the page may not change: it does once it closes.
    window->m_commands->SetUpWhenIdle([window = QPointer<TfrmImageCapture>(window), request] {
        if (window)
            window->apply(request);
    });
}

void TfrmImageCapture::apply(const Request &request)
{
    ++m_applied;
    m_settingTab = true;
    for (int i = 0; i < 3; ++i)
        pgFrames->setTabVisible(i, request.pages.count(TImageFrame(i)) > 0);
    pgFrames->setCurrentIndex(request.frame);
    m_settingTab = false;
    InitializeFrame(request.frame, request.context);
    zv::ui::showModeless(*this);
    show();
    raise();
    activateWindow();
    // The keyboard starts where the images are chosen, and shows there.
    fraImageSelect->FocusFiles();
}

TfrmImageCapture::TfrmImageCapture()
    : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("frmImageCapture"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Attach Images or Scanned Documents"));
    resize(820, 810);
    m_commands = new CaptureCommands(this);
    StartupGDIPlus();
    RegisterCaptureSpecialties();

    pgFrames = new QTabBar(this);
    pgFrames->setObjectName(QStringLiteral("pgFrames"));
    pgFrames->setFixedHeight(25);
    pgFrames->setExpanding(false);
    for (const Page &page : pages)
        pgFrames->addTab(QString::fromLatin1(page.caption));

    splSplitter = new QSplitter(Qt::Horizontal, this);
    splSplitter->setObjectName(QStringLiteral("splSplitter"));
    splSplitter->setChildrenCollapsible(false);
    splSplitter->setOpaqueResize(true);

    pnlLeft = new QWidget(splSplitter);
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    pnlLeft->setMinimumWidth(390);
    auto *left = new QVBoxLayout(pnlLeft);
    left->setContentsMargins(0, 0, 0, 0);
    lblImageFolder = new QLabel(QStringLiteral("  Image Folder"), pnlLeft);
    lblImageFolder->setObjectName(QStringLiteral("lblImageFolder"));
    lblImageFolder->setFrameShape(QFrame::StyledPanel);
    lblImageFolder->setAutoFillBackground(true);
    lblImageFolder->setBackgroundRole(QPalette::Mid);
    left->addWidget(lblImageFolder);
    fraImageSelect = new TfraImageSelect(pnlLeft);
    fraImageSelect->setObjectName(QStringLiteral("fraImageSelect"));
    left->addWidget(fraImageSelect, 1);

    pnlViewer = new QWidget(splSplitter);
    pnlViewer->setObjectName(QStringLiteral("pnlViewer"));
    auto *right = new QVBoxLayout(pnlViewer);
    right->setContentsMargins(0, 0, 0, 0);
    pnlSource = new QLabel(pnlViewer);
    pnlSource->setObjectName(QStringLiteral("pnlSource"));
    pnlSource->setTextFormat(Qt::PlainText);
    pnlSource->setFrameShape(QFrame::StyledPanel);
    pnlSource->setAutoFillBackground(true);
    pnlSource->setBackgroundRole(QPalette::Mid);
    fraImageFrame = new TfraImageFrame(pnlViewer);
    fraImageFrame->setObjectName(QStringLiteral("fraImageFrame"));
    right->addWidget(pnlSource);
    right->addWidget(fraImageFrame, 1);
    splSplitter->addWidget(pnlLeft);
    splSplitter->addWidget(pnlViewer);
    splSplitter->setStretchFactor(1, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(true);
    lblStatus = new QLabel(StatusBar);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextFormat(Qt::PlainText);
    ProgressBar = new QProgressBar(StatusBar);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setFixedWidth(180);
    ProgressBar->setTextVisible(false);
    ProgressBar->hide();
    StatusBar->addWidget(lblStatus, 1);
    StatusBar->addPermanentWidget(ProgressBar);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pgFrames);
    layout->addWidget(splSplitter, 1);
    layout->addWidget(StatusBar);

    // A page is open only to a user holding its capture key (or "CAPTURE KEYS OFF"); a check
    // the server could not answer opens none.
    for (int i = 0; i < 3; ++i) {
        bool allowed = false;
        try {
            allowed = UserCanCapture(QString::fromLatin1(pages[i].specialty));
        } catch (const std::exception &) {
        }
        pgFrames->setTabEnabled(i, allowed);
    }
    FrameItemChanged(nullptr, nullptr);

    fraImageSelect->OnFileSelected = [this](QObject *, const QString &FileName) {
        zv::ui::guard([&] { ImageFileSelected(FileName); });
    };
    // A file chosen and then renamed in the pane is still the page's image.
    connect(fraImageSelect, &TfraImageSelect::FileRenamed, this, [this](const QString &OldPath, const QString &NewPath) {
        if (ParamsFrame)
            ParamsFrame->SourceRenamed(OldPath, NewPath);
    });
    connect(pgFrames, &QTabBar::currentChanged, this, zv::ui::guarded(this, &TfrmImageCapture::pgFramesChange));

    m_sink = std::make_shared<PatientSink>(this);
    zv::zvSession()->RegisterContextSink(m_sink);
}

TfrmImageCapture::~TfrmImageCapture()
{
    if (m_sink) {
        try {
            zv::zvSession()->UnregisterContextSink(m_sink);
        } catch (const std::exception &) {
        }
    }
    if (ParamsFrame)
        ParamsFrame->OnItemChanged = {};
    ShutdownGDIPlus();
}

bool TfrmImageCapture::CanChange(bool Silent)
{
    return canDrop(Silent, QStringLiteral("You have not yet saved this image set.\r\n\r\nDo you want to continue without "
                                          "saving?"));
}

bool TfrmImageCapture::canDrop(bool Silent, const QString &Question)
{
    if (!ParamsFrame || !ParamsFrame->Modified())
        return true;
    if (Silent)
        return false;
    bool yes = false;
    {
        const CaptureCommands::Scope asking(*m_commands);
        // Confirm's question with No as the default: Return must not throw the images away.
        zv::ui::prompts().beep();
        yes = zv::ui::messageBox(Question, QStringLiteral("Confirm"),
                                 zv::ui::MB_YESNO | zv::ui::MB_ICONQUESTION | zv::ui::MB_SETFOREGROUND | zv::ui::MB_DEFBUTTON2)
            == zv::ui::IDYES;
    }
    // What was asked for behind the question comes first (a page, say, which then stands).
    m_commands->RunWaiting();
    return yes;
}

void TfrmImageCapture::InitializeFrame(TImageFrame Frame, const QString &Context)
{
    pnlLeft->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] { pnlLeft->setUpdatesEnabled(true); });
    fraImageFrame->SetGraphic({});
    fraImageFrame->disconnect(this);
    if (ParamsFrame) {
        ParamsFrame->OnItemChanged = {};
        ParamsFrame->disconnect(this);
        delete ParamsFrame;
        ParamsFrame = nullptr;
    }
    FrameItemChanged(nullptr, nullptr);
    m_page = Frame;
    const QString specialty = QString::fromLatin1(pages[Frame].specialty);
    const TSpecialtyFrameFactory factory = SpecialtyFrame(specialty);
    if (!factory)
        return;
    ParamsFrame = qobject_cast<TfraParamsBase *>(factory(pnlLeft));
    if (!ParamsFrame)
        return;
    auto *left = static_cast<QVBoxLayout *>(pnlLeft->layout());
    left->insertWidget(0, ParamsFrame);
    // Keyboard order as seen: the tabs, the page's fields, then the folder pane.
    QList<QWidget *> fields;
    for (QWidget *w = ParamsFrame->nextInFocusChain(); ParamsFrame->isAncestorOf(w); w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            fields << w;
    }
    QWidget *previous = pgFrames;
    for (QWidget *w : std::as_const(fields)) {
        setTabOrder(previous, w);
        previous = w;
    }
    ParamsFrame->SetProgress(this);
    ParamsFrame->OnItemChanged = [this](QObject *Sender, TImageItem *Item) { FrameItemChanged(Sender, Item); };
    ParamsFrame->SpecialtyName = specialty;
    ParamsFrame->SetCommands(m_commands);
    // A page the user may not capture on shows, but takes no images.
    ParamsFrame->setEnabled(pgFrames->isTabEnabled(Frame));
    // What earlier saves for the patient left to settle (kept across runs of the program) is
    // settled, or named, once as the window opens, before the page reads the patient's photo.
    if (!m_settled) {
        m_settled = true;
        zv::ui::guard([&] { ParamsFrame->SettleEarlierSaves(); });
        if (!ParamsFrame)
            return;
    }
    // A page whose lists the server could not give still opens, with the error shown.
    zv::ui::guard([&] { ParamsFrame->Initialize(Context); });
    ParamsFrame->UpdateActions();
    ParamsFrame->show();
    connect(fraImageFrame, &TfraImageFrame::DataChanged, this, [this] {
        if (ParamsFrame)
            ParamsFrame->DataChanged();
    });
}

void TfrmImageCapture::FrameItemChanged(QObject *, TImageItem *Item)
{
    if (Item) {
        pnlSource->setText(QStringLiteral("  Image Source: ") + Item->FileName);
        fraImageFrame->SetGraphic(Item->Graphic);
    } else {
        pnlSource->setText(QStringLiteral("  Image Source: No Image Selected"));
        fraImageFrame->SetGraphic({});
    }
}

void TfrmImageCapture::ImageFileSelected(const QString &Path)
{
    if (ParamsFrame)
        ParamsFrame->AddImage(Path);
}

void TfrmImageCapture::pgFramesChange(int Index)
{
    if (m_settingTab || Index < 0 || Index == m_page)
        return;
    const int applied = m_applied;
    const bool change = !m_commands->Busy() && CanChange(false);
    // Behind the question another page may have been asked for and set up: that one stands.
    if (m_applied != applied)
        return;
    if (!change) {
        m_settingTab = true;
        pgFrames->setCurrentIndex(m_page);
        m_settingTab = false;
        return;
    }
    InitializeFrame(TImageFrame(Index), QString());
}

void TfrmImageCapture::StartProgress()
{
    ProgressBar->setValue(0);
    ProgressBar->show();
    zv::ui::showBusy(true);
    // Where the save's answered question was drawn is painted over now, not after the save.
    repaint();
}

void TfrmImageCapture::UpdateProgress(const QString &Message, int Position, int Maximum)
{
    lblStatus->setText(Message);
    ProgressBar->setMaximum(Maximum);
    ProgressBar->setValue(Position);
    // The save holds the event loop: paint now, all of the window, so that where the save's
    // answered question was drawn it is not left drawn while the server or the share is slow.
    repaint();
}

void TfrmImageCapture::EndProgress()
{
    lblStatus->clear();
    ProgressBar->hide();
    zv::ui::showBusy(false);
}

QString TfrmImageCapture::PatientPending(bool Silent)
{
    // A command of the window under way (a save between its questions and its calls, or a
    // question of the window's own) keeps its patient: the change waits, and nobody is asked.
    // The page's fetch of the stored photo is none: it stops as the window goes on the change.
    if (m_commands->Busy() && !(ParamsFrame && ParamsFrame->Fetching()))
        return QStringLiteral("Image capture in progress.");
    // The user did not ask for this question: it says what does.
    const bool drop = canDrop(Silent, QStringLiteral("Another patient is being selected, and you have not yet saved this "
                                                     "image set for this patient.\r\n\r\nDo you want to continue without "
                                                     "saving?"));
    return drop ? QString() : QStringLiteral("Image capture in progress.");
}

void TfrmImageCapture::PatientCommitted()
{
    // Never inside the host's call: the window goes once it has returned. The images were the
    // other patient's, and the change was asked about at Pending.
    m_patientChanged = true;
    // What the window owes for the patient it showed is in the state folder before it goes.
    FlushCaptureDebts();
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TfrmImageCapture::closeEvent(QCloseEvent *event)
{
    // The page waits on a download (the stored photo): it stops, and the window goes once it
    // has; nothing is lost by it, so nobody is asked.
    if (ParamsFrame && ParamsFrame->Fetching()) {
        event->ignore();
        ParamsFrame->StopFetching();
        m_commands->CloseWhenIdle(this);
        return;
    }
    // A transfer to the image share is under way: the user says whether to stop it. No, it
    // goes on; Yes, it stops as by its Cancel, the save names what stands, and the window goes.
    if (ShareTransfer::Running() && m_commands->Busy() && !m_askingClose) {
        event->ignore();
        m_askingClose = true;
        const int answer = zv::ui::messageBox(
            QStringLiteral("Images are being sent to the image share.\r\n\r\nStop the transfer and close the window? You "
                           "are told what was saved and what was not; what was not saved is not kept."),
            QStringLiteral("Close Image Capture"), zv::ui::MB_YESNO | zv::ui::MB_ICONQUESTION, this);
        m_askingClose = false;
        if (answer != zv::ui::IDYES)
            return;
        m_closeAccepted = true;
        ShareTransfer::StopAll();
        m_commands->CloseWhenIdle(this);
        return;
    }
    if (m_commands->Busy()) {
        m_commands->CloseWhenIdle(this);
        event->ignore();
        return;
    }
    // Closed with images not yet saved, the user is asked as at a change of page; a second
    // close behind that question is the same close.
    if (!m_patientChanged && !m_closeAccepted && ParamsFrame && ParamsFrame->Modified()) {
        if (m_askingClose) {
            event->ignore();
            return;
        }
        m_askingClose = true;
        const bool yes = CanChange(false);
        m_askingClose = false;
        if (!yes) {
            event->ignore();
            return;
        }
        m_closeAccepted = true;
    }
    if (m_sink) {
        try {
            zv::zvSession()->UnregisterContextSink(m_sink);
        } catch (const std::exception &) {
        }
        m_sink.reset();
    }
    if (g_captureWindow == this)
        g_captureWindow = nullptr;
    FlushCaptureDebts();
    event->accept();
}

void TfrmImageCapture::keyPressEvent(QKeyEvent *event)
{
    // An Escape no box, list or editor inside took closes the window as its title bar does:
    // through closeEvent, so that unsaved images are asked about and a save under way is waited for.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmImageCapture::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_splitterPlaced)
        return;
    m_splitterPlaced = true;
    if (QWidget *main = QApplication::activeWindow(); main && main != this)
        move(main->geometry().center() - rect().center());
    KeepOnScreen(*this);
    const int third = MulDiv(width(), 1, 3);
    splSplitter->setSizes({std::max(third, pnlLeft->minimumWidth()), width() - std::max(third, pnlLeft->minimumWidth())});
}

} // namespace zvImaging70
