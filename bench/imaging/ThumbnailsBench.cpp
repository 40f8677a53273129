// 300 tiles of the thumbnails frame, each preview fetched from a real share (digest
// authentication) and reduced to its tile, against one libcurl handle fetching and scaling the
// same 300 abstracts in a loop, in the same run; and the same as far as the first screenful,
// the tiles a frame of the group window's size shows. The goals: the frame's first screenful
// within the loop's time on four cores and within 1.2 times on two, and all 300 within 1.1
// times the loop. "first_cpu_ms" is the process's CPU time (main thread and download pool) to
// the first screenful, beside the loop's CPU time; CPU times are the whole process's;
// "first_main_cpu_ms" the main thread's alone, which the machine's load changes least.
//
// Earlier, on an otherwise idle 8-core machine (medians of five interleaved repetitions): the
// first screenful 0.75 to 0.78 times the loop on eight cores, 0.86 to 0.88 on four, 1.26 to
// 1.31 on two; all 300 0.26 to 0.52 times. The share (one lighttpd process) answers one
// request at a time, about 0.15 ms each, so twelve previews take 1.8 ms whoever asks.
//
// What changed: LoadImages made all 300 tiles before returning and the first layout measured
// all their texts for the tile width. Now it reads the records and asks for the previews
// first, makes only the tiles a screenful can show, and the rest go in around them once that
// has been painted. By callgrind, the main thread's work from LoadImages to the first
// screenful's layout fell from 6.5 to 1.6 million instructions (making tiles 2.4 to 1.3 million,
// the first layout with its measuring 4.1 to 0.3); the rest of the list, made and measured
// after the first paint, costs what it did.
//
// Measured here in three runs of each build taken in turn (three repetitions each, at random
// interleaving; the ratio taken in each run, median [least-most] over the runs), the machine at
// a load of 17 to 28 from seven other builds: on four cores (taskset) the first screenful 2.33
// [1.79-3.48] times the loop by wall time (before: 1.99 [1.75-3.77]), its CPU time 4.4 [3.4-5.6]
// times (3.0 [3.0-3.8]); all 300 0.92 [0.76-1.13] times (1.18 [0.32-1.71]), the frame alone
// 1.09 [0.63-1.34] (0.89 [0.30-1.11]). On two cores the first screenful 2.99 [2.52-3.07] times
// (3.04 [1.88-3.13]), CPU 3.7 [2.7-4.1] (3.5 [2.4-4.1]); all 300 1.18 [1.07-1.39] (0.76
// [0.60-1.07]). Not met at this load: the loop's twelve previews took 3.2 to 14.7 ms against
// about 2.8 idle, the frame's wait on the pool's threads, the share and the main thread taking
// turns with the other programs on the same cores, and the saving on the main thread (about
// 1.5 ms idle) is less than the spread. Taken again at a load of 10 to 16: on four cores the
// first screenful 4.29 [3.69-4.76] times (before 1.66 [1.10-3.88]; the frame itself 10.6 ms
// [6.8-12.6] against 8.7 [3.6-11.8], the loop 2.5 against 5.0), all 300 1.60 [1.00-1.66]
// (0.81 [0.58-1.44]); on two cores the first screenful 2.55 [2.05-3.12] times (2.12
// [1.27-3.51]; the frame 10.8 ms against 12.1), all 300 1.50 [0.78-1.50] (1.22 [0.85-1.70]).
// Neither build is met, and the runs do not tell the two apart: the frame's wall time is that
// of its download threads, the share and the main thread waking one another.
//
// On an otherwise idle 8-core machine, each pinned (taskset) run the median of five
// repetitions, two runs on each: on four cores the first screenful 2.96, 3.09 and 3.10 ms
// against the loop's 2.67, 2.59 and 1.97, 1.11 to 1.57 times (its process CPU time 6.8 ms against
// the loop's 2.3); on two cores 3.79 and 3.59 against 1.78 and 2.30, 1.56 to 2.13 times; on all
// eight 2.73 and 2.99 against 1.79 and 1.74. All 300: 0.46 to 0.63 times the loop on four
// cores, 0.86 to 1.01 on two, 0.36 on eight: met. The first screenful is not: the loop's
// twelve previews take 1.7 to 2.7 ms on one handle, the frame's about 3 ms, of which about 1 ms
// is the main thread's (the records, the 32 downloads asked for, the first layout) and the rest
// the pool's threads, the share and the main thread waking one another on the same cores.
//
// What the first screenful waited on, traced: the pool had the twelve previews by about 2 ms,
// but the main thread took them in only after (1) asking for all 32 of the first round before
// making the tiles (0.4 to 3 ms on a loaded machine) and (2) the window's first paint of the
// list's frame and scroll bar (1 to 2 ms; the hold covered only the viewport), and by then the
// pool had spent its CPU on the other twenty as well. Now only the first screenful's previews
// are asked for before its tiles are made, the rest once it has its pictures, and the hold
// covers the whole list. Same run, the two builds taken in turn, at a load of 19 to 21 (medians
// of three repetitions, five runs): the first screenful 1.08 [0.93-1.53] times one curl handle
// (before 2.65 [2.00-3.83]), its main thread's CPU 1.68 ms [1.61-2.05] (3.78 [2.16-4.33]), the
// process's 5.5 ms [5.4-7.5] (12.8 [8.8-16.5]); pinned to four cores, three runs: 0.96, 1.06,
// 2.78 (before 3.42, 5.00, 1.56). The machine was shared and busy: the wall times move with
// the load, the main thread's CPU time least.

