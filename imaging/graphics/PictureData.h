#pragma once

#include "imaging/zvImagingExport.h"

#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

// What a picture file holds against what it declares, and pictures read within a budget of
// decoded bytes: thumbnails, tiles and the pictures shown before the user opens one.
namespace zvImaging70 {

// The decoded bytes a thumbnail, a tile's preview or a picture shown before the user opens it
// may take: an 8-megapixel picture is read whole, a larger one reduced as it is read, or refused.
inline constexpr qint64 PreviewBudgetBytes = qint64(32) * 1024 * 1024;

// The key of a small picture's text (QImage::text) that carries why the picture it stands for was
// refused, from the thread that read it to the list that shows it.
inline constexpr char RefusedTextKey[] = "refused";

// The bytes of image data Data holds, which its declared size is weighed against: a GIF's frames
// (each counted up to what a frame of its own size can use), a PNG's image data chunks, a JPEG's
// scans; all of it for other formats. Comments, text and other chunks are no image data.
ZV_IMAGING_EXPORT qint64 PictureDataBytes(const QByteArray &Data);

// The words that a picture is too large to be read for a preview: Name (the file) at Size would
// take more than the Budget allows, and cannot be read reduced.
ZV_IMAGING_EXPORT QString PreviewTooLargeText(const QString &Name, QSize Size, qint64 Bytes, qint64 Budget);

struct ReducedPicture
{
    QImage picture;  // null when refused or unreadable
    QString refused; // why it was not read: too large, damaged, out of proportion; empty else
    QImageReader::ImageReaderError error = QImageReader::UnknownError; // unreadable: the reader's
    QSize size;      // the page's own size, as declared
    bool reduced = false; // smaller than its own size
};

// Page Page (from 0) of Data, a picture of the MIME type Type, fitted within Bound (an empty one:
// as large as the budget holds at four bytes a pixel) and decoding
// at most Budget bytes: read whole when that fits, else reduced as it is read (a JPEG by its
// decoder's own scaling, a PNG and a stripped TIFF a row at a time). Refused when it cannot be
// read so, and when it is damaged, beyond the toolkit's limit, or more than its data can hold.
// Name is the file the refusal names.
ZV_IMAGING_EXPORT ReducedPicture ReadReducedPicture(const QByteArray &Data, const QString &Type, QSize Bound,
                                                    qint64 Budget, const QString &Name, int Page = 0,
                                                    bool AutoTransform = false);

// The largest size of a picture of Size that Budget holds at four bytes a pixel, aspect kept.
ZV_IMAGING_EXPORT QSize BudgetBound(QSize Size, qint64 Budget);

} // namespace zvImaging70
