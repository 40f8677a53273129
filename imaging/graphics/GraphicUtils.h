#pragma once

#include "imaging/zvImagingExport.h"

#include <QBuffer>
#include <QIODevice>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

// Services the whole imaging library shares: the graphics reference count, the type of an
// image from its first bytes, the open-dialog filter, a growable memory stream and the
// 64 x 64 thumbnail cells of image lists.
namespace zvImaging70 {

// a * b / c rounded half away from zero, computed in 64 bits; -1 when c is 0.
ZV_IMAGING_EXPORT int MulDiv(int a, int b, int c);

// Takes and gives back a reference on the graphics subsystem; the first reference builds
// the signature table. Counted atomically, so a reference may be given back on any thread.
ZV_IMAGING_EXPORT void StartupGDIPlus();
ZV_IMAGING_EXPORT void ShutdownGDIPlus();
// References held now (0 when stopped); for tests.
ZV_IMAGING_EXPORT int GraphicsReferences();

// The megabytes one decoded picture may take ("Software\Halvorn\zvImaging", ImageMemoryLimit):
// 512 unless set, 128 to 8192. Enough for a 600-dpi A3 scan or a 100-megapixel photo; each
// start of the graphics subsystem raises the toolkit's own limit to it (never lowers it).
ZV_IMAGING_EXPORT int ImageMemoryLimit();
// The bytes a decoded picture of this size and format takes (4 bytes a pixel for an unknown
// format), and the words that say it is more than the toolkit's limit allows; empty within it.
ZV_IMAGING_EXPORT qint64 DecodedImageBytes(QSize Size, QImage::Format Format);
// The format a reader names before it decodes, taken as a number: the JPEG reader names one it
// never set when the bytes hold no picture. Format_Invalid for any that is no format.
ZV_IMAGING_EXPORT QImage::Format KnownImageFormat(int Format);
ZV_IMAGING_EXPORT QString PictureTooLargeText(QSize Size, QImage::Format Format);
// Why a picture of Size (Format), from a file holding DataBytes bytes of image data (see
// PictureDataBytes) whose earlier frames took DecodedBefore bytes, is not decoded because the
// file cannot hold it; empty when it can. Read from the headers, before anything is allocated.
ZV_IMAGING_EXPORT QString PictureOutOfProportionText(QSize Size, QImage::Format Format, qint64 DataBytes,
                                                      qint64 DecodedBefore = 0);
// Why a PNG read from Device (random access, at its start) is not decoded because one of its
// chunks claims more bytes than the file has after it: the PNG library allocates and clears the
// length a chunk claims before it finds the file too short. Empty for a sound or other file;
// the device is left at its start.
ZV_IMAGING_EXPORT QString PngChunkPastTheEndText(QIODevice &Device);
// The size the next picture a reader gives is decoded to: what the reader names (ReaderSize,
// invalid when none is left), grown for a GIF to the logical screen its first ten bytes
// (Header) give, which the GIF decoder allocates for every frame whatever the frame claims.
ZV_IMAGING_EXPORT QSize DecodedPictureSize(QSize ReaderSize, const QByteArray &Header);

// "application/pdf", "image/jpeg" and so on; empty when the data is not recognised. Before the
// first start only the PostScript test is made.
ZV_IMAGING_EXPORT QString IdentifyMimeType(const QByteArray &Data);
// "Image Files", NUL, the extension patterns each followed by ";", "*.PDF", NUL. Empty while
// the graphics subsystem is stopped.
ZV_IMAGING_EXPORT QString SupportedFilters();

// A memory stream over a byte string that grows when a seek goes past its end, so encoders that
// skip forward over space they fill in later can write into it. Opened for reading only, a seek
// past the end only moves the position and reads there give nothing: the offsets a picture
// from outside names never make the stream allocate.
class ZV_IMAGING_EXPORT TImageDataStream : public QBuffer
{
public:
    enum Origin { FromBeginning, FromCurrent, FromEnd };

    TImageDataStream();
    explicit TImageDataStream(const QByteArray &data);

    // The target: Offset from the start, from the position, or length - Offset from the end.
    qint64 Seek(qint64 Offset, Origin origin);

    bool open(OpenMode mode) override;
    qint64 pos() const override;
    bool seek(qint64 pos) override;

private:
    // A read stream's position beyond its end; -1 while the position lies within the data.
    qint64 m_pastEnd = -1;
};

// The rectangle a picture of this size takes in a 64 x 64 cell: its own size when it fits,
// else shrunk to 64 on its longer side (MulDiv); centred.
ZV_IMAGING_EXPORT QRect ThumbnailCellRect(QSize picture);
// A 64 x 64 cell: white, the picture stretched into its rectangle, a silver frame or, stacked,
// the look of a pile of pages. Transparent where neither picture nor frame is drawn.
ZV_IMAGING_EXPORT QImage MakeThumbnailCell(const QImage &Picture, bool Stacked);
// The cell replaces the image at Index of the list, or is appended when Index lies past its end.
ZV_IMAGING_EXPORT void MakeThumbnail(QList<QImage> &ImageList, int Index, const QImage &Picture, bool Stacked);

} // namespace zvImaging70
