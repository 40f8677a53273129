#include "imaging/forms/TfrmImageViewer.h"

#include "common/host/ILYS_PatientEvents.h"
#include "common/host/ILYS_Session.h"
#include "common/host/ILYS_User.h"
#include "common/mstrings/MFunctions.h"
#include "common/session/zvInit.h"
#include "common/utility/Utility.h"
#include "imaging/forms/OpenWindows.h"
#include "imaging/frames/ImageRecordText.h"
#include "imaging/frames/ShellOpener.h"
#include "imaging/frames/TfraImageFrame.h"
#include "imaging/graphics/GraphicUtils.h"
#include "imaging/graphics/TGPImageThread.h"
#include "imaging/graphics/TzvGraphicScrollBox.h"
#include "imaging/server/zvrImaging.h"
#include "imaging/server/zvuImaging.h"
#include "imaging/webdav/TWebDavClient.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QAction>
#include <QBuffer>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace zvImaging70 {

namespace {

OpenWindows<TfrmImageViewer> &openViewers()
{
    static OpenWindows<TfrmImageViewer> list;
    return list;
}

// Tells the window of the host's patient changes; a notice for a window already gone is dropped.
class ViewerPatientSink : public zv::ILYS_PatientEvents
{
public:
    explicit ViewerPatientSink(TfrmImageViewer *viewer) : m_viewer(viewer) {}
    QString Pending(bool) override { return {}; }
    void Committed() override
    {
        if (TfrmImageViewer *viewer = m_viewer.data())
            zv::ui::guard([viewer] { viewer->PatientCommitted(); });
    }
    void Canceled() override {}

private:
    QPointer<TfrmImageViewer> m_viewer;
};

QString lastPart(const QString &path)
{
    QString text = path;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return text.section(QLatin1Char('/'), -1);
}

// Why a download failed, in words a user can act on: the share's answer, what the transfer
// would not do (the text says what would serve), or, only when nothing answered, the network.
QString downloadFailure(const FetchOutcome &outcome)
{
    if (outcome.response.startsWith(QLatin1String("HTTP/")))
        return QStringLiteral("The image share answered \"") + outcome.response.section(QLatin1Char(' '), 1).trimmed()
               + QStringLiteral("\" when the image was asked for.");
    const QString failed = QStringLiteral("The image could not be downloaded from the image share: ");
    if (outcome.answered)
        return failed + outcome.response;
    return failed + outcome.reason + QStringLiteral("\r\n\r\nCheck the network connection, then open the image again.");
}

} // namespace

TfrmImageViewer::TfrmImageViewer()
    : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("frmImageViewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Image Viewer"));
    setMinimumSize(300, 400);

    pnlInfo = new QFrame(this);
    pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
    pnlInfo->setFixedHeight(41);
    QFont bold = pnlInfo->font();
    bold.setBold(true);
    bold.setPixelSize(13);
    pnlInfo->setFont(bold);
    lblInfo = new QLabel(QStringLiteral("Image Type - Image Date\nCaptured on Date"), pnlInfo);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setTextFormat(Qt::PlainText);
    lblInfo->setAlignment(Qt::AlignCenter);
    btnReport = new QToolButton(pnlInfo);
    btnReport->setObjectName(QStringLiteral("btnReport"));
    btnReport->setFixedSize(41, 41);
    btnReport->setToolTip(QStringLiteral("Show associated document"));
    btnReport->setText(QStringLiteral("Note"));
    btnReport->hide();
    auto *info = new QHBoxLayout(pnlInfo);
    info->setContentsMargins(4, 0, 0, 0);
    info->addWidget(lblInfo, 1);
    info->addWidget(btnReport, 0, Qt::AlignTop);

    imgFrame = new TfraImageFrame(this);
    imgFrame->setObjectName(QStringLiteral("imgFrame"));

    pnlButtons = new QFrame(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setFixedHeight(41);
    actOpenExternal = new QAction(QStringLiteral("Open in External Viewer..."), this);
    actOpenExternal->setObjectName(QStringLiteral("actOpenExternal"));
    btnOpen = new QPushButton(actOpenExternal->text(), pnlButtons);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    btnClose = new QPushButton(QStringLiteral("&Close"), pnlButtons);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto *buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->addWidget(btnOpen);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlInfo);
    layout->addWidget(imgFrame, 1);
    layout->addWidget(pnlButtons);
    setTabOrder(imgFrame->Viewer, btnOpen);
    setTabOrder(btnOpen, btnClose);

    connect(btnOpen, &QPushButton::clicked, actOpenExternal, &QAction::trigger);
    connect(actOpenExternal, &QAction::changed, btnOpen, [this] {
        btnOpen->setEnabled(actOpenExternal->isEnabled());
        btnOpen->setVisible(actOpenExternal->isVisible());
    });
    connect(actOpenExternal, &QAction::triggered, this, zv::ui::guarded(this, &TfrmImageViewer::actOpenExternalExecute));
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(btnReport, &QToolButton::clicked, this, zv::ui::guarded(this, &TfrmImageViewer::btnReportClick));
    connect(imgFrame->Viewer, &TzvGraphicScrollBox::Loaded, this, zv::ui::guarded(this, &TfrmImageViewer::imgFrameViewerLoaded));
    // After the worker's notification has returned: the box must not hold the worker.
    connect(imgFrame->Viewer, &TzvGraphicScrollBox::LoadError, this,
            zv::ui::guarded(this, &TfrmImageViewer::imgFrameViewerLoadError), Qt::QueuedConnection);

    m_patientSink = std::make_shared<ViewerPatientSink>(this);
    zv::zvSession()->RegisterContextSink(m_patientSink);
}

