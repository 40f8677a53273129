#pragma once

#include "imaging/zvImagingExport.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QIODevice;
class QPainter;

namespace zvImaging70 {

class MainThreadQueue;
class TBackThread;

// How much of a picture a worker decodes: within the preview's budget (reduced when larger), as
// every picture shown before the user asks for it is; or whole, for the viewer the user opened.
enum class PictureRead { Preview, Whole };

// A notification from a worker, with the worker as sender; run on the main thread.
using TWorkerEvent = std::function<void(TBackThread *Sender)>;

enum class TAction : quint8 { actChangePage, actCreateBuffer, actCreateThumb, actRotate };

struct TActionRequest
{
    TAction action = TAction::actChangePage;
    // The 1-based page; for actCreateThumb the thumbnail size in pixels.
    int page = 0;
    TWorkerEvent callback; // actCreateThumb only
    int angle = 0;         // actRotate only: clockwise, 0..359
};

// One image held by a thread of its own: it decodes the image, prepares the display buffer of
// the page shown, makes thumbnails and rotates pages; the main thread only draws a prepared
// buffer. Everything that must happen on the main thread goes through the main-thread queue,
// and the worker waits for it. Made by CreateThread, released by ShutDown, never deleted by its
// owner.
class ZV_IMAGING_EXPORT TBackThread
{
public:
    // A raster worker or a document worker for the stream's bytes (from its position to its
    // end), started; none when the type is not recognised or the data cannot be read.
    static TBackThread *CreateThread(QIODevice &Stream, PictureRead Read = PictureRead::Preview);

    TBackThread(const TBackThread &) = delete;
    TBackThread &operator=(const TBackThread &) = delete;

    // Main thread. Clears the handlers and tells the worker to stop; it frees itself when its
    // loop ends (at once when it has ended already). Nothing more is announced.
    void ShutDown();

    // Requests (main thread; BufferNeeded also from the worker).
    void SetActiveFrame(int Page);
    void BufferNeeded(int Page);
    void ThumbnailNeeded(int Size, TWorkerEvent Callback);
    void RotateRight() { RotateNeeded(90); }
    void RotateLeft() { RotateNeeded(270); }
    void RotateNeeded(int Angle);
    void WakeUp();

    // Main thread.
    void SetViewSize(int Width, int Height);
    void Render(QPainter &Graphics, const QRect &Rect);
    void LockBuffer() { m_bufferLock.lock(); }
    void UnlockBuffer() { m_bufferLock.unlock(); }

    virtual bool GetRotateAllowed() const;
    // The MIME subtype upper-cased: "JPEG", "PDF", "TIFF".
    QString GetDefaultExt() const;

    int PageCount() const { return m_pageCount.load(); }
    int Width() const { return m_width.load(); }
    int Height() const { return m_height.load(); }
    int ViewWidth() const { return m_viewWidth.load(); }
    int ViewHeight() const { return m_viewHeight.load(); }
    int ActivePage() const { return m_activePage.load(); }
    bool Loaded() const { return m_loaded.load(); }
    bool Altered() const { return m_altered; }
    bool Busy() const { return m_busy.load(); }
    const QString &MimeType() const { return m_mimeType; }
    const QByteArray &ImageData() const { return m_imageData; } // main thread
    const QImage &Thumbnail() const { return m_thumbnail; }    // inside a thumbnail callback
    // Why the worker stopped, once OnLoadError has been called; main thread.
    const QString &LoadError() const { return m_loadError; }
    bool HasDisplayBuffer() const { return !m_displayBuffer.isNull(); }
    QSize DisplayBufferSize() const { return m_displayBuffer.size(); }

    // The queue as it stands, for tests.
    QList<TActionRequest> PendingRequests() const;

    // Handlers set by the owner; called on the main thread with the worker as sender.
    TWorkerEvent OnThreadBusy, OnDataChanged, OnDataChanging, OnThreadIdle, OnImageChanged,
        OnImageLoaded, OnLoadError;

protected:
    TBackThread(const QByteArray &Data, const QString &MimeType);
    virtual ~TBackThread();

    // Starts the thread; called once the object is complete.
    void Start();
    // The thread body; a kind may wrap it (to free what must die on its own thread).
    virtual void Execute();

    virtual void CreateTheBuffer(int Page) = 0;
    virtual void CreateTheThumbnail(int Size, const TWorkerEvent &Callback) = 0;
    // Main thread: page count, size and view size for the active page, then DoImageLoaded.
    virtual void ImageLoaded();
    virtual void LoadFrame(int Page);
    virtual void LoadImage() = 0;
    virtual void RotateThePage(int Page, int Angle);
    virtual void ViewSizeChanged();

    // Steps the kinds share.
    bool RunInMainThread(std::function<void()> Method);
    bool IsTerminated() const { return m_terminated.load(); }
    void DoImageLoaded();
    void ImageChanged();
    void RecreateTheBuffer(int Page);
    void SetNewBuffer(const QImage &Bitmap);
    void DataChanged(const QByteArray &Data);
    // Hands the thumbnail to Callback on the main thread; it exists only during the call.
    void DeliverThumbnail(const QImage &Thumbnail, const TWorkerEvent &Callback);
    // The view size kept at the present scale for a page of Width x Height.
    void SetPageSize(int Width, int Height);
    void SetPageCount(int Count) { m_pageCount.store(std::max(Count, 1)); }

    // The data as loaded; the worker's own copy, read on the worker.
    const QByteArray &LoadData() const { return m_loadData; }

private:
    friend struct WorkerExit;

    void Run();
    void Serve(TActionRequest &request);
    void ReportFailure(const QString &message);
    void DoDataChanging();
    void RemoveBufferRequest();
    void Notify(const TWorkerEvent &handler);

    std::shared_ptr<MainThreadQueue> m_queue;
    mutable std::mutex m_requestLock;
    QList<TActionRequest> m_requests;
    std::atomic<int> m_activePage{1};
    QImage m_displayBuffer; // main thread
    std::atomic<bool> m_busy{true};
    QByteArray m_imageData; // main thread
    QByteArray m_loadData;
    std::atomic<int> m_pageCount{1};
    bool m_altered = false;
    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};
    std::atomic<bool> m_loaded{false};
    const QString m_mimeType;
    std::mutex m_pendingLock;
    QImage m_pendingBuffer;
    std::recursive_mutex m_bufferLock;
    QImage m_thumbnail;
    QString m_loadError; // main thread
    std::atomic<int> m_viewWidth{0};
    std::atomic<int> m_viewHeight{0};
    std::mutex m_wakeLock;
    std::condition_variable m_wakeCondition;
    bool m_wake = false;
    std::atomic<bool> m_terminated{false};
    std::mutex m_lifeLock;
    bool m_freeOnTerminate = false;
    bool m_ended = false;
};

// Workers alive now: made and not yet destroyed, or their thread not yet ended (the larger
// count). 0 once every worker is gone and its thread has ended.
ZV_IMAGING_EXPORT int LiveWorkerCount();
// The name each worker's thread carries.
inline constexpr char WorkerThreadName[] = "zvImageWorker";

} // namespace zvImaging70
