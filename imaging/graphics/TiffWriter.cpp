#include "imaging/graphics/TiffWriter.h"

#include "imaging/graphics/GraphicUtils.h"

#include <tiffio.h>

namespace zvImaging70 {

namespace {

TImageDataStream &streamOf(thandle_t handle)
{
    return *static_cast<TImageDataStream *>(handle);
}

tsize_t readProc(thandle_t handle, tdata_t data, tsize_t size)
{
    return tsize_t(streamOf(handle).read(static_cast<char *>(data), size));
}

tsize_t writeProc(thandle_t handle, tdata_t data, tsize_t size)
{
    return tsize_t(streamOf(handle).write(static_cast<const char *>(data), size));
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
    TImageDataStream &s = streamOf(handle);
    switch (whence) {
    case SEEK_CUR:
        return toff_t(s.Seek(qint64(offset), TImageDataStream::FromCurrent));
    case SEEK_END:
        // libtiff seeks forward from the end; the stream counts from the end backwards.
        return toff_t(s.Seek(-qint64(offset), TImageDataStream::FromEnd));
    default:
        return toff_t(s.Seek(qint64(offset), TImageDataStream::FromBeginning));
    }
}

int closeProc(thandle_t)
{
    return 0;
}

toff_t sizeProc(thandle_t handle)
{
    return toff_t(streamOf(handle).size());
}

int mapProc(thandle_t, tdata_t *, toff_t *)
{
    return 0;
}

void unmapProc(thandle_t, tdata_t, toff_t)
{
}

bool writePage(TIFF *tiff, const QImage &page, int index, int count)
{
    const bool grey = page.format() == QImage::Format_Grayscale8 || page.allGray();
    const bool alpha = !grey && page.hasAlphaChannel();
    QImage img = grey ? page.convertToFormat(QImage::Format_Grayscale8)
                      : page.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int channels = grey ? 1 : alpha ? 4 : 3;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(img.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(img.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(channels));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (alpha) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
    }
    const int dpi = img.dotsPerMeterX() > 0 ? qRound(img.dotsPerMeterX() * 0.0254) : 0;
    if (dpi > 0) {
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(dpi));
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(qRound(img.dotsPerMeterY() * 0.0254)));
    }
    if (count > 1) {
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tiff, TIFFTAG_PAGENUMBER, uint16_t(index), uint16_t(count));
    }
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    for (int y = 0; y < img.height(); ++y) {
        if (TIFFWriteScanline(tiff, img.scanLine(y), uint32_t(y), 0) < 0)
            return false;
    }
    return TIFFWriteDirectory(tiff) != 0;
}

} // namespace

QByteArray WriteTiffPages(const QList<QImage> &Pages)
{
    if (Pages.isEmpty())
        return {};
    TImageDataStream out;
    TIFF *tiff = TIFFClientOpen("image", "w", &out, readProc, writeProc, seekProc, closeProc, sizeProc, mapProc,
                                unmapProc);
    if (!tiff)
        return {};
    bool ok = true;
    for (int i = 0; ok && i < Pages.size(); ++i)
        ok = !Pages.at(i).isNull() && writePage(tiff, Pages.at(i), i, int(Pages.size()));
    TIFFClose(tiff);
    return ok ? out.data() : QByteArray();
}

} // namespace zvImaging70