TfrmImageViewer::~TfrmImageViewer()
{
    if (m_stopFetch && *m_stopFetch)
        (*m_stopFetch)();
    if (m_patientSink) {
        zv::ui::guard([this] { zv::zvSession()->UnregisterContextSink(m_patientSink); });
        m_patientSink.reset();
    }
    // A file left by a box that never closed goes with its folder.
    if (!m_externalFile.isEmpty())
        QFile::remove(m_externalFile);
}

TfrmImageViewer *TfrmImageViewer::Execute(const QString &ImageRecord, bool FitToPicture)
{
    const QString number = zv::Piece(ImageRecord, u'^', 2);
    if (TfrmImageViewer *open = openViewers().find([&](const TfrmImageViewer &v) { return v.m_imageNumber == number; })) {
        BringForward(*open);
        return open;
    }
    auto *viewer = new TfrmImageViewer;
    openViewers().add(viewer);
    viewer->start(ImageRecord, FitToPicture);
    return viewer;
}

void TfrmImageViewer::start(const QString &ImageRecord, bool FitToPicture)
{
    m_fitToPicture = FitToPicture;
    actOpenExternal->setVisible(zv::zvUser()->HasKey(QStringLiteral("QUNTMAGSAV")));
    actOpenExternalUpdate();
    setWindowTitle(zv::Piece(ImageRecord, u'^', 5));
    lblInfo->setText(GroupDisplayName(zv::Piece(ImageRecord, u'^', 8)) + QStringLiteral(" - ") + zv::Piece(ImageRecord, u'^', 9)
                     + QLatin1Char('\n') + QStringLiteral("Captured: ") + FMDateTimeText(zv::Piece(ImageRecord, u'^', 24)));
    m_documentReference = zv::Piece(ImageRecord, u'^', 25);
    m_imageNumber = zv::Piece(ImageRecord, u'^', 2);
    btnReport->setVisible(zv::Piece(m_documentReference, u';', 1) == QLatin1String("8925"));
    m_imagePath = zv::Piece(ImageRecord, u'^', 3);

    zv::ui::showModeless(*this);
    imgFrame->PreLoad();
    // The share's credentials come from the server ("QUNTMAG SHARE"), through caches of the
    // main thread: without them nothing is downloaded or viewed, and the window goes, so that
    // the next open asks again.
    ShareLogin login;
    try {
        login = ShareLoginOf(zv::Piece(ImageRecord, u'^', 26));
    } catch (const std::exception &) {
        report(QStringLiteral("The server did not give the image share's credentials: ") + zv::ui::currentExceptionText()
               + QStringLiteral("\r\n\r\nOpen the image again to try once more."));
        return;
    }
    LogViewImage(m_imageNumber);
    // From the event loop once the window is drawn: the caller does not wait on the share.
    m_fetchWaiting = true;
    QMetaObject::invokeMethod(
        this,
        [this, address = zv::Piece(ImageRecord, u'^', 3), login] { zv::ui::guard([&] { fetch(address, login); }); },
        Qt::QueuedConnection);
}

