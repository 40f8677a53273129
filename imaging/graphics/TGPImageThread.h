#pragma once

#include "imaging/graphics/TBackThread.h"
#include "imaging/graphics/TiffWriter.h"

#include <QImage>
#include <QList>

namespace zvImaging70 {

// The worker of a raster image: decoded once, its pages held at full resolution, the page
// shown reduced to the view when the view is smaller and scaled while drawing when it is
// larger; rotation re-encodes the whole file in its own format.
class ZV_IMAGING_EXPORT TGPImageThread : public TBackThread
{
public:
    enum class FrameDimension { None, Page, Time };

    static TGPImageThread *Create(const QByteArray &Data, const QString &MimeType,
                                  PictureRead Read = PictureRead::Preview);

    bool GetRotateAllowed() const override;
    FrameDimension Dimension() const { return m_dimension.load(); }

protected:
    TGPImageThread(const QByteArray &Data, const QString &MimeType, PictureRead Read);

    void CreateTheBuffer(int Page) override;
    void CreateTheThumbnail(int Size, const TWorkerEvent &Callback) override;
    void ImageLoaded() override;
    void LoadFrame(int Page) override;
    void LoadImage() override;
    void RotateThePage(int Page, int Angle) override;
    void ViewSizeChanged() override;

private:
    // The frames of the data, or an error naming why they cannot be decoded.
    void Decode(const QByteArray &data);
    const QImage &Frame(int Page) const;
    QByteArray SaveImage(const QList<QImage> &frames) const;

    QList<QImage> m_frames; // the worker's; the main thread reads it only inside ImageLoaded
    QList<TiffPageStorage> m_tiffStorage; // the worker's: how each page of a TIFF was stored
    std::atomic<FrameDimension> m_dimension{FrameDimension::None};
    int m_selected = 0;
    PictureRead m_read; // the worker's
    bool m_reduced = false; // the worker's: the frames are smaller than the picture
};

// A worker's load error in a user's words: a picture the toolkit could not decode (its status
// name) is "Unknown or unsupported image type."; any other reason stays as it is.
ZV_IMAGING_EXPORT QString LoadFailureText(const QString &Error);
// The scaled picture a thumbnail request makes: Size on the longer side, never enlarged.
ZV_IMAGING_EXPORT QImage ScaleForThumbnail(const QImage &Source, int Size);
// The thumbnail of Data (its first page), read on the calling thread within the preview's
// budget: a large picture read reduced; null when Data is no raster image of a known type, or
// cannot be decoded, or is refused (Refused, when given, then says why, naming Name). Safe on
// any thread once the graphics subsystem has started.
ZV_IMAGING_EXPORT QImage ReadThumbnail(const QByteArray &Data, int Size, const QString &Name = QString(),
                                       QString *Refused = nullptr);

} // namespace zvImaging70
