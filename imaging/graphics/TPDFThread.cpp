/*
 * Draws PDF pages on a worker thread from two objects opened on one document: the kit answers for
 * page count, page size and rotation, and QtPdf does the drawing. LoadImage passes the bytes to
 * Open, announces the picture on the main thread and asks for page 1; buffer and thumbnail are
 * then drawn through RenderPage. A rotation goes to the kit, is saved to bytes and runs through
 * Open again, which keeps both objects in step. Open must have succeeded before drawing, since the
 * members are used without a null check.
 */
#include "imaging/graphics/TPDFThread.h"

#include "imaging/graphics/PdfKit.h"
#include "imaging/graphics/TGPImageThread.h"
#include "platform/Error.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>

#include <cmath>

namespace zvImaging70 {

QSize CappedBufferSize(QSize View, qint64 MaxPixels)
{
    const qint64 w = std::max(View.width(), 1);
    const qint64 h = std::max(View.height(), 1);
    if (w * h <= MaxPixels)
        return {int(w), int(h)};
    // The root spreads the area ratio over both sides: 8192 x 8192 against a cap of 4096 x 4096
    // pixels gives f = 0.5 and a 4096 x 4096 buffer.
    const double f = std::sqrt(double(MaxPixels) / double(w * h));
    return {std::max(1, int(w * f)), std::max(1, int(h * f))};
}

TPDFThread *TPDFThread::Create(const QByteArray &Data)
{
    auto *worker = new TPDFThread(Data);
    worker->Start();
    return worker;
}

TPDFThread::TPDFThread(const QByteArray &Data)
    : TBackThread(Data, QStringLiteral("application/pdf"))
{
}

TPDFThread::~TPDFThread() = default;

void TPDFThread::Execute()
{
    TBackThread::Execute();
    // QtPdf's documents belong to the thread that made them.
    m_document.reset();
    m_renderData.reset();
    m_kit.reset();
}

void TPDFThread::Open(const QByteArray &bytes)
{
    auto kit = std::make_unique<PdfKit>();
    kit->Read(bytes);
    auto data = std::make_unique<QBuffer>();
    data->setData(kit->RenderCopy());
    data->open(QIODevice::ReadOnly);
    auto document = std::make_unique<QPdfDocument>();
    document->load(data.get());
    if (document->status() != QPdfDocument::Status::Ready || document->pageCount() < 1)
        throw zv::Error(QStringLiteral("Unable to read the document"));
    // The members change only after the new document has loaded, so a throw above leaves the
    // previous ones in place. The document is replaced before the buffer, because the old document
    // still reads from the old buffer.
    m_document = std::move(document);
    m_renderData = std::move(data);
    m_kit = std::move(kit);
}

void TPDFThread::LoadImage()
{
    Open(LoadData());
    RunInMainThread([this] { ImageLoaded(); });
    BufferNeeded(1);
}

void TPDFThread::ImageLoaded()
{
    SetPageCount(m_kit->PageCount());
    const int page = std::clamp(ActivePage(), 1, m_kit->PageCount());
    const QSize shown = ShownPageSize(m_kit->MediaBoxSize(page), m_kit->Rotate(page));
    SetPageSize(shown.width(), shown.height());
    DoImageLoaded();
}

void TPDFThread::LoadFrame(int Page)
{
    TBackThread::LoadFrame(Page);
}

void TPDFThread::ViewSizeChanged()
{
    BufferNeeded(ActivePage());
    TBackThread::ViewSizeChanged();
}

QImage TPDFThread::RenderPage(int Page, QSize size)
{
    // Pages count from 1 here and from 0 in QtPdf; an out-of-range number becomes the nearest
    // page.
    const int index = std::clamp(Page, 1, int(m_document->pageCount())) - 1;
    const QImage rendered = m_document->render(index, size);
    if (rendered.isNull())
        throw zv::Error(QStringLiteral("Unable to render page %1").arg(index + 1));
    // Pages are drawn on paper.
    QImage page(rendered.size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(0, 0, rendered);
    return page;
}

void TPDFThread::CreateTheBuffer(int Page)
{
    const QSize view(ViewWidth(), ViewHeight());
    if (view.width() <= 0 || view.height() <= 0)
        return;
    SetNewBuffer(RenderPage(Page, CappedBufferSize(view, MaxBufferPixels)));
}

void TPDFThread::CreateTheThumbnail(int Size, const TWorkerEvent &Callback)
{
    const QSize shown = ShownPageSize(m_kit->MediaBoxSize(1), m_kit->Rotate(1));
    const QImage page = RenderPage(1, CappedBufferSize(shown, MaxBufferPixels));
    DeliverThumbnail(ScaleForThumbnail(page, Size), Callback);
}

void TPDFThread::RotateThePage(int Page, int Angle)
{
    const int page = std::clamp(Page, 1, m_kit->PageCount());
    // Angle is a turn relative to the present rotation: a page at 90 turned by 90 is set to 180.
    m_kit->SetRotate(page, Angle + m_kit->Rotate(page));
    const QByteArray bytes = m_kit->Save();
    // Both document objects read the saved bytes again before the page buffer is rebuilt.
    Open(bytes);
    DataChanged(bytes);
    TBackThread::RotateThePage(Page, Angle);
}

} // namespace zvImaging70
