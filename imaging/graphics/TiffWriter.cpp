/*
 * Reads and writes TIFF data in memory by giving libtiff a set of callbacks over a
 * TImageDataStream. ReadTiffStorage records how the pages are stored, and WriteTiffPages takes
 * such a list to decide by position between a one-bit page and an 8-bit one. ReadReducedTiffPage
 * decodes one page strip by strip and feeds the rows from top to bottom to a RowReducer, so the
 * full-size picture is never held. The stream is a local of the calling function and must outlive
 * the TIFF handle that points to it.
 */
#include "imaging/graphics/TiffWriter.h"

#include "imaging/graphics/GraphicUtils.h"
#include "imaging/graphics/RowReducer.h"

#include <QPainter>

#include <tiffio.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <vector>

namespace zvImaging70 {

namespace {

// The handle is the pointer given to TIFFClientOpen, so that call must pass a TImageDataStream and
// no other type.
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

// Closing the TIFF leaves the stream alone, as the caller owns it; WriteTiffPages still takes the
// bytes from it afterwards.
int closeProc(thandle_t)
{
    return 0;
}

toff_t sizeProc(thandle_t handle)
{
    return toff_t(streamOf(handle).size());
}

// Zero tells libtiff that the data cannot be mapped, so it falls back to the read callback.
int mapProc(thandle_t, tdata_t *, toff_t *)
{
    return 0;
}

void unmapProc(thandle_t, tdata_t, toff_t)
{
}

bool isBilevel(const TiffPageStorage &storage)
{
    return storage.bitsPerSample == 1 && storage.samplesPerPixel == 1;
}

// The compressions a one-bit page is written with as it came; any other becomes G4.
int bilevelCompression(int compression)
{
    switch (compression) {
    case COMPRESSION_NONE:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
    case COMPRESSION_LZW:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_ADOBE_DEFLATE:
        // A known code is kept only if the linked libtiff was built with its codec; otherwise the
        // page falls through to G4.
        if (TIFFIsCODECConfigured(uint16_t(compression)))
            return compression;
        break;
    default:
        break;
    }
    return COMPRESSION_CCITTFAX4;
}

void writeResolution(TIFF *tiff, const QImage &img)
{
    // QImage keeps dots per metre: 11811 x 0.0254 is 299.9994, rounded to 300 dpi. Without a
    // horizontal resolution no resolution tags are written.
    const int dpi = img.dotsPerMeterX() > 0 ? qRound(img.dotsPerMeterX() * 0.0254) : 0;
    if (dpi > 0) {
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(dpi));
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(qRound(img.dotsPerMeterY() * 0.0254)));
    }
}

void writePageNumber(TIFF *tiff, int index, int count)
{
    // A single picture gets no page tags. In a longer file the index counts from 0, next to the
    // total.
    if (count > 1) {
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tiff, TIFFTAG_PAGENUMBER, uint16_t(index), uint16_t(count));
    }
}

// A black and white page packed eight pixels to the byte, the first in the high bit; dark
// pixels are the ink.
bool writeBilevelPage(TIFF *tiff, const QImage &page, const TiffPageStorage &storage, int index, int count)
{
    QImage flat = page;
    if (flat.hasAlphaChannel()) {
        // Paper is white: what is see-through is no ink.
        flat = QImage(page.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, page);
    }
    const QImage grey = flat.convertToFormat(QImage::Format_Grayscale8);
    // A page whose file named no photometric (-1) is also written with white as 0, the usual form
    // for fax data.
    const bool minIsWhite = storage.photometric != PHOTOMETRIC_MINISBLACK;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(grey.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(grey.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, minIsWhite ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, bilevelCompression(storage.compression));
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    writeResolution(tiff, page);
    writePageNumber(tiff, index, count);
    // libtiff works out the strip height from the row size and the codec, so the width, sample
    // layout and compression have to be set first.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    // The width is rounded up to whole bytes: 10 pixels need (10 + 7) / 8 = 2 bytes, and the
    // unused low bits of the last byte stay 0.
    QByteArray row((grey.width() + 7) / 8, '\0');
    for (int y = 0; y < grey.height(); ++y) {
        row.fill('\0');
        const uchar *pixels = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            const bool ink = pixels[x] < 128;
            // A set bit means black when white is 0, and white when black is 0, so the bit is set
            // when both flags agree. Pixel 10 lands in byte 1 under the mask 0x80 >> 2 = 0x20.
            if (ink == minIsWhite)
                row[x / 8] = char(uchar(row.at(x / 8)) | (0x80 >> (x % 8)));
        }
        if (TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) < 0)
            return false;
    }
    // This ends the page; the fields set after it belong to the next directory.
    return TIFFWriteDirectory(tiff) != 0;
}

bool writePage(TIFF *tiff, const QImage &page, int index, int count)
{
    // The channel count follows from the pixels: grey pages take one, others three, or four when
    // the format has an alpha channel. The QImage format chosen below must match it byte for byte,
    // because its scan lines go to libtiff unchanged.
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
        // RGBA8888 holds colours not multiplied by alpha, and the tag has to say so, or readers
        // would blend the page wrongly.
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
    }
    writeResolution(tiff, img);
    writePageNumber(tiff, index, count);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    for (int y = 0; y < img.height(); ++y) {
        if (TIFFWriteScanline(tiff, img.scanLine(y), uint32_t(y), 0) < 0)
            return false;
    }
    return TIFFWriteDirectory(tiff) != 0;
}

} // namespace