void TfrmImageViewer::fetch(const QString &Address, const ShareLogin &Login)
{
    if (!m_fetchWaiting)
        return;
    m_fetchWaiting = false;
    std::function<void()> stop;
    m_stopFetch = &stop;
    m_fetching = true;
    // The heading and the empty frame are drawn now, not after the wait.
    repaint();
    QByteArray data;
    FetchOutcome outcome;
    bool ok = false;
    // A close meanwhile waits for the fetch, which it stops (as a box of the window's waits).
    if (!ask([&] {
            ok = FetchResource(QStringLiteral("Fetching the image \"") + windowTitle() + QStringLiteral("\" from the image share..."),
                          Address, Login, data, outcome, &stop);
        }))
        return;
    m_stopFetch = nullptr;
    m_fetching = false;
    if (m_closeWanted) {
        close();
        return;
    }
    fetched(ok, data, outcome);
}

QRect TfrmImageViewer::Placement(const QRect &WorkArea)
{
    const QRect area = WorkArea.adjusted(50, 50, -50, -50);
    const int height = area.height();
    const int width = int(std::nearbyint(height * 17.0 / 22.0));
    return QRect(area.left() + (area.width() - width) / 2, area.top(), width, height);
}

QSize TfrmImageViewer::FittedSize(QSize Window, QSize ViewerClient, QSize Picture, int MinWidth, QSize Monitor)
{
    const int maxWidth = Monitor.width() * 2 / 3;
    const int maxHeight = Monitor.height() * 2 / 3;
    const int width = Window.width() - ViewerClient.width() + Picture.width() + 2;
    const int height = Window.height() - ViewerClient.height() + Picture.height() + 2;
    return QSize(std::clamp(width, std::min(MinWidth, maxWidth), maxWidth), std::clamp(height, std::min(100, maxHeight), maxHeight));
}

void TfrmImageViewer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (QScreen *s = screen(); s && !event->spontaneous())
        setGeometry(Placement(s->availableGeometry()));
}

void TfrmImageViewer::fetched(bool Fetched, const QByteArray &Data, const FetchOutcome &Outcome)
{
    if (Outcome.stopped) {
        // Nothing to view: the window goes once the user is told.
        if (ask([this] {
                zv::ShowInfo(QStringLiteral("The image \"") + windowTitle()
                             + QStringLiteral("\" was not fetched: its transfer from the image share was stopped."));
            }))
            close();
        return;
    }
    if (!Fetched) {
        report(downloadFailure(Outcome));
        return;
    }
    m_imageData = Data;
    actOpenExternalUpdate();
    QBuffer buffer;
    buffer.setData(m_imageData);
    buffer.open(QIODevice::ReadOnly);
    // The user opened this picture: it is read whole.
    if (!imgFrame->Load(buffer, PictureRead::Whole))
        report(QStringLiteral("Unknown or unsupported image type."));
    repaint();
}

void TfrmImageViewer::imgFrameViewerLoadError()
{
    // A picture whose type is known but which cannot be read (or is too large) never loads.
    const IGraphicPtr &graphic = imgFrame->Graphic();
    if (!graphic || graphic->GetLoaded() || graphic->GetLoadError().isEmpty())
        return;
    report(LoadFailureText(graphic->GetLoadError()));
}

void TfrmImageViewer::report(const QString &Reason)
{
    if (ask([&] { zv::ShowError(QStringLiteral("An error occured while loading this image.\r\n\r\n") + Reason); }))
        close();
}

