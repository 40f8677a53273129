// Feeds arbitrary bytes to the graphic wrapper as an image file from the share: the type is
// sniffed, a worker decodes it (raster formats, multi-page TIFF, PDF), and the first buffer,
// a thumbnail, a page change and a paint follow; once as a preview (within its budget, large
// pictures read reduced) and once whole, as the viewer reads them. A tile's thumbnail is read
// as well. Whatever the bytes, the worker ends loaded or with a load error, never hangs or
// crashes, and leaves no worker behind.

#include "imaging/graphics/GraphicUtils.h"
#include "imaging/graphics/TBackThread.h"
#include "imaging/graphics/TGPImageThread.h"
#include "imaging/graphics/TGraphicLink.h"
#include "imaging/graphics/TGraphicWrapper.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <cstdint>
#include <cstdlib>

namespace {

// Runs the event loop until cond holds; false after the bound. It sleeps until something
// happens: each call a worker hands the main thread and each worker's end wakes it, a look every
// pollMs when given, and the bound's timer ends the last wait.
template <class Cond>
bool settle(Cond cond, int ms = 20000, int pollMs = 0)
{
    QDeadlineTimer deadline(ms);
    QTimer bound;
    bound.setSingleShot(true);
    bound.start(ms);
    QTimer poll;
    if (pollMs > 0)
        poll.start(pollMs);
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    zvImaging70::StartupGDIPlus();
    return 0;
}

namespace {

void load(const QByteArray &bytes, zvImaging70::PictureRead read)
{
    QBuffer stream;
    stream.setData(bytes);
    stream.open(QIODevice::ReadOnly);
    {
        zvImaging70::IGraphicPtr graphic;
        try {
            graphic = zvImaging70::TGraphicWrapper::Create(stream, read);
        } catch (const std::exception &) {
            // Data of no known type is refused at once, as the frames expect.
        }
        if (graphic) {
            bool failed = false;
            std::unique_ptr<zvImaging70::TGraphicLink> link = graphic->GetLink();
            link->OnLoadError = [&failed](zvImaging70::IGraphic *) { failed = true; };
            if (!settle([&] { return failed || (graphic->GetLoaded() && !graphic->GetBusy()); }))
                abort();
            if (!failed) {
                graphic->SetViewSize(97, 61);
                bool thumbnail = false;
                graphic->ThumbnailNeeded(64, [&thumbnail](zvImaging70::IGraphic *) { thumbnail = true; });
                if (graphic->GetFrameCount() > 1)
                    graphic->SetActiveFrame(2);
                if (!settle([&] { return failed || (thumbnail && !graphic->GetBusy()); }))
                    abort();
                QImage surface(120, 80, QImage::Format_ARGB32_Premultiplied);
                QPainter painter(&surface);
                graphic->Render(painter, QRect(0, 0, 120, 80));
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    load(bytes, zvImaging70::PictureRead::Preview);
    load(bytes, zvImaging70::PictureRead::Whole);
    const QImage thumbnail = zvImaging70::ReadThumbnail(bytes, 64);
    if (!thumbnail.isNull() && (thumbnail.width() > 64 || thumbnail.height() > 64))
        abort();
    // A worker's thread ends (and Qt and GLib free what they kept for it) just after its last
    // word to the main thread, which nothing announces: looked at every millisecond. The leak
    // check that follows each input must find nothing of it.
    if (!settle([] { return zvImaging70::LiveWorkerCount() == 0; }, 20000, 1))
        abort();
    return 0;
}
