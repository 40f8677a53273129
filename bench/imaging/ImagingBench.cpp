// A scanned page (2480 x 3508 JPEG, A4 at 300 dpi) through the graphic wrapper, each beside
// its baseline in the same run: from the bytes to the first display buffer against one
// QImageReader::read, and painting the view at 25% and 400% against one drawImage of the
// same rectangle from a buffer at that scale. The wrapper should stay within 1.3 times its
// baseline to the first buffer and within 1.5 times when painting.
//
// Painting at 400%, measured by CPU time over eight runs of three repetitions and two of ten
// on a shared 8-core machine: 0.94 to 1.21 times drawImage. By callgrind both draw the same
// 4.3 million instructions a frame (Render 0.3% more): what varies is the machine. Measured
// again beside the other goals (CPU time, medians of six interleaved repetitions, two runs at a
// load of 6 to 7): at 400% 810 us against 1018 and 945 against 774, 0.80 to 1.22 times; to the
// first buffer 79.7 ms against 82.1 and 87.4 against 80.0, 0.97 to 1.09 times: both met.
// On an otherwise idle 8-core machine (medians of six interleaved repetitions, two runs): at
// 400% 330 us against 309 and 323 against 323, 1.00 to 1.07 times; to the first buffer 44.1 ms
// against 39.5 and 43.7 against 39.4, 1.11 to 1.12 times: both met.
//
// Pinned to one core (taskset), the wait for the first buffer turned the event loop every 5 ms
// on the core the decoding worker needs: 2.37 [1.86-3.30] times QImageReader by wall time
// (median [least-most] of three runs, each the median of three repetitions at random
// interleaving, at a load of 17 to 24). Waiting for the worker's results as events instead:
// 0.85 [0.78-0.99] times by wall time, 0.84 [0.82-0.88] by the process's CPU time (the reader
// 748 ms, the wrapper 669 at that load). Met. The CPU times are the whole process's, the
// worker's included.
//
// On an otherwise idle 8-core machine, in one run each pinned (taskset) to one core, four and
// two (medians of three repetitions; CPU time within 1% of wall time): to the first buffer 107
// ms against 107 on one core (1.00 times), 108 against 113 on four (0.96), 103 against 104 on
// two (0.99); painting at 400% 291 us against 290, 303 against 282 and 291 against 288 (1.00
// to 1.07 times). Met.

#include "imaging/graphics/GraphicUtils.h"
#include "imaging/graphics/TGraphicLink.h"
#include "imaging/graphics/TGraphicWrapper.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int kWidth = 2480;
constexpr int kHeight = 3508;
const QSize kSurface(800, 600);

const QByteArray &scan()
{
    static const QByteArray bytes = [] {
        QImage page(kWidth, kHeight, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        p.setPen(Qt::black);
        for (int y = 100; y < kHeight - 100; y += 60)
            p.drawLine(150, y, kWidth - 150 - (y % 700), y);
        p.end();
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QImageWriter(&out, "jpeg").write(page);
        return out.data();
    }();
    return bytes;
}

zvImaging70::IGraphicPtr graphicOf(const QByteArray &bytes)
{
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    return zvImaging70::TGraphicWrapper::Create(in);
}

// Waits until done holds, for ten seconds at most. The worker's results reach the main thread
// as events, so the loop sleeps until the next comes instead of turning on the core the worker
// may share with it.
template <typename Done>
void waitUntil(Done done)
{
    QTimer bound;
    bound.setSingleShot(true);
    bound.start(10000);
    while (!done() && bound.isActive())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Until the worker has delivered its last result.
void settle(const zvImaging70::IGraphicPtr &g)
{
    waitUntil([&g] { return !g->GetBusy() && g->GetLoaded(); });
}

void BM_ReaderRead(benchmark::State &state)
{
    for (auto _ : state) {
        QBuffer in;
        in.setData(scan());
        in.open(QIODevice::ReadOnly);
        QImageReader reader(&in, "jpeg");
        benchmark::DoNotOptimize(reader.read());
    }
}
BENCHMARK(BM_ReaderRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_WrapperToFirstBuffer(benchmark::State &state)
{
    for (auto _ : state) {
        const zvImaging70::IGraphicPtr g = graphicOf(scan());
        settle(g);
        benchmark::DoNotOptimize(g->GetViewWidth());
    }
}
BENCHMARK(BM_WrapperToFirstBuffer)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The part of the view a surface of kSurface shows at the middle of the page.
QRect shown(double scale)
{
    const QSize view(int(kWidth * scale), int(kHeight * scale));
    return QRect(QPoint(std::max(0, (view.width() - kSurface.width()) / 2), std::max(0, (view.height() - kSurface.height()) / 2)),
                 kSurface);
}

void BM_DrawImageAt(benchmark::State &state)
{
    const double scale = state.range(0) / 100.0;
    QImage decoded = QImage::fromData(scan());
    const QImage buffer = scale < 1 ? decoded.scaled(int(kWidth * scale), int(kHeight * scale), Qt::IgnoreAspectRatio,
                                                      Qt::SmoothTransformation)
                                    : decoded;
    QImage surface(kSurface, QImage::Format_ARGB32_Premultiplied);
    const QRect view = shown(scale);
    for (auto _ : state) {
        QPainter p(&surface);
        p.scale(scale < 1 ? 1 : scale, scale < 1 ? 1 : scale);
        const qreal k = scale < 1 ? 1 : scale;
        const QRectF source(view.x() / k, view.y() / k, kSurface.width() / k, kSurface.height() / k);
        p.drawImage(QRectF(QPointF(0, 0), source.size()), buffer, source);
    }
}
BENCHMARK(BM_DrawImageAt)->Arg(25)->Arg(400)->Unit(benchmark::kMicrosecond);

void BM_WrapperRenderAt(benchmark::State &state)
{
    const double scale = state.range(0) / 100.0;
    const zvImaging70::IGraphicPtr g = graphicOf(scan());
    settle(g);
    // The worker prepares the buffer of a smaller view after the change: wait for its busy
    // spell (none comes for a larger view, which draws the page as it is).
    const std::unique_ptr<zvImaging70::TGraphicLink> link = g->GetLink();
    int busyChanges = 0;
    link->OnBusyChanged = [&busyChanges](zvImaging70::IGraphic *) { ++busyChanges; };
    g->SetScale(scale);
    waitUntil([&] { return (scale >= 1 || busyChanges >= 2) && !g->GetBusy(); });
    QImage surface(kSurface, QImage::Format_ARGB32_Premultiplied);
    const QRect view = shown(scale);
    for (auto _ : state) {
        QPainter p(&surface);
        g->Render(p, view);
    }
}
BENCHMARK(BM_WrapperRenderAt)->Arg(25)->Arg(400)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zvImaging70::StartupGDIPlus();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    zvImaging70::ShutdownGDIPlus();
    return 0;
}
