/*
 * Presents one image worker as a graphic: getters read the worker's present values, changes of
 * view, page and rotation are passed on to it, and its notifications go out to the links in a
 * shared list. Create makes the wrapper, gets a started worker for the stream, and Attach sets the
 * handlers that bring events back. Thumbnails return through callbacks: one kind goes to the
 * caller's stored callback, the other is encoded as the JPEG abstract kept here.
 */
#include "imaging/graphics/TGraphicWrapper.h"

#include "imaging/graphics/GraphicUtils.h"
#include "imaging/graphics/TBackThread.h"
#include "imaging/graphics/TGraphicLink.h"
#include "platform/Error.h"

#include <QBuffer>
#include <QImageWriter>
#include <QIODevice>

#include <algorithm>
#include <cmath>

namespace zvImaging70 {

IGraphicPtr TGraphicWrapper::Create(QIODevice &Stream, PictureRead Read)
{
    // A shared pointer must own the wrapper from the start, because ThumbnailReady calls
    // shared_from_this. When no worker can be made, the throw below destroys a wrapper whose
    // m_worker is still null.
    std::shared_ptr<TGraphicWrapper> wrapper(new TGraphicWrapper);
    TBackThread *worker = TBackThread::CreateThread(Stream, Read);
    if (!worker)
        throw zv::Error(QStringLiteral("Error loading image data"));
    wrapper->Attach(worker);
    return wrapper;
}

TGraphicWrapper::TGraphicWrapper()
    : m_links(std::make_shared<TGraphicLinkList>())
{
    StartupGDIPlus();
}

void TGraphicWrapper::Attach(TBackThread *worker)
{
    m_worker = worker;
    worker->OnImageLoaded = [this](TBackThread *) { NotifyLinks(&TGraphicLink::OnLoaded); };
    // The text is copied before the links are told, so GetLoadError already answers inside their
    // handlers.
    worker->OnLoadError = [this](TBackThread *sender) {
        m_loadError = sender->LoadError();
        NotifyLinks(&TGraphicLink::OnLoadError);
    };
    worker->OnImageChanged = [this](TBackThread *) { NotifyLinks(&TGraphicLink::OnChanged); };
    // The abstract of the old data is dropped before the new data arrives, so a link asking now
    // gets an empty one, not a stale one.
    worker->OnDataChanging = [this](TBackThread *) {
        m_abstractData.clear();
        DoDataChanged();
    };
    worker->OnDataChanged = [this](TBackThread *) {
        // The new data is news too, not only its clearing.
        DoDataChanged();
        if (m_abstractWanted)
            RequestAbstract();
    };
    worker->OnThreadBusy = [this](TBackThread *) {
        m_busy = true;
        NotifyLinks(&TGraphicLink::OnBusyChanged);
    };
    worker->OnThreadIdle = [this](TBackThread *) {
        m_busy = false;
        NotifyLinks(&TGraphicLink::OnBusyChanged);
    };
    // The worker was started before the handlers were set, so its present state is copied here;
    // later changes come through the two handlers above.
    m_busy = worker->Busy();
}

TGraphicWrapper::~TGraphicWrapper()
{
    // Comes first because the worker's handlers capture this wrapper, and ShutDown clears them.
    if (m_worker)
        m_worker->ShutDown();
    m_links->attached = false;
    ShutdownGDIPlus();
}

template <class Member>
void TGraphicWrapper::NotifyLinks(Member member)
{
    // Last made first, each link attached now once; a receiver may free its own link (or
    // others) meanwhile, and a link freed is told nothing.
    const std::shared_ptr<TGraphicLinkList> list = m_links;
    const std::vector<TGraphicLink *> attached(list->links.rbegin(), list->links.rend());
    for (TGraphicLink *link : attached) {
        // Only the pointer's value is compared until it is found in the list, so a freed link is
        // not dereferenced.
        if (std::find(list->links.begin(), list->links.end(), link) == list->links.end())
            continue;
        // A copy, so the function being run survives if its receiver frees the link that holds it.
        const TGraphicEvent handler = link->*member;
        if (handler)
            handler(this);
    }
}

void TGraphicWrapper::DoDataChanged()
{
    NotifyLinks(&TGraphicLink::OnDataChanged);
}

bool TGraphicWrapper::GetImageAltered() const
{
    return m_worker && m_worker->Altered();
}

QString TGraphicWrapper::GetDefaultExtension() const
{
    return m_worker ? m_worker->GetDefaultExt() : QString();
}

bool TGraphicWrapper::GetLoaded() const
{
    return m_worker && m_worker->Loaded();
}

int TGraphicWrapper::GetHeight() const
{
    return m_worker ? m_worker->Height() : 0;
}

int TGraphicWrapper::GetWidth() const
{
    return m_worker ? m_worker->Width() : 0;
}

QString TGraphicWrapper::GetMimeType() const
{
    return m_worker ? m_worker->MimeType() : QString();
}

int TGraphicWrapper::GetFrameCount() const
{
    return m_worker ? m_worker->PageCount() : 0;
}

int TGraphicWrapper::GetViewHeight() const
{
    return m_worker ? m_worker->ViewHeight() : 0;
}

int TGraphicWrapper::GetViewWidth() const
{
    return m_worker ? m_worker->ViewWidth() : 0;
}

double TGraphicWrapper::GetScale() const
{
    // Width is the divisor below, hence the check for zero. A view 400 wide on a page 800 wide
    // gives 0.5.
    if (!m_worker || !m_worker->Loaded() || m_worker->Width() == 0)
        return 1;
    return double(m_worker->ViewWidth()) / m_worker->Width();
}

int TGraphicWrapper::GetActiveFrame() const
{
    return m_worker ? m_worker->ActivePage() : 0;
}

int TGraphicWrapper::GetSize()
{
    const int size = m_worker ? int(m_worker->ImageData().size()) : 0;
    // The last size above zero is remembered and still reported when the worker holds no data.
    if (size > 0)
        m_lastSize = size;
    return m_lastSize;
}

bool TGraphicWrapper::GetRotateAllowed() const
{
    return m_worker && m_worker->GetRotateAllowed();
}

QImage TGraphicWrapper::GetThumbnail() const
{
    return m_worker ? m_worker->Thumbnail() : QImage();
}

QByteArray TGraphicWrapper::GetImageData() const
{
    return m_worker ? m_worker->ImageData() : QByteArray();
}

QByteArray TGraphicWrapper::GetAbstractData()
{
    // The first call only queues the request, so it returns an empty array; OnDataChanged tells
    // the links when the abstract can be fetched.
    SetAbstractWanted(true);
    return m_abstractData;
}

void TGraphicWrapper::SetViewHeight(int Height)
{
    if (!m_worker || GetHeight() == 0)
        return;
    // The width follows in proportion: for a page of 800 x 600, a height of 300 gives 800 * 300 /
    // 600 = 400.
    SetViewSize(MulDiv(GetWidth(), Height, GetHeight()), Height);
}

void TGraphicWrapper::SetViewWidth(int Width)
{
    if (!m_worker || GetWidth() == 0)
        return;
    SetViewSize(Width, MulDiv(GetHeight(), Width, GetWidth()));
}

void TGraphicWrapper::SetScale(double Scale)
{
    // Halves go to the even neighbour.
    SetViewWidth(int(std::nearbyint(Scale * GetWidth())));
}

void TGraphicWrapper::SetActiveFrame(int Page)
{
    if (m_worker)
        m_worker->SetActiveFrame(Page);
}

void TGraphicWrapper::SetAbstractWanted(bool Wanted)
{
    // Only the change from unwanted to wanted queues a request; asking again while wanted adds
    // none.
    if (Wanted && !m_abstractWanted && m_worker)
        RequestAbstract();
    m_abstractWanted = Wanted;
}

void TGraphicWrapper::RequestAbstract()
{
    m_worker->ThumbnailNeeded(AbstractSize, [this](TBackThread *) { AbstractReady(); });
}

void TGraphicWrapper::Render(QPainter &Graphics, const QRect &Rect)
{
    if (m_worker)
        m_worker->Render(Graphics, Rect);
}

void TGraphicWrapper::RotateRight()
{
    if (m_worker)
        m_worker->RotateRight();
}

void TGraphicWrapper::RotateLeft()
{
    if (m_worker)
        m_worker->RotateLeft();
}

void TGraphicWrapper::SetViewSize(int Width, int Height)
{
    if (m_worker)
        m_worker->SetViewSize(Width, Height);
}

void TGraphicWrapper::ThumbnailNeeded(int Size, TGraphicEvent Callback)
{
    // One callback is held for the whole graphic: a second call made before the first thumbnail
    // arrives replaces it for both deliveries.
    m_thumbnailCallback = std::move(Callback);
    if (m_worker)
        m_worker->ThumbnailNeeded(Size, [this](TBackThread *) { ThumbnailReady(); });
}

void TGraphicWrapper::ThumbnailReady()
{
    // The receiver may let go of the last reference to this graphic.
    const std::shared_ptr<TGraphicWrapper> self = shared_from_this();
    // Copied because the receiver may call ThumbnailNeeded again, which replaces the member while
    // it runs.
    const TGraphicEvent callback = m_thumbnailCallback;
    if (callback)
        callback(this);
}

void TGraphicWrapper::AbstractReady()
{
    // The worker's thumbnail exists only during this callback, so it is encoded here and not
    // later.
    const QImage thumbnail = m_worker->Thumbnail();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "jpeg");
    // A null thumbnail or a failed write leaves m_abstractData as it was; the links are notified
    // either way.
    if (!thumbnail.isNull() && writer.write(thumbnail.convertToFormat(QImage::Format_RGB32)))
        m_abstractData = out.data();
    DoDataChanged();
}

std::unique_ptr<TGraphicLink> TGraphicWrapper::GetLink()
{
    // The link shares the list, not the graphic, so holding a link does not keep the graphic
    // alive.
    return std::make_unique<TGraphicLink>(m_links);
}

} // namespace zvImaging70
