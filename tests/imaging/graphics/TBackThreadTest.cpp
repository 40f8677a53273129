#include "imaging/graphics/TBackThread.h"

#include "imaging/graphics/MainThreadQueue.h"
#include "platform/Error.h"
#include "testkit/FakeClock.h"
#include "tests/imaging/ImagingSamples.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QThread>

#include <gtest/gtest.h>

#include <semaphore>
#include <utility>

using namespace zvImaging70;

namespace {

// Made once on a thread, it holds the thread at its end, where Qt and GLib let go of what they
// keep for it, until the test releases it.
struct HeldExit
{
    static inline std::binary_semaphore release{0};
    static inline std::atomic<bool> reached{false};
    ~HeldExit()
    {
        reached = true;
        release.acquire();
    }
};

// A worker whose steps wait at gates the test opens, and which logs what it serves.
class ScriptWorker : public TBackThread
{
public:
    static ScriptWorker *Make(int pages = 3)
    {
        auto *w = new ScriptWorker(pages);
        w->Start();
        return w;
    }

    std::counting_semaphore<100> loadGate{0};
    std::counting_semaphore<100> serveGate{0};
    std::atomic<bool> failBuffer{false};
    std::atomic<bool> holdExit{false}; // the thread's end waits for HeldExit::release
    std::mutex logLock;
    QStringList served;

    QStringList log()
    {
        std::lock_guard lock(logLock);
        return served;
    }

protected:
    explicit ScriptWorker(int pages)
        : TBackThread(QByteArray("data"), QStringLiteral("image/test"))
        , m_pages(pages)
    {
    }

    void LoadImage() override
    {
        loadGate.acquire();
        if (holdExit) {
            thread_local HeldExit held;
            (void)held;
        }
        RunInMainThread([this] { ImageLoaded(); });
        BufferNeeded(1);
    }
    void ImageLoaded() override
    {
        SetPageCount(m_pages);
        SetPageSize(100, 50);
        DoImageLoaded();
    }
    void CreateTheBuffer(int Page) override
    {
        record(QStringLiteral("buffer %1").arg(Page));
        serveGate.acquire();
        if (failBuffer)
            throw zv::Error(QStringLiteral("render failed"));
        QImage img(100, 50, QImage::Format_RGB32);
        img.fill(Qt::red);
        SetNewBuffer(img);
    }
    void CreateTheThumbnail(int Size, const TWorkerEvent &Callback) override
    {
        record(QStringLiteral("thumb %1").arg(Size));
        serveGate.acquire();
        DeliverThumbnail(QImage(Size, Size, QImage::Format_RGB32), Callback);
    }
    void RotateThePage(int Page, int Angle) override
    {
        record(QStringLiteral("rotate %1 %2").arg(Page).arg(Angle));
        serveGate.acquire();
        DataChanged(QByteArray("rotated"));
        TBackThread::RotateThePage(Page, Angle);
    }

private:
    void record(const QString &what)
    {
        std::lock_guard lock(logLock);
        served << what;
    }
    int m_pages;
};

// The process's threads of that name.
int threadsNamed(const char *name)
{
    int count = 0;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            ++count;
    }
    return count;
}

QString describe(const QList<TActionRequest> &requests)
{
    QStringList out;
    for (const TActionRequest &r : requests) {
        switch (r.action) {
        case TAction::actChangePage: out << QStringLiteral("page %1").arg(r.page); break;
        case TAction::actCreateBuffer: out << QStringLiteral("buffer %1").arg(r.page); break;
        case TAction::actCreateThumb: out << QStringLiteral("thumb %1").arg(r.page); break;
        case TAction::actRotate: out << QStringLiteral("rotate %1 %2").arg(r.page).arg(r.angle); break;
        }
    }
    return out.join(QStringLiteral(", "));
}

class BackThread : public ::testing::Test
{
protected:
    void SetUp() override
    {
        worker = ScriptWorker::Make();
        const auto count = [this](const char *name) {
            return [this, name](TBackThread *) { events << QString::fromLatin1(name); };
        };
        worker->OnImageLoaded = count("loaded");
        worker->OnImageChanged = count("changed");
        worker->OnDataChanging = count("data changing");
        worker->OnDataChanged = count("data changed");
        worker->OnThreadBusy = count("busy");
        worker->OnThreadIdle = count("idle");
        worker->OnLoadError = count("error");
    }
    void TearDown() override
    {
        if (worker) {
            worker->loadGate.release(50);
            worker->serveGate.release(50);
            worker->ShutDown();
        }
        samples::expectNoWorkers();
    }

