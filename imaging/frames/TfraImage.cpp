/*
 * Shows the picture of one image record and lets the user open or delete that image. SetImageData
 * stores the record and starts a download, whose callback ends in DownloadComplete and from there
 * in CreateImage. Menu items and keys both trigger actOpen and actDelete, whose handlers check
 * again whether they may run. The stored record, a text of pieces split by "^", decides what is
 * enabled, so updateActions has to follow each change to it.
 */
#include "imaging/frames/TfraImage.h"

#include "common/mstrings/MFunctions.h"
#include "common/utility/Utility.h"
#include "imaging/forms/TfrmImageViewer.h"
#include "imaging/frames/ImageDeletion.h"
#include "imaging/frames/ImagingResources.h"
#include "imaging/frames/ShellOpener.h"
#include "imaging/graphics/TGraphicWrapper.h"
#include "imaging/graphics/TzvGraphicScrollBox.h"
#include "imaging/server/KeptPatient.h"
#include "imaging/server/zvrImaging.h"
#include "imaging/server/zvuImaging.h"
#include "imaging/webdav/TWebDavThread.h"
#include "platform/ui/Guard.h"

#include <QAction>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

namespace zvImaging70 {

namespace {

// A failing check counts as imaging being off, so the frame can still be built and shows its
// caption instead of a picture.
bool imagingEnabled()
{
    try {
        return ImagingEnabled();
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

TfraImage::TfraImage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fraImage"));
    resize(332, 155);
    setFocusPolicy(Qt::TabFocus);
    Viewer = new TzvGraphicScrollBox(this);
    Viewer->setObjectName(QStringLiteral("Viewer"));
    Viewer->SetZoomMode(TZoomMode::zmBestFit);
    // With this policy Qt leaves the right click to the parent widget, so it reaches this frame's
    // contextMenuEvent.
    Viewer->setContextMenuPolicy(Qt::NoContextMenu);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Viewer);

    actOpen = new QAction(QStringLiteral("Open Image"), this);
    actOpen->setObjectName(QStringLiteral("actOpen"));
    actDelete = new QAction(QStringLiteral("Delete Image"), this);
    actDelete->setObjectName(QStringLiteral("actDelete"));
    popImage = new QMenu(this);
    popImage->setObjectName(QStringLiteral("popImage"));
    QAction *open = popImage->addAction(actOpen->text());
    open->setObjectName(QStringLiteral("mnuImageOpen"));
    QFont bold = open->font();
    bold.setBold(true); // the default item
    open->setFont(bold);
    QAction *remove = popImage->addAction(actDelete->text());
    remove->setObjectName(QStringLiteral("mnuImageDelete"));
    connect(open, &QAction::triggered, actOpen, &QAction::trigger);
    connect(remove, &QAction::triggered, actDelete, &QAction::trigger);
    // The menu items are actions of their own, so the state of actOpen and actDelete has to be
    // copied over whenever it changes.
    connect(actOpen, &QAction::changed, open, [open, this] { open->setEnabled(actOpen->isEnabled()); });
    connect(actDelete, &QAction::changed, remove, [remove, this] {
        remove->setEnabled(actDelete->isEnabled());
        remove->setVisible(actDelete->isVisible());
    });
    connect(actOpen, &QAction::triggered, this, zv::ui::guarded(this, &TfraImage::actOpenExecute));
    connect(actDelete, &QAction::triggered, this, zv::ui::guarded(this, &TfraImage::actDeleteExecute));

    m_imagingEnabled = imagingEnabled();
    if (m_imagingEnabled) {
        // The key is looked up once, while the frame is built, and only when imaging is on.
        m_deleteVisible = UserHasKeyOrRefused(QStringLiteral("MAG DELETE"));
    } else {
        Viewer->SetCaption(QStringLiteral("Imaging not Available"));
    }
    // Has to come before updateActions, because actDeleteUpdate reads the visibility to decide
    // whether the action is enabled.
    actDelete->setVisible(m_deleteVisible);
    updateActions();
}

TfraImage::~TfraImage()
{
    Clear();
}

void TfraImage::Clear()
{
    m_imageData.clear();
    Viewer->SetImage(nullptr);
    Viewer->setToolTip(QString());
    // Once the pointer is null, a late callback from the aborted download no longer matches in
    // DownloadComplete and is dropped.
    if (m_download) {
        m_download->Abort();
        m_download = nullptr;
    }
    updateActions();
}

void TfraImage::SetImageData(const QString &ImageRecord)
{
    Clear();
    m_imageData = ImageRecord;
    updateActions();
    if (m_imageData.isEmpty())
        return;
    // Records with "64" in piece 7 are opened through their address, so no picture is fetched; the
    // record stays set and can still be opened or deleted.
    if (zv::Piece(m_imageData, u'^', 7) == QLatin1String("64") || !m_imagingEnabled)
        return;
    // The callback may run after the frame is gone; the QPointer is null by then and the result is
    // ignored.
    QPointer<TfraImage> self(this);
    m_download = new TWebDavThread(m_imageData, true, [self](TWebDavThread *sender) {
        if (self)
            zv::ui::guard([&] { self->DownloadComplete(sender); });
    });
}

void TfraImage::DownloadComplete(TWebDavThread *Sender)
{
    if (Sender != m_download)
        return;
    // Holds a reference to the member and clears it on every way out, exceptions included, yet
    // only after the code below has finished reading from the download.
    struct Forget
    {
        TWebDavThread *&download;
        ~Forget() { download = nullptr; }
    } forget{m_download};
    if (m_download->Success()) {
        QBuffer buffer;
        // The data is set before opening because QBuffer refuses setData while it is open.
        buffer.setData(m_download->GetBuffer());
        buffer.open(QIODevice::ReadOnly);
        CreateImage(buffer);
    } else {
        QBuffer broken;
        broken.setData(ImageBrokenData());
        broken.open(QIODevice::ReadOnly);
        CreateImage(broken);
        // Without the share's credentials nothing was asked for: the picture says why.
        Viewer->setToolTip(m_download->Refused());
    }
}

void TfraImage::CreateImage(QIODevice &Stream)
{
    Stream.seek(0);
    try {
        Viewer->SetImage(TGraphicWrapper::Create(Stream));
    } catch (const std::exception &) {
        // A file the library cannot read leaves the viewer empty; the record stays.
    }
}

void TfraImage::ImageChanged()
{
    ImagesChanged(zv::Piece(m_imageData, u'^', 8));
}

void TfraImage::updateActions()
{
    actOpenUpdate();
    actDeleteUpdate();
}

void TfraImage::actOpenUpdate()
{
    actOpen->setEnabled(!m_imageData.isEmpty());
}

void TfraImage::actDeleteUpdate()
{
    actDelete->setEnabled(actDelete->isVisible() && !m_imageData.isEmpty());
}

void TfraImage::actOpenExecute()
{
    // The state is worked out afresh here, so an action triggered without a record does nothing.
    actOpenUpdate();
    if (!actOpen->isEnabled())
        return;
    if (zv::Piece(m_imageData, u'^', 7) != QLatin1String("64"))
        TfrmImageViewer::Execute(m_imageData, true);
    else
        OpenObjectAddress(GetImageURL(zv::Piece(m_imageData, u'^', 2)));
}

void TfraImage::actDeleteExecute()
{
    actDeleteUpdate();
    if (!actDelete->isEnabled())
        return;
    // The question is a door: the frame may be given another record, or go, and the host may
    // commit another patient meanwhile.
    const KeptPatient kept(this);
    // A copy, so that the question, the delete and the notice all concern the same image even if
    // m_imageData changes while a box is open.
    const QString record = m_imageData;
    QPointer<TfraImage> self(this);
    const bool yes = zv::Confirm(QStringLiteral("Are you sure you want to delete \"") + zv::Piece(record, u'^', 5)
                                     + QStringLiteral("\"?"),
                                 QStringLiteral("Confirm"));
    // The frame's existence is tested before its record is read. Piece 2, the identifier sent with
    // the delete, is compared rather than the whole text, so the same image loaded again with
    // other details still goes through.
    if (!yes || !self || zv::Piece(self->m_imageData, u'^', 2) != zv::Piece(record, u'^', 2))
        return;
    if (!kept.goOn(QStringLiteral("the question was open"), QStringLiteral("nothing was deleted")))
        return;
    // The tile reads the photo again when told of a change: after a delete that took, or one
    // whose outcome cannot be told.
    if (DeleteChosenImage(record, kept.DFN(), QString(), kept) != Deletion::Kept)
        ImagesChanged(zv::Piece(record, u'^', 8));
}

void TfraImage::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_imagingEnabled)
        return;
    updateActions();
    // popup returns at once, and the chosen item later arrives through its triggered signal.
    popImage->popup(event->globalPos());
}

void TfraImage::keyPressEvent(QKeyEvent *event)
{
    // The actions' second shortcuts: triggered, so what they run goes through the guard.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Triggering a disabled action does nothing, but the key still counts as handled and does
        // not travel on to the parent.
        actOpen->trigger();
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        actDelete->trigger();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace zvImaging70