QList<TiffPageStorage> ReadTiffStorage(const QByteArray &Data)
{
    // The lengths are given explicitly because the signatures contain a zero byte. Both byte
    // orders of classic TIFF pass; BigTIFF, with version 43 in place of 42, gives an empty list.
    if (!Data.startsWith(QByteArray("II\x2A\x00", 4)) && !Data.startsWith(QByteArray("MM\x00\x2A", 4)))
        return {};
    TImageDataStream in(Data);
    in.open(QIODevice::ReadOnly);
    TIFF *tiff = TIFFClientOpen("image", "r", &in, readProc, writeProc, seekProc, closeProc, sizeProc, mapProc,
                                unmapProc);
    QList<TiffPageStorage> pages;
    if (tiff) {
        // Opening for reading has already loaded the first directory, so it is recorded before
        // TIFFReadDirectory moves on to the next.
        do {
            TiffPageStorage page;
            uint16_t value = 0;
            if (TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &value))
                page.bitsPerSample = value;
            if (TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &value))
                page.samplesPerPixel = value;
            // Photometric has no default to fall back on, so a page without the tag keeps -1.
            if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &value))
                page.photometric = value;
            if (TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &value))
                page.compression = value;
            pages.append(page);
        } while (TIFFReadDirectory(tiff));
        TIFFClose(tiff);
    }
    return pages;
}

namespace {

int quietly(TIFF *, void *, const char *, const char *, va_list)
{
    return 1; // a damaged page is told by the null picture, not on the console
}

} // namespace

QImage ReadReducedTiffPage(const QByteArray &Data, int Page, QSize Target, qint64 Budget)
{
    if (!Data.startsWith(QByteArray("II\x2A\x00", 4)) && !Data.startsWith(QByteArray("MM\x00\x2A", 4)))
        return {};
    TImageDataStream in(Data);
    in.open(QIODevice::ReadOnly);
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    // No single allocation of the library's own (a strip's compressed bytes, say) beyond the budget.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(Budget));
    TIFFOpenOptionsSetErrorHandlerExtR(options, quietly, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quietly, nullptr);
    // "m": no mapping, every read goes through the stream.
    TIFF *tiff = TIFFClientOpenExt("image", "rm", &in, readProc, writeProc, seekProc, closeProc, sizeProc, mapProc,
                                   unmapProc, options);
    // libtiff copies the options while opening, so they can be freed at once, whether or not the
    // open succeeded.
    TIFFOpenOptionsFree(options);
    if (!tiff)
        return {};
    QImage picture;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t rowsPerStrip = 0;
    // Directories count from 0, as Page does. If any of these tests fails, the picture stays null
    // and the handle is still closed below.
    if (TIFFSetDirectory(tiff, tdir_t(Page)) && !TIFFIsTiled(tiff) && TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width)
        && TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) && width > 0 && height > 0
        && TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip)) {
        // A file without this tag yields the largest 32-bit value, meaning one strip for the whole
        // page. Clamping to the height makes that a real row count before it is used for the
        // budget and the allocation.
        rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, height);
        char why[1024] = {};
        // A strip is decoded whole as 32-bit pixels: one that is larger than the budget (a page
        // stored as one strip) cannot be read a band at a time.
        if (qint64(width) * rowsPerStrip * 4 <= Budget && width <= uint32_t(INT_MAX / 4) && height <= uint32_t(INT_MAX)
            && TIFFRGBAImageOK(tiff, why)) {
            std::vector<uint32_t> strip(size_t(width) * rowsPerStrip);
            RowReducer reducer(QSize(int(width), int(height)), Target);
            bool read = true;
            for (uint32_t row = 0; read && row < height; row += rowsPerStrip) {
                read = TIFFReadRGBAStrip(tiff, row, strip.data()) != 0;
                // The strip comes bottom row first.
                const uint32_t rows = std::min(rowsPerStrip, height - row);
                for (uint32_t r = 0; read && r < rows; ++r)
                    reducer.AddRow(reinterpret_cast<const uchar *>(strip.data() + size_t(rows - 1 - r) * width), true);
            }
            // A failed strip discards the whole picture, so a partly filled one is never returned.
            if (read)
                picture = reducer.Result();
        }
    }
    TIFFClose(tiff);
    return picture;
}

QByteArray WriteTiffPages(const QList<QImage> &Pages, const QList<TiffPageStorage> &Storage)
{
    if (Pages.isEmpty())
        return {};
    TImageDataStream out;
    TIFF *tiff = TIFFClientOpen("image", "w", &out, readProc, writeProc, seekProc, closeProc, sizeProc, mapProc,
                                unmapProc);
    if (!tiff)
        return {};
    bool ok = true;
    // The loop stops at the first null or unwritable page. Pages beyond the end of Storage take
    // the 8-bit path, so an empty list is allowed.
    for (int i = 0; ok && i < Pages.size(); ++i)
        ok = !Pages.at(i).isNull()
             && (i < Storage.size() && isBilevel(Storage.at(i))
                     ? writeBilevelPage(tiff, Pages.at(i), Storage.at(i), i, int(Pages.size()))
                     : writePage(tiff, Pages.at(i), i, int(Pages.size())));
    // Closing flushes what libtiff still holds, so the bytes are taken from the stream only after
    // it.
    TIFFClose(tiff);
    return ok ? out.data() : QByteArray();
}

} // namespace zvImaging70