    // Lets the load finish and the first buffer be made, then waits until the worker is idle.
    void loadAndSettle()
    {
        worker->loadGate.release();
        worker->serveGate.release();
        ASSERT_TRUE(zv::testkit::waitFor([this] { return events.contains(QStringLiteral("idle")); }));
    }

    zv::testkit::FakeClock clock; // the program's clock; the queue keeps real time
    ScriptWorker *worker = nullptr;
    QStringList events;
};

} // namespace

TEST_F(BackThread, LoadsThenBuildsTheFirstBufferAndGoesIdle)
{
    EXPECT_TRUE(worker->Busy());
    loadAndSettle();
    EXPECT_EQ(events, QStringList({"busy", "loaded", "changed", "changed", "idle"}));
    EXPECT_TRUE(worker->Loaded());
    EXPECT_EQ(worker->PageCount(), 3);
    EXPECT_EQ(QSize(worker->ViewWidth(), worker->ViewHeight()), QSize(100, 50));
    EXPECT_TRUE(worker->HasDisplayBuffer());
    EXPECT_FALSE(worker->Busy());
}

TEST_F(BackThread, RequestsMergeWhileTheWorkerIsAway)
{
    // The worker is still loading: whatever is asked now waits in its queue.
    worker->ThumbnailNeeded(64, {});
    worker->SetActiveFrame(2);
    worker->BufferNeeded(1);
    worker->ThumbnailNeeded(32, {});
    worker->SetActiveFrame(3); // takes the first page change's place and drops the buffer
    EXPECT_EQ(describe(worker->PendingRequests()), QStringLiteral("thumb 64, page 1, thumb 32"));
    EXPECT_EQ(worker->ActivePage(), 1); // forced into 1..page count, which is 1 before loading

    worker->BufferNeeded(1);
    worker->BufferNeeded(2); // one buffer request, always last
    EXPECT_EQ(describe(worker->PendingRequests()), QStringLiteral("thumb 64, page 1, thumb 32, buffer 2"));
}

TEST_F(BackThread, PagesAreForcedIntoRangeOnceLoaded)
{
    loadAndSettle();
    worker->serveGate.release(10);
    const struct
    {
        int asked, shown;
    } rows[] = {{0, 1}, {-4, 1}, {2, 2}, {9, 3}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.asked);
        worker->SetActiveFrame(row.asked);
        EXPECT_EQ(worker->ActivePage(), row.shown);
    }
}

TEST_F(BackThread, RightThenLeftStillReencodes)
{
    loadAndSettle();
    events.clear();
    // The worker waits at its first step, so the two turns meet in its queue.
    worker->BufferNeeded(1);
    ASSERT_TRUE(zv::testkit::waitFor([this] { return worker->log().size() == 2; }));
    worker->RotateRight();
    worker->BufferNeeded(1);
    worker->RotateLeft();
    EXPECT_EQ(describe(worker->PendingRequests()), QStringLiteral("rotate 1 0"));
    EXPECT_TRUE(worker->ImageData().isEmpty());
    EXPECT_TRUE(worker->Altered());
    worker->serveGate.release(3);
    ASSERT_TRUE(zv::testkit::waitFor([this] { return events.contains(QStringLiteral("idle")); }));
    EXPECT_EQ(worker->log().last(), QStringLiteral("buffer 1"));
    EXPECT_TRUE(worker->log().contains(QStringLiteral("rotate 1 0")));
    EXPECT_EQ(events.count(QStringLiteral("data changing")), 2);
    EXPECT_EQ(events.count(QStringLiteral("data changed")), 1);
    EXPECT_EQ(worker->ImageData(), QByteArray("rotated"));
}

TEST_F(BackThread, NoRotationBeforeLoading)
{
    worker->RotateRight();
    EXPECT_TRUE(worker->PendingRequests().isEmpty());
    EXPECT_FALSE(worker->Altered());
    EXPECT_FALSE(events.contains(QStringLiteral("data changing")));
}

TEST_F(BackThread, ThumbnailsAreDeliveredInOrderAndOnlyDuringTheCall)
{
    loadAndSettle();
    QList<int> sizes;
    const auto collect = [&](TBackThread *sender) { sizes << sender->Thumbnail().width(); };
    worker->ThumbnailNeeded(40, collect);
    worker->ThumbnailNeeded(20, collect);
    worker->serveGate.release(2);
    ASSERT_TRUE(zv::testkit::waitFor([&] { return sizes.size() == 2; }));
    EXPECT_EQ(sizes, QList<int>({40, 20}));
    EXPECT_TRUE(worker->Thumbnail().isNull());
}