#include "common/session/zvInit.h"
#include "controls/listviews/TzvListGroup.h"
#include "imaging/frames/TfraThumbnails.h"
#include "imaging/graphics/GraphicUtils.h"
#include "imaging/server/zvrImaging.h"
#include "testkit/host/FakeHost.h"
#include "testkit/host/ImagingAnswers.h"
#include "testkit/host/VisitFixture.h"
#include "testkit/webdav/LoopbackShare.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTreeWidgetItem>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <ctime>
#include <memory>

namespace {

constexpr int kTiles = 300;

QByteArray abstractJpeg(int seed)
{
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed * 7 % 360, 120, 220));
    QPainter(&image).fillRect(10 + seed % 50, 10, 40, 40, Qt::darkBlue);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QImageWriter(&out, "jpeg").write(image);
    return out.data();
}

// A date and time of 2024 of its own for each image, as a patient's list has (the capture a
// few minutes after the procedure): the tiles' texts are not all alike.
QString fmDate(int image, int minutesLater)
{
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("324") + two(1 + image % 12) + two(1 + image % 28) + QLatin1Char('.') + two(8 + image % 10)
           + two((image + minutesLater * 7) % 60);
}

// The share with 300 abstracts, and a host whose imaging server lists them.
struct Setting
{
    zv::testkit::LoopbackShare share;
    zv::testkit::FakeHost host;
    zv::testkit::VisitFixture visit{*host.session()};
    zv::testkit::ImagingAnswers imaging{visit};
    QStringList records;
    QStringList urls;

    Setting()
    {
        imaging.shares = {QStringLiteral("1^share^^^") + zv::testkit::LoopbackShare::user() + QLatin1Char('^')
                          + zv::testkit::LoopbackShare::password()};
        for (int i = 1; i <= kTiles; ++i) {
            const QString path = QStringLiteral("/share/bench/%1.abs").arg(i);
            share.putFile(path, abstractJpeg(i));
            urls << share.url(path);
            records << zv::testkit::ImagingAnswers::record({{2, QString::number(i)},
                                                           {3, share.url(QStringLiteral("/share/bench/%1.jpg").arg(i))},
                                                           {4, urls.last()},
                                                           {5, QStringLiteral("Image %1").arg(i)},
                                                           {6, fmDate(i, 0)},
                                                           {7, QStringLiteral("1")},
                                                           {8, QStringLiteral("ADMIN")},
                                                           {24, fmDate(i, 1)},
                                                           {27, QStringLiteral("1")}});
        }
    }
};

// Made in main, after the application and before the benchmarks, and gone before them.
std::unique_ptr<Setting> g_setting;

Setting &setting()
{
    return *g_setting;
}

void BM_ThumbnailsFrame(benchmark::State &state)
{
    Setting &s = setting();
    for (auto _ : state) {
        zvImaging70::TfraThumbnails frame;
        int shown = 0;
        QObject::connect(&frame, &zvImaging70::TfraThumbnails::ThumbnailReady, [&shown] { ++shown; });
        frame.LoadImages(QStringList{QStringLiteral("300^Images")} + s.records);
        // Waits for the pool's posted completions as the event loop would, instead of spinning
        // on a core that the share and the pool need.
        while (shown < kTiles)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    state.counters["tiles"] = kTiles;
}
BENCHMARK(BM_ThumbnailsFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(3);

// How many tiles a frame of the group window's size (640 x 480) shows before any scrolling:
// the first screenful. Worked out in main from the frame's own layout.
int g_firstScreen = 0;

int tilesOnFirstScreen(const QStringList &records)
{
    zvImaging70::TfraThumbnails frame;
    frame.resize(640, 480);
    frame.show();
    int shown = 0;
    QObject::connect(&frame, &zvImaging70::TfraThumbnails::ThumbnailReady, [&shown] { ++shown; });
    frame.LoadImages(QStringList{QStringLiteral("300^Images")} + records);
    while (shown < kTiles)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    const QRect view = frame.lgThumbnails->viewport()->rect();
    int count = 0;
    for (int i = 0; i < frame.TileCount(); ++i) {
        if (frame.lgThumbnails->visualItemRect(frame.Tile(i)).intersects(view))
            ++count;
    }
    return count;
}

// The CPU time of the whole process (its threads: the main thread, the download pool), or of
// the calling thread alone, in ms.
double cpuMs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double processCpuMs()
{
    return cpuMs(CLOCK_PROCESS_CPUTIME_ID);
}

// When the watched widget's first paint began.
class FirstPaint : public QObject
{
public:
    FirstPaint(QWidget *widget, const QElapsedTimer &timer)
        : m_timer(timer)
    {
        widget->installEventFilter(this);
    }
    qint64 at = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && at == 0)
            at = m_timer.nsecsElapsed();
        return false;
    }

private:
    const QElapsedTimer &m_timer;
};

