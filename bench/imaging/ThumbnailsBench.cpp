// 300 tiles of the thumbnails frame, each preview fetched from a real share (digest
// authentication) and reduced to its tile, against one libcurl handle fetching and scaling the
// same 300 abstracts in a loop, in the same run; and the same as far as the first screenful,
// the tiles a frame of the group window's size shows. The goals: the frame's first screenful
// sooner than the loop's, and all 300 within 1.1 times the loop.
//
// Measured by wall time (medians of five interleaved repetitions, two or three runs each, on an
// otherwise idle 8-core machine): the first screenful (12 tiles) in 2.19 to 2.58 ms against the
// loop's 2.81 to 3.32, 0.75 to 0.78 times (1.9 times before, here), the list's first paint
// beginning 0.2 ms after it, with the pictures in; all 300 in 16 to 27 ms against 63 to 80,
// 0.26 to 0.35 times: both met. Held to four cores (taskset): 2.37 to 2.45 against 2.74 to
// 2.77, 0.86 to 0.88 times; all 300 0.52 times. Where the cores are too few for the frame's
// threads the first screenful is not met: on two cores 3.38 to 3.53 against 2.65 to 2.69 (1.26
// to 1.31 times; all 300 0.85 times), and with six busy programs on the eight cores 4.9 to 5.9
// against 2.7 to 2.9 (all 300 0.62 times). The loop needs one core (it and the share take
// turns); the frame's main thread, download threads and the share want several at once, and
// the share (one lighttpd process) answers one request at a time, about 0.15 ms each, so twelve
// previews take 1.8 ms whoever asks.
//
// Where the time went and what changed (traced per event on the main thread, callgrind for the
// main thread's work): the 300 downloads were set up before any could be delivered, the 300
// tiles' texts measured at their insertion, and the window's first paint drew every shown tile
// with its placeholder while the pictures already in waited behind it. Now the previews are
// asked for before the list is filled, 32 at a time in the order shown; the texts are measured
// when the layout asks, each character's width kept, their dates written without Qt's format
// reader and their FileMan dates read without the general conversion; the list's paint waits
// (at most 100 ms) for the pictures of the tiles it shows; a picture repaints its place alone
// and is drawn from its cell without a pixmap; the pool's threads wait for the next download
// instead of ending, and are no more than the cores. The main thread's work from LoadImages to
// the shown list fell from 28 to 5.9 million instructions.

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
BENCHMARK(BM_ThumbnailsFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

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
    for (auto _ : state) {
        zvImaging70::TfraThumbnails frame;
        frame.resize(640, 480);
        QElapsedTimer timer;
        FirstPaint painted(frame.lgThumbnails->viewport(), timer);
        int first = 0;
        int shown = 0;
        qint64 firstScreen = 0;
        QObject::connect(&frame, &zvImaging70::TfraThumbnails::ThumbnailReady, [&](QTreeWidgetItem *item) {
            ++shown;
            if (frame.lgThumbnails->indexOfTopLevelItem(item) < g_firstScreen && ++first == g_firstScreen)
                firstScreen = timer.nsecsElapsed();
        });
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
}
BENCHMARK(BM_ThumbnailsFrameFirstScreen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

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
BENCHMARK(BM_OneCurlHandle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The loop as far as the first screenful.
void BM_OneCurlHandleFirstScreen(benchmark::State &state)
{
    for (auto _ : state)
        fetchWithOneHandle(setting().urls, g_firstScreen);
    state.counters["tiles"] = g_firstScreen;
}
BENCHMARK(BM_OneCurlHandleFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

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
