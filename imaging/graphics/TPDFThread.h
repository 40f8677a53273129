#pragma once

#include "imaging/graphics/TBackThread.h"

#include <memory>

class QBuffer;
class QPdfDocument;

namespace zvImaging70 {

class PdfKit;

// The worker of a PDF document: the kit reads its pages' sizes and rotation and writes
// rotation; QtPdf renders the page shown at exactly the view size (capped), so a zoom costs
// one rendering here and none on the main thread. Both document objects live and die on the
// worker's thread.
class ZV_IMAGING_EXPORT TPDFThread : public TBackThread
{
public:
    // The largest buffer rendered, in pixels; Render scales beyond it.
    static constexpr qint64 MaxBufferPixels = qint64(4096) * 4096;

    static TPDFThread *Create(const QByteArray &Data);

protected:
    explicit TPDFThread(const QByteArray &Data);
    ~TPDFThread() override;

    void Execute() override;
    void CreateTheBuffer(int Page) override;
    void CreateTheThumbnail(int Size, const TWorkerEvent &Callback) override;
    void ImageLoaded() override;
    void LoadFrame(int Page) override;
    void LoadImage() override;
    void RotateThePage(int Page, int Angle) override;
    void ViewSizeChanged() override;

private:
    void Open(const QByteArray &bytes);
    QImage RenderPage(int Page, QSize size);

    std::unique_ptr<PdfKit> m_kit;
    std::unique_ptr<QBuffer> m_renderData;
    std::unique_ptr<QPdfDocument> m_document;
};

// The buffer size for a view: the view itself, or shrunk (aspect kept) to MaxBufferPixels.
ZV_IMAGING_EXPORT QSize CappedBufferSize(QSize View, qint64 MaxPixels);

} // namespace zvImaging70
