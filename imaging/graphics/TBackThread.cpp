/*
 * Loads a picture on a thread of its own and then serves page, buffer, thumbnail and rotation
 * requests until told to stop. The owner queues requests under a lock and wakes the worker, which
 * takes them one at a time and hands results and events back through RunInMainThread. Start leads
 * to Run and Execute. The object frees itself: of Run's end and ShutDown, whichever comes second
 * deletes it. A registry of objects and a list of threads let the process stop and join the
 * workers at exit.
 */
#include "imaging/graphics/TBackThread.h"

#include "imaging/graphics/GraphicUtils.h"
#include "imaging/graphics/MainThreadQueue.h"
#include "platform/Error.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPainter>

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace zvImaging70 {

namespace {

// The longest an idle worker sleeps before it looks at its requests again, even if nobody wakes
// it.
constexpr int kIdleWaitMs = 3000;
constexpr int kExitWaitMs = 5000;

// Counts worker objects, from construction to destruction, whether or not their thread was
// started.
std::atomic<int> liveWorkers{0};
// Guards both the registry and exitRoutineAdded.
std::mutex registryLock;
std::set<TBackThread *> registry;
bool exitRoutineAdded = false;

// The workers' threads, each joined once it has ended: Qt and GLib free what they keep for a
// thread (Qt's thread object, made at the worker's first QObject; GLib's slice caches) only as
// the thread itself ends, so a worker counts as gone only after that.
std::mutex threadsLock;
// Never destroyed: a thread still running at exit is left to it.
std::vector<pthread_t> *workerThreads = new std::vector<pthread_t>;

// Joins the threads that have ended, without waiting for the others; how many still run.
int joinEndedThreads()
{
    std::lock_guard lock(threadsLock);
    // A result of 0 means the thread had ended and is now joined. Its id must leave the list at
    // once, as a thread may not be joined twice.
    std::erase_if(*workerThreads, [](pthread_t thread) { return pthread_tryjoin_np(thread, nullptr) == 0; });
    return int(workerThreads->size());
}

QString messageOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const zv::Error &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace

// At exit: every worker is told to stop, the queue refuses calls and lets waiting workers go,
// and the exit waits (bounded) until no worker thread runs any more.
struct WorkerExit
{
    static void stopAll()
    {
        {
            // A worker's destructor takes this lock to leave the registry, so the pointers stay
            // valid while it is held. It is released before the wait below, or workers deleting
            // themselves would block on it until the deadline.
            std::lock_guard lock(registryLock);
            for (TBackThread *worker : registry) {
                worker->m_terminated.store(true);
                worker->WakeUp();
            }
        }
        MainThreadQueue::instance()->close();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kExitWaitMs);
        while (joinEndedThreads() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // One that did not end in time is left to the end of the process.
        std::lock_guard lock(threadsLock);
        for (pthread_t thread : *workerThreads)
            pthread_detach(thread);
        workerThreads->clear();
    }
};

int LiveWorkerCount()
{
    // The two counts cover different gaps: an object not yet started has no thread, and a thread
    // that has just deleted its object still runs for a moment.
    return std::max(liveWorkers.load(), joinEndedThreads());
}

TBackThread::TBackThread(const QByteArray &Data, const QString &MimeType)
    : m_queue(MainThreadQueue::instance())
    , m_imageData(Data)
    , m_loadData(Data)
    , m_mimeType(MimeType)
{
    StartupGDIPlus();
    liveWorkers.fetch_add(1);
    std::lock_guard lock(registryLock);
    registry.insert(this);
    if (!exitRoutineAdded) {
        exitRoutineAdded = true;
        qAddPostRoutine(&WorkerExit::stopAll);
    }
}

TBackThread::~TBackThread()
{
    {
        std::lock_guard lock(registryLock);
        registry.erase(this);
    }
    liveWorkers.fetch_sub(1);
    // The graphics reference taken at construction; the count is atomic, so any thread may.
    ShutdownGDIPlus();
}

void TBackThread::Start()
{
    // Ended threads are collected here too, so the list does not grow with each picture opened.
    joinEndedThreads();
    const auto run = [](void *worker) -> void * {
        static_cast<TBackThread *>(worker)->Run();
        return nullptr;
    };
    // Held from creation until the id is listed, so a count taken in between cannot miss a thread
    // that already runs.
    std::lock_guard lock(threadsLock);
    pthread_t thread;
    if (const int error = pthread_create(&thread, nullptr, run, this); error != 0)
        throw zv::Error(QStringLiteral("Cannot start a thread to open the picture: %1").arg(QString::fromLocal8Bit(strerror(error))));
    workerThreads->push_back(thread);
}

void TBackThread::Run()
{
    // Named, so a debugger, top or a test tells the workers from other threads.
    pthread_setname_np(pthread_self(), WorkerThreadName);
    Execute();
    bool freeNow = false;
    {
        // The ended mark is set and the owner's wish is read under one lock. ShutDown does the
        // reverse under the same lock, so exactly one of the two sees the other's mark and deletes
        // the object.
        std::lock_guard lock(m_lifeLock);
        m_ended = true;
        freeNow = m_freeOnTerminate;
    }
    // Deleted outside the block, because the lock is a member of the object. No member may be
    // touched after this.
    if (freeNow)
        delete this;
    // An event loop on the main thread that waits for the workers to end (a test's, a fuzz
    // target's) hears of it at once rather than at its next look.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(app->thread()))
            dispatcher->wakeUp();
    }
}

// The owner's last call: the worker may delete the object as soon as the lock below is released,
// so the pointer must not be used afterwards. The handlers are emptied first, so that an event
// still on its way finds nobody to call.
void TBackThread::ShutDown()
{
    OnImageLoaded = nullptr;
    OnLoadError = nullptr;
    OnImageChanged = nullptr;
    OnDataChanging = nullptr;
    OnDataChanged = nullptr;
    OnThreadBusy = nullptr;
    OnThreadIdle = nullptr;
    m_terminated.store(true);
    WakeUp();
    bool ended = false;
    {
        std::lock_guard lock(m_lifeLock);
        ended = m_ended;
        m_freeOnTerminate = true;
    }
    if (ended)
        delete this;
}

// An empty handler or a stopped worker makes this do nothing, so callers need not test for either.
void TBackThread::Notify(const TWorkerEvent &handler)
{
    if (handler && !m_terminated.load())
        handler(this);
}

bool TBackThread::RunInMainThread(std::function<void()> Method)
{
    return m_queue->RunInMainThread(m_terminated, std::move(Method));
}

void TBackThread::Execute()
{
    m_busy.store(true);
    try {
        RunInMainThread([this] { Notify(OnThreadBusy); });
        LoadImage();
    } catch (...) {
        // A picture that failed to load has nothing to serve, so the thread ends without entering
        // the request loop.
        ReportFailure(messageOf(std::current_exception()));
        return;
    }
    try {
        while (!m_terminated.load()) {
            TActionRequest request;
            bool have = false;
            {
                // Locked only to take the request, not to serve it: the owner can go on queueing
                // and merging meanwhile. A request taken here can no longer be merged with a later
                // one.
                std::lock_guard lock(m_requestLock);
                if (!m_requests.isEmpty()) {
                    request = m_requests.takeFirst();
                    have = true;
                }
            }
            if (have) {
                // Told only on the change from idle to busy. Requests queued during loading are
                // served while the flag is still set, with no idle event in between.
                if (!m_busy.load()) {
                    m_busy.store(true);
                    RunInMainThread([this] { Notify(OnThreadBusy); });
                }
                // Checked again because the worker may have been told to stop while the busy event
                // was delivered.
                if (!m_terminated.load())
                    Serve(request);
            } else {
                if (m_busy.load()) {
                    m_busy.store(false);
                    RunInMainThread([this] { Notify(OnThreadIdle); });
                }
                if (!m_terminated.load()) {
                    std::unique_lock lock(m_wakeLock);
                    // The flag keeps a wake-up that comes between the look at the empty list and
                    // this wait. As requests are appended before WakeUp is called, the next round
                    // finds them after the flag is reset.
                    m_wakeCondition.wait_for(lock, std::chrono::milliseconds(kIdleWaitMs), [this] { return m_wake; });
                    m_wake = false;
                }
            }
        }
    } catch (...) {
        ReportFailure(messageOf(std::current_exception()));
    }
}

void TBackThread::ReportFailure(const QString &message)
{
    // The owner hears of the failure and that nothing is under way any more; then the worker
    // stops and serves no request.
    m_busy.store(false);
    try {
        // Both events go out before the terminated flag is set below, since Notify would drop them
        // afterwards.
        RunInMainThread([this, message] {
            m_loadError = message;
            Notify(OnLoadError);
            Notify(OnThreadIdle);
        });
    } catch (...) {
    }
    m_terminated.store(true);
}

void TBackThread::Serve(TActionRequest &request)
{
    switch (request.action) {
    case TAction::actChangePage:
        LoadFrame(request.page);
        break;
    case TAction::actCreateBuffer:
        CreateTheBuffer(request.page);
        break;
    case TAction::actCreateThumb:
        // For a thumbnail the page field carries the size wanted, as ThumbnailNeeded stored it.
        CreateTheThumbnail(request.page, request.callback);
        break;
    case TAction::actRotate:
        RotateThePage(request.page, request.angle);
        break;
    }
}

bool TBackThread::GetRotateAllowed() const
{
    return m_loaded.load();
}

QString TBackThread::GetDefaultExt() const
{
    // "image/jpeg" gives "JPEG"; a type without a slash gives an empty string.
    return m_mimeType.section(QLatin1Char('/'), 1, 1).toUpper();
}

QList<TActionRequest> TBackThread::PendingRequests() const
{
    std::lock_guard lock(m_requestLock);
    return m_requests;
}

// The caller must hold m_requestLock. Removing the first match is enough, because BufferNeeded
// drops the old request before it adds a new one.
void TBackThread::RemoveBufferRequest()
{
    for (qsizetype i = 0; i < m_requests.size(); ++i) {
        if (m_requests.at(i).action == TAction::actCreateBuffer) {
            m_requests.removeAt(i);
            return;
        }
    }
}

void TBackThread::SetActiveFrame(int Page)
{
    // Page 9 of 5 becomes 5. With no pages counted the upper bound is raised to 1, as clamp needs
    // bounds in order.
    const int page = std::clamp(Page, 1, std::max(PageCount(), 1));
    m_activePage.store(page);
    {
        std::lock_guard lock(m_requestLock);
        bool merged = false;
        // Paging quickly through 2, 3 and 4 leaves one request, for page 4, at the place of the
        // first.
        for (TActionRequest &r : m_requests) {
            if (r.action == TAction::actChangePage) {
                r.page = page;
                merged = true;
                break;
            }
        }
        if (!merged)
            m_requests.append({TAction::actChangePage, page, {}, 0});
        // Loading the frame makes a buffer itself, so one asked for earlier would be wasted work.
        RemoveBufferRequest();
    }
    WakeUp();
}

void TBackThread::BufferNeeded(int Page)
{
    {
        std::lock_guard lock(m_requestLock);
        RemoveBufferRequest();
        m_requests.append({TAction::actCreateBuffer, Page, {}, 0});
    }
    WakeUp();
}

void TBackThread::ThumbnailNeeded(int Size, TWorkerEvent Callback)
{
    {
        std::lock_guard lock(m_requestLock);
        // Thumbnail requests are not merged: each has its own callback waiting for an answer.
        m_requests.append({TAction::actCreateThumb, Size, std::move(Callback), 0});
    }
    WakeUp();
}

void TBackThread::RotateNeeded(int Angle)
{
    if (!GetRotateAllowed())
        return;
    m_altered = true;
    // Runs on the caller's thread, before the request is queued, so the old bytes are gone before
    // the worker can deliver new ones.
    DoDataChanging();
    {
        std::lock_guard lock(m_requestLock);
        const int page = ActivePage();
        TActionRequest *rotate = nullptr;
        for (TActionRequest &r : m_requests) {
            if (r.action == TAction::actRotate && r.page == page) {
                rotate = &r;
                break;
            }
        }
        if (!rotate) {
            m_requests.append({TAction::actRotate, page, {}, 0});
            rotate = &m_requests.last();
        }
        // Turns add up and stay within 0..359: 270 and 180 give 90, and -90 from 0 gives 270. The
        // pointer is into the list, so it must not be used once RemoveBufferRequest has changed
        // that.
        rotate->angle = (((rotate->angle + Angle) % 360) + 360) % 360;
        RemoveBufferRequest();
    }
    WakeUp();
}

void TBackThread::WakeUp()
{
    {
        std::lock_guard lock(m_wakeLock);
        m_wake = true;
    }
    m_wakeCondition.notify_one();
}

void TBackThread::DoDataChanging()
{
    // The bytes no longer match the picture; they stay empty until DataChanged brings the new
    // ones.
    m_imageData.clear();
    Notify(OnDataChanging);
}

void TBackThread::SetViewSize(int Width, int Height)
{
    if (Width == ViewWidth() && Height == ViewHeight())
        return;
    m_viewWidth.store(Width);
    m_viewHeight.store(Height);
    ViewSizeChanged();
}

void TBackThread::ViewSizeChanged()
{
    ImageChanged();
}

void TBackThread::ImageChanged()
{
    Notify(OnImageChanged);
}

void TBackThread::ImageLoaded()
{
    DoImageLoaded();
}

void TBackThread::DoImageLoaded()
{
    if (!m_loaded.load()) {
        // Set before the event, so a handler that asks for a rotation at once is not turned away.
        m_loaded.store(true);
        Notify(OnImageLoaded);
    }
    ImageChanged();
}

void TBackThread::SetPageSize(int Width, int Height)
{
    // The zoom is read from the old sizes before they are overwritten. A page 1000 wide viewed at
    // 500 gives 1/2, so a new page of 800 x 600 is viewed at 400 x 300. Without an old size the
    // view equals the page.
    int n = ViewWidth();
    int d = this->Width();
    if (n == 0 || d == 0)
        n = d = 1;
    m_width.store(Width);
    m_height.store(Height);
    m_viewWidth.store(MulDiv(Width, n, d));
    m_viewHeight.store(MulDiv(Height, n, d));
}

void TBackThread::LoadFrame(int Page)
{
    RecreateTheBuffer(Page);
}

void TBackThread::RotateThePage(int Page, int Angle)
{
    Q_UNUSED(Angle);
    RecreateTheBuffer(Page);
}

void TBackThread::RecreateTheBuffer(int Page)
{
    // ImageLoaded runs once silently before the buffer is made, and again afterwards with the
    // handlers back, so the owner is told only when the new buffer is there.
    RunInMainThread([this] {
        TWorkerEvent loaded = std::move(OnImageLoaded);
        TWorkerEvent changed = std::move(OnImageChanged);
        // A moved-from std::function is left in an unspecified state, so both are emptied
        // explicitly.
        OnImageLoaded = nullptr;
        OnImageChanged = nullptr;
        const auto restore = [&] {
            OnImageLoaded = std::move(loaded);
            OnImageChanged = std::move(changed);
        };
        try {
            ImageLoaded();
        } catch (...) {
            // Without this a failure would leave the owner's handlers lost for good.
            restore();
            throw;
        }
        restore();
    });
    CreateTheBuffer(Page);
    RunInMainThread([this] { ImageLoaded(); });
}

void TBackThread::SetNewBuffer(const QImage &Bitmap)
{
    {
        std::lock_guard lock(m_pendingLock);
        m_pendingBuffer = Bitmap;
    }
    RunInMainThread([this] {
        QImage next;
        {
            std::lock_guard lock(m_pendingLock);
            // The swap also leaves the pending image null, so it does not keep the pixels alive.
            next.swap(m_pendingBuffer);
        }
        {
            std::lock_guard lock(m_bufferLock);
            m_displayBuffer = next;
        }
        // Called with the buffer lock released, as a handler that paints at once enters Render,
        // which takes that lock.
        ImageChanged();
    });
}

void TBackThread::DataChanged(const QByteArray &Data)
{
    RunInMainThread([this, Data] {
        m_imageData = Data;
        Notify(OnDataChanged);
    });
}

void TBackThread::DeliverThumbnail(const QImage &Thumbnail, const TWorkerEvent &Callback)
{
    // The image and callback are captured by reference, so they must outlive the call. The picture
    // is held in m_thumbnail only while the callback runs, and Clear empties it even if the
    // callback throws.
    RunInMainThread([this, &Thumbnail, &Callback] {
        m_thumbnail = Thumbnail;
        struct Clear
        {
            QImage &image;
            ~Clear() { image = QImage(); }
        } clear{m_thumbnail};
        if (Callback && !m_terminated.load())
            Callback(this);
    });
}

void TBackThread::Render(QPainter &Graphics, const QRect &Rect)
{
    // Held for the whole drawing, so SetNewBuffer cannot exchange the image halfway.
    std::lock_guard lock(m_bufferLock);
    const QImage &buffer = m_displayBuffer;
    if (buffer.isNull() || buffer.width() == 0 || buffer.height() == 0)
        return;
    // View pixels per buffer pixel: a view 800 wide over a buffer of 400 gives 2.
    const qreal sx = qreal(ViewWidth()) / buffer.width();
    const qreal sy = qreal(ViewHeight()) / buffer.height();
    if (sx <= 0 || sy <= 0)
        return;
    QRectF surface;
    if (Graphics.hasClipping()) {
        surface = Graphics.clipBoundingRect();
    } else {
        const QPaintDevice *device = Graphics.device();
        // Without a clip the whole device is the surface, mapped back into the painter's own
        // coordinates.
        surface = Graphics.transform().inverted().mapRect(QRectF(0, 0, device->width(), device->height()));
    }
    // The surface in buffer pixels.
    const QRectF clip((surface.x() + Rect.x()) / sx, (surface.y() + Rect.y()) / sy, surface.width() / sx,
                      surface.height() / sy);
    // A view smaller than the surface comes out centred in it.
    const int x = buffer.width() < clip.width() ? int(clip.width() - buffer.width()) / 2 : 0;
    // A buffer 100 high in a clip of 300 starts at 100; one higher than the clip starts at 0.
    const int y = buffer.height() < clip.height() ? int(clip.height() - buffer.height()) / 2 : 0;
    // Only the part of the buffer that reaches the surface is drawn, straight to its place at
    // view size: a buffer made at the view's size is copied as it is, a smaller one scaled.
    const QRect source = clip.translated(-x, -y).toAlignedRect().adjusted(-1, -1, 1, 1) & buffer.rect();
    if (source.isEmpty())
        return;
    // Back to view pixels, less the scroll offset: at scale 2, a source x of 50 scrolled by 40
    // lands at 60.
    const QRectF target((source.x() + x) * sx - Rect.x(), (source.y() + y) * sy - Rect.y(), source.width() * sx,
                        source.height() * sy);
    if (sx == 1 && sy == 1) {
        Graphics.drawImage(target.topLeft(), buffer, source);
        return;
    }
    Graphics.save();
    // Smoothing is asked for only when shrinking; the save and restore around it keep the hint
    // from the caller's later drawing.
    if (sx < 1 || sy < 1)
        Graphics.setRenderHint(QPainter::SmoothPixmapTransform);
    Graphics.drawImage(target, buffer, QRectF(source));
    Graphics.restore();
}

} // namespace zvImaging70