TEST_F(BackThread, AnErrorWhileServingReachesTheOwner)
{
    loadAndSettle();
    events.clear();
    worker->failBuffer = true;
    worker->BufferNeeded(2);
    worker->serveGate.release();
    ASSERT_TRUE(zv::testkit::waitFor([this] { return events.contains(QStringLiteral("idle")); }));
    EXPECT_EQ(events, QStringList({"busy", "error", "idle"}));
    // The worker has ended; later requests are never served.
    worker->BufferNeeded(1);
    worker->serveGate.release();
    QCoreApplication::processEvents();
    EXPECT_EQ(worker->log().count(QStringLiteral("buffer 1")), 1);
}

TEST_F(BackThread, ShutDownMidRequestAnnouncesNothing)
{
    loadAndSettle();
    events.clear();
    bool thumbnailCalled = false;
    worker->ThumbnailNeeded(16, [&](TBackThread *) { thumbnailCalled = true; });
    ASSERT_TRUE(zv::testkit::waitFor([this] { return worker->log().size() == 2; }));
    events.clear(); // it turned busy for the thumbnail
    worker->ShutDown();
    worker->serveGate.release(5);
    worker = nullptr;
    samples::expectNoWorkers();
    QCoreApplication::processEvents();
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(thumbnailCalled);
}

TEST_F(BackThread, AThumbnailHandedOverAsTheWorkerStopsCallsNobody)
{
    loadAndSettle();
    bool thumbnailCalled = false;
    worker->ThumbnailNeeded(16, [&](TBackThread *) { thumbnailCalled = true; });
    ASSERT_TRUE(zv::testkit::waitFor([this] { return worker->log().contains(QStringLiteral("thumb 16")); }));
    // The thumbnail waits in the main thread's queue (no event is processed meanwhile) when
    // the worker is told to stop.
    worker->serveGate.release();
    const std::shared_ptr<MainThreadQueue> queue = MainThreadQueue::instance();
    QDeadlineTimer deadline(qint64(20000) * zv::testkit::waitScale());
    while (queue->pendingCalls() == 0 && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    ASSERT_EQ(queue->pendingCalls(), 1);
    worker->ShutDown();
    worker = nullptr;
    samples::expectNoWorkers();
    EXPECT_FALSE(thumbnailCalled) << "a thumbnail callback after its worker stopped";
}

TEST_F(BackThread, RenderDrawsNothingBeforeTheFirstBuffer)
{
    QImage surface(50, 50, QImage::Format_RGB32);
    surface.fill(Qt::white);
    {
        QPainter p(&surface);
        worker->Render(p, QRect(0, 0, 50, 50));
    }
    EXPECT_EQ(surface.pixel(10, 10), qRgb(255, 255, 255));
    loadAndSettle();
    {
        QPainter p(&surface);
        worker->Render(p, QRect(0, 0, 50, 50));
    }
    EXPECT_EQ(surface.pixel(10, 10), qRgb(255, 0, 0));
}

// Qt and GLib free what they keep for a thread (Qt's thread object, GLib's slice caches) only
// as the thread ends, after the worker's last step: a worker counts until then, so a leak check
// made once none is counted finds nothing of it.
TEST_F(BackThread, AWorkerCountsUntilItsThreadHasEnded)
{
    worker->holdExit = true;
    loadAndSettle();
    // Released however the test ends, so no thread stays held.
    struct Release
    {
        bool done = false;
        void operator()()
        {
            if (!std::exchange(done, true))
                HeldExit::release.release();
        }
        ~Release() { (*this)(); }
    } release;
    worker->ShutDown();
    worker = nullptr;
    ASSERT_TRUE(zv::testkit::waitFor([] { return HeldExit::reached.load(); }));
    EXPECT_EQ(LiveWorkerCount(), 1); // the worker is freed, its thread is still ending
    EXPECT_EQ(threadsNamed(WorkerThreadName), 1);
    release();
    EXPECT_TRUE(zv::testkit::waitFor([] { return LiveWorkerCount() == 0; }));
    EXPECT_EQ(threadsNamed(WorkerThreadName), 0);
}
