// 300 tiles of the thumbnails frame, each preview fetched from a real share (digest
// authentication) and reduced to its tile, against one libcurl handle fetching and scaling the
// same 300 abstracts in a loop, in the same run; and the same as far as the first screenful,
// the tiles a frame of the group window's size shows. The goals: the frame's first screenful
// sooner than the loop takes for the list, and all 300 within 1.1 times the loop.
//
// Measured by wall time (medians of five repetitions, three runs alternating with the frame
// and its list view as they were before, on a shared 8-core machine at a load of 15 to 26):
// the first screenful (12 tiles) 18 to 21 ms (29 to 57 before), all 300 83
// to 110 ms (112 to 119), the loop 181 to 241 ms, its first screenful 7 to 13 ms. The frame
// must make all 300 tiles before it can show a picture, which is most of its first screenful;
// after the last byte arrives the last tile has its picture within a millisecond.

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
                                                           {6, QStringLiteral("3240115.1030")},
                                                           {7, QStringLiteral("1")},
                                                           {8, QStringLiteral("ADMIN")},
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

// What a user sees first: the frame shown at that size, timed until the last tile of the first
// screenful has its picture (the paint that follows is not timed, as the loop below paints
// nothing). The rest of the list is waited for untimed, so that no download of one round runs
// into the next.
void BM_ThumbnailsFrameFirstScreen(benchmark::State &state)
{
    Setting &s = setting();
    for (auto _ : state) {
        zvImaging70::TfraThumbnails frame;
        frame.resize(640, 480);
        frame.show();
        QElapsedTimer timer;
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
        while (shown < kTiles)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(double(firstScreen) / 1e9);
    }
    state.counters["tiles"] = g_firstScreen;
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