void TfrmImageViewer::imgFrameViewerLoaded()
{
    if (!m_fitToPicture)
        return;
    m_fitToPicture = false;
    TzvGraphicScrollBox *viewer = imgFrame->Viewer;
    viewer->SetScale(1);
    const QSize picture(viewer->GetViewWidth(), viewer->GetViewHeight());
    const QRect monitor = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize fitted =
        FittedSize(size(), viewer->viewport()->size(), picture, imgFrame->ToolBar->sizeHint().width(), monitor.size());
    setGeometry(QRect(monitor.left() + (monitor.width() - fitted.width()) / 2,
                      monitor.top() + (monitor.height() - fitted.height()) / 2, fitted.width(), fitted.height()));
    viewer->SetScale(1);
    imgFrame->UpdateImage();
}

void TfrmImageViewer::actOpenExternalUpdate()
{
    actOpenExternal->setEnabled(!m_imageData.isEmpty());
}

void TfrmImageViewer::actOpenExternalExecute()
{
    actOpenExternalUpdate();
    if (!actOpenExternal->isEnabled() || !m_externalFile.isEmpty())
        return;
    // A folder of this window's own (0700) and a file made afresh (0600): the picture is the
    // patient's, and a name chosen by another user cannot be made to point elsewhere.
    if (!m_externalFolder) {
        m_externalFolder = std::make_unique<QTemporaryDir>(QDir(zv::GetTmpDir()).filePath(QStringLiteral("qunimage-XXXXXX")));
        if (!m_externalFolder->isValid()) {
            m_externalFolder.reset();
            zv::ShowError(QStringLiteral("The image could not be written for the external viewer."));
            return;
        }
    }
    QString base = QFileInfo(lastPart(m_imagePath)).completeBaseName();
    if (base.isEmpty() || base.startsWith(QLatin1Char('.')))
        base = QStringLiteral("image");
    const QString extension = ExtensionOfMimeType(IdentifyMimeType(m_imageData));
    const QString path = m_externalFolder->filePath(extension.isEmpty() ? base : base + QLatin1Char('.') + extension);
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(m_imageData) != m_imageData.size()) {
        file.remove();
        zv::ShowError(QStringLiteral("The image could not be written for the external viewer."));
        return;
    }
    file.close();
    m_externalFile = path;
    // With no program to start, the desktop says so on the terminal alone: say it here, and
    // keep no copy of the patient's picture for a viewer that never came.
    const bool started = ShellOpen(QUrl::fromLocalFile(path));
    const bool open = ask([started] {
        if (started)
            zv::ShowInfo(QStringLiteral("When done viewing, click \"OK\" to delete temporary file from file system."));
        else
            zv::ShowError(QStringLiteral("No program could be started to show this image. Set a default program for "
                                         "its type, then open it again."));
    });
    QFile::remove(path);
    if (!open)
        return;
    m_externalFile.clear();
    if (m_closeWanted)
        close();
}

void TfrmImageViewer::btnReportClick()
{
    SelectDocument(zv::Piece(m_documentReference, u';', 2));
}

void TfrmImageViewer::PatientCommitted()
{
    // After the host's call has returned, and after any box of this window is answered.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

template <class F>
bool TfrmImageViewer::ask(F question)
{
    QPointer<TfrmImageViewer> self(this);
    ++m_questions;
    question();
    if (!self)
        return false;
    --m_questions;
    return true;
}

void TfrmImageViewer::closeEvent(QCloseEvent *event)
{
    // A window never goes while one of its own boxes is open; it closes once it is answered.
    if (m_questions > 0) {
        m_closeWanted = true;
        if (m_stopFetch && *m_stopFetch)
            (*m_stopFetch)();
        event->ignore();
        return;
    }
    m_fetchWaiting = false;
    openViewers().remove(this);
    QWidget::closeEvent(event);
}

void TfrmImageViewer::keyPressEvent(QKeyEvent *event)
{
    // Escape is Close, as in a dialog; a key the picture or a button took never gets here.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

QList<TfrmImageViewer *> TfrmImageViewer::OpenViewers()
{
    return openViewers().all();
}

void TfrmImageViewer::CloseViewer(const QString &Image)
{
    openViewers().closeIf([&](const TfrmImageViewer &v) { return v.m_imageNumber == Image; });
}

void TfrmImageViewer::CloseAll()
{
    openViewers().closeIf([](const TfrmImageViewer &) { return true; });
}

} // namespace zvImaging70