// What a user sees first: the frame filled and then shown at that size, as the group window
// opens, timed until the last tile of the first screenful has its picture (the paint that
// follows is not timed, as the loop below paints nothing; a paint of the list before it, with
// placeholders, would be). "first_paint_ms" is when the list's first paint began. The rest of
// the list is waited for too, so that no download of one round runs into the next: "all" is
// when the last of the 300 had its picture, painting included.
void BM_ThumbnailsFrameFirstScreen(benchmark::State &state)
{
    Setting &s = setting();
    double all = 0;
    double firstPaint = 0;
    double firstCpu = 0;
    double firstMainCpu = 0;
    for (auto _ : state) {
        zvImaging70::TfraThumbnails frame;
        frame.resize(640, 480);
        QElapsedTimer timer;
        FirstPaint painted(frame.lgThumbnails->viewport(), timer);
        int first = 0;
        int shown = 0;
        qint64 firstScreen = 0;
        double cpuAtStart = 0;
        double mainCpuAtStart = 0;
        QObject::connect(&frame, &zvImaging70::TfraThumbnails::ThumbnailReady, [&](QTreeWidgetItem *item) {
            ++shown;
            if (frame.lgThumbnails->indexOfTopLevelItem(item) < g_firstScreen && ++first == g_firstScreen) {
                firstScreen = timer.nsecsElapsed();
                firstCpu += processCpuMs() - cpuAtStart;
                firstMainCpu += cpuMs(CLOCK_THREAD_CPUTIME_ID) - mainCpuAtStart;
            }
        });
        cpuAtStart = processCpuMs();
        mainCpuAtStart = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        timer.start();
        frame.LoadImages(QStringList{QStringLiteral("300^Images")} + s.records);
        frame.show();
        while (shown < kTiles)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        all += double(timer.nsecsElapsed()) / 1e6;
        firstPaint += double(painted.at) / 1e6;
        state.SetIterationTime(double(firstScreen) / 1e9);
    }
    state.counters["tiles"] = g_firstScreen;
    state.counters["all_ms"] = all / double(state.iterations());
    state.counters["first_paint_ms"] = firstPaint / double(state.iterations());
    state.counters["first_cpu_ms"] = firstCpu / double(state.iterations());
    state.counters["first_main_cpu_ms"] = firstMainCpu / double(state.iterations());
}
BENCHMARK(BM_ThumbnailsFrameFirstScreen)->Unit(benchmark::kMillisecond)->UseManualTime()->MeasureProcessCPUTime()->Iterations(5);

size_t collect(char *data, size_t size, size_t count, void *out)
{
    static_cast<QByteArray *>(out)->append(data, qsizetype(size * count));
    return size * count;
}

// The first count abstracts fetched in turn on one handle and scaled as the frame scales them.
void fetchWithOneHandle(const QStringList &urls, int count)
{
    const QByteArray user = zv::testkit::LoopbackShare::user().toUtf8();
    const QByteArray password = zv::testkit::LoopbackShare::password().toUtf8();
    CURL *curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_DIGEST);
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    for (int i = 0; i < count; ++i) {
        QByteArray body;
        const QByteArray address = urls.at(i).toUtf8();
        curl_easy_setopt(curl, CURLOPT_URL, address.constData());
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        curl_easy_perform(curl);
        const QImage tile = QImage::fromData(body).scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(tile.width());
    }
    curl_easy_cleanup(curl);
}

void BM_OneCurlHandle(benchmark::State &state)
{
    for (auto _ : state)
        fetchWithOneHandle(setting().urls, kTiles);
}
BENCHMARK(BM_OneCurlHandle)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(3);

// The loop as far as the first screenful.
void BM_OneCurlHandleFirstScreen(benchmark::State &state)
{
    for (auto _ : state)
        fetchWithOneHandle(setting().urls, g_firstScreen);
    state.counters["tiles"] = g_firstScreen;
}
BENCHMARK(BM_OneCurlHandleFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zvImaging70::StartupGDIPlus();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    g_setting = std::make_unique<Setting>();
    {
        // What the process does once, whichever benchmark comes first: libcurl's global set-up
        // (TLS library included), the JPEG plug-in, the widget style and fonts. No connection
        // to the share is opened here.
        curl_global_init(CURL_GLOBAL_DEFAULT);
        benchmark::DoNotOptimize(QImage::fromData(abstractJpeg(0)).width());
        zvImaging70::TfraThumbnails frame;
        frame.LoadImages({QStringLiteral("0^Images")});
    }
    g_firstScreen = tilesOnFirstScreen(g_setting->records);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_setting.reset();
    zv::ReleaseAll();
    zvImaging70::ResetImagingCaches();
    zvImaging70::ShutdownGDIPlus();
    return 0;
}
