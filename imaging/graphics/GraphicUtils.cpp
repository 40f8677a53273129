#include "imaging/graphics/GraphicUtils.h"

#include "platform/settings/RegistryStore.h"

#include <QImageReader>
#include <QMutex>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace zvImaging70 {

namespace {

struct Signature
{
    QByteArray pattern;
    QByteArray mask;
    QString mimeType;
};

struct Encoder
{
    const char *mimeType;
    const char *extensions;
    QList<QByteArray> patterns;
};

// The raster formats the library can read and write, in the order their signatures are tried.
const QList<Encoder> &encoders()
{
    static const QList<Encoder> list{
        {"image/bmp", "*.BMP;*.DIB;*.RLE", {QByteArray("BM")}},
        {"image/jpeg", "*.JPG;*.JPEG;*.JPE;*.JFIF", {QByteArray("\xFF\xD8", 2)}},
        {"image/gif", "*.GIF", {QByteArray("GIF89a"), QByteArray("GIF87a")}},
        {"image/tiff", "*.TIF;*.TIFF", {QByteArray("II\x2A\x00", 4), QByteArray("MM\x00\x2A", 4)}},
        {"image/png", "*.PNG", {QByteArray("\x89PNG\r\n\x1A\n", 8)}},
    };
    return list;
}

// -1 while stopped; the first reference makes it 0.
std::atomic<int> startCount{-1};
QMutex tableLock;
QList<Signature> signatureTable;
bool filtersValid = false;

// Raised on the main thread as the graphics subsystem starts, before any worker decodes.
void raiseAllocationLimit()
{
    const int limit = ImageMemoryLimit();
    const int current = QImageReader::allocationLimit();
    // 0 is no limit at all; a host that allowed more keeps it.
    if (current != 0 && current < limit)
        QImageReader::setAllocationLimit(limit);
}

void buildTables()
{
    QMutexLocker lock(&tableLock);
    signatureTable.clear();
    signatureTable.append({QByteArray("%PDF-"), QByteArray(), QStringLiteral("application/pdf")});
    for (const Encoder &e : encoders()) {
        for (const QByteArray &pattern : e.patterns)
            signatureTable.append({pattern, QByteArray(pattern.size(), '\xFF'), QString::fromLatin1(e.mimeType)});
    }
    filtersValid = true;
}

bool matches(const Signature &s, const QByteArray &data)
{
    if (s.pattern.isEmpty() || data.size() < s.pattern.size())
        return false;
    for (qsizetype k = 0; k < s.pattern.size(); ++k) {
        char byte = data.at(k);
        if (k < s.mask.size())
            byte = char(byte & s.mask.at(k));
        if (byte != s.pattern.at(k))
            return false;
    }
    return true;
}

} // namespace

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const qint64 product = qint64(a) * qint64(b);
    const bool negative = (product < 0) != (c < 0);
    const qint64 magnitude = (std::llabs(product) + std::llabs(qint64(c)) / 2) / std::llabs(qint64(c));
    return int(negative ? -magnitude : magnitude);
}

void StartupGDIPlus()
{
    if (startCount.fetch_add(1) + 1 != 0)
        return;
    buildTables();
    raiseAllocationLimit();
}

void ShutdownGDIPlus()
{
    if (startCount.fetch_sub(1) - 1 < 0) {
        QMutexLocker lock(&tableLock);
        filtersValid = false;
    }
}

int GraphicsReferences()
{
    return startCount.load() + 1;
}

int ImageMemoryLimit()
{
    const zv::settings::RegistryStore store(zv::settings::RegistryRoot::CurrentUser,
                                           QStringLiteral("Software\\Halvorn\\zvImaging"));
    return std::clamp(store.readInteger(QString(), QStringLiteral("ImageMemoryLimit"), 512), 128, 8192);
}

qint64 DecodedImageBytes(QSize Size, QImage::Format Format)
{
    if (Size.width() <= 0 || Size.height() <= 0)
        return 0;
    // A reader may name a format it never set (the JPEG reader for bytes that hold no picture).
    const bool known = Format > QImage::Format_Invalid && Format < QImage::NImageFormats;
    const int depth = known ? QImage::toPixelFormat(Format).bitsPerPixel() : 32;
    // Lines padded to 32 bits, as the toolkit allocates them.
    const qint64 line = ((qint64(Size.width()) * depth + 31) / 32) * 4;
    return line * Size.height();
}

QImage::Format KnownImageFormat(int Format)
{
    return Format > QImage::Format_Invalid && Format < QImage::NImageFormats ? QImage::Format(Format)
                                                                             : QImage::Format_Invalid;
}

QString PictureTooLargeText(QSize Size, QImage::Format Format)
{
    const qint64 allowed = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    const qint64 bytes = DecodedImageBytes(Size, Format);
    if (allowed <= 0 || bytes <= allowed)
        return {};
    return QStringLiteral("This picture is too large to open: %1 x %2 pixels take %3 MB of memory, more than the %4 MB "
                          "allowed.")
        .arg(Size.width())
        .arg(Size.height())
        .arg((bytes + 1024 * 1024 - 1) / (1024 * 1024))
        .arg(QImageReader::allocationLimit());
}

QString PictureOutOfProportionText(QSize Size, QImage::Format Format, qint64 DataBytes, qint64 DecodedBefore)
{
    // Up to 64 MB (16 megapixels, a picture a window can show whole at full size) any file may
    // decode to; beyond it no reader's compression gives more than about 11,000 bytes for each
    // byte of image data (a 12-bit LZW code stands for at most 4,096 pixels), so 16,384 leaves
    // room. Weighed against the image data, not the file: a comment holds no pixels.
    constexpr qint64 freeBytes = qint64(64) * 1024 * 1024;
    constexpr qint64 expansion = 16384;
    const qint64 bytes = DecodedBefore + DecodedImageBytes(Size, Format);
    if (bytes <= freeBytes || bytes / expansion <= std::max<qint64>(DataBytes, 0))
        return {};
    return QStringLiteral("The picture is too large to show (%1 x %2 pixels): a file with %3 bytes of image data "
                          "cannot hold a picture that size, so it is probably damaged.")
        .arg(Size.width())
        .arg(Size.height())
        .arg(DataBytes);
}

QString PngChunkPastTheEndText(QIODevice &Device)
{
    const qint64 size = Device.size();
    if (Device.isSequential() || !Device.seek(0) || Device.peek(8) != QByteArray("\x89PNG\r\n\x1A\n", 8))
        return {};
    QString damaged;
    // Each chunk: its length (4 bytes, big-endian), type (4), data and CRC (4). The end may lack
    // its CRC, which the toolkit forgives.
    for (qint64 at = 8; at + 8 <= size;) {
        if (!Device.seek(at))
            break;
        const QByteArray head = Device.read(8);
        if (head.size() < 8)
            break;
        const qint64 length = qint64(quint8(head[0])) << 24 | quint8(head[1]) << 16 | quint8(head[2]) << 8 | quint8(head[3]);
        if (length > size - at - 8) {
            damaged = QStringLiteral("This picture's file is damaged: a part of it claims %1 bytes, more than the %2 "
                                     "bytes of the whole file.")
                          .arg(length)
                          .arg(size);
            break;
        }
        if (head.mid(4) == "IEND")
            break;
        at += 8 + length + 4;
    }
    Device.seek(0);
    return damaged;
}

QSize DecodedPictureSize(QSize ReaderSize, const QByteArray &Header)
{
    // No size: there is no frame (left) to decode.
    if (!ReaderSize.isValid() || Header.size() < 10 || !Header.startsWith("GIF8"))
        return ReaderSize;
    const auto word = [&](int at) { return int(quint8(Header.at(at))) | int(quint8(Header.at(at + 1))) << 8; };
    return ReaderSize.expandedTo(QSize(word(6), word(8)));
}

QString IdentifyMimeType(const QByteArray &Data)
{
    {
        QMutexLocker lock(&tableLock);
        for (const Signature &s : signatureTable) {
            if (matches(s, Data))
                return s.mimeType;
        }
    }
    if (Data.left(100).contains("%!PS-Adobe-"))
        return QStringLiteral("application/pdf");
    return {};
}

QString SupportedFilters()
{
    {
        QMutexLocker lock(&tableLock);
        if (!filtersValid)
            return {};
    }
    QString filter = QStringLiteral("Image Files") + QChar(0);
    for (const Encoder &e : encoders())
        filter += QString::fromLatin1(e.extensions) + QLatin1Char(';');
    filter += QStringLiteral("*.PDF") + QChar(0);
    return filter;
}

TImageDataStream::TImageDataStream()
{
    open(QIODevice::ReadWrite);
}

TImageDataStream::TImageDataStream(const QByteArray &data)
{
    setData(data);
    open(QIODevice::ReadWrite);
}

qint64 TImageDataStream::Seek(qint64 Offset, Origin origin)
{
    qint64 target = Offset;
    if (origin == FromCurrent)
        target = pos() + Offset;
    else if (origin == FromEnd)
        target = size() - Offset;
    if (target < 0)
        return pos();
    if (target > size()) {
        if (!isWritable()) {
            QBuffer::seek(size());
            m_pastEnd = target;
            return target;
        }
        buffer().resize(target, '\0');
    }
    seek(target);
    return pos();
}

bool TImageDataStream::open(OpenMode mode)
{
    m_pastEnd = -1;
    return QBuffer::open(mode);
}

qint64 TImageDataStream::pos() const
{
    // QBuffer reads from pos(): beyond the end there is nothing to read.
    return m_pastEnd >= 0 ? m_pastEnd : QBuffer::pos();
}

bool TImageDataStream::seek(qint64 pos)
{
    m_pastEnd = -1;
    return QBuffer::seek(pos);
}

QRect ThumbnailCellRect(QSize picture)
{
    int w = picture.width();
    int h = picture.height();
    if (w > 64 || h > 64) {
        if (w > h) {
            h = MulDiv(h, 64, w);
            w = 64;
        } else {
            w = MulDiv(w, 64, h);
            h = 64;
        }
    }
    return QRect((64 - w) / 2, (64 - h) / 2, w, h);
}

QImage MakeThumbnailCell(const QImage &Picture, bool Stacked)
{
    // Premultiplied: the painter draws on it directly (plain ARGB32 is painted through
    // conversions, several times slower), and it becomes a pixmap without one.
    QImage cell(64, 64, QImage::Format_ARGB32_Premultiplied);
    cell.fill(Qt::transparent);
    QPainter p(&cell);
    const QRect target = ThumbnailCellRect(Picture.size());
    if (!Picture.isNull()) {
        p.fillRect(target, Qt::white);
        p.drawImage(target, Picture);
    }
    const QColor silver(192, 192, 192);
    // Frames as left, top to right, bottom with the right and bottom edges excluded: their
    // four edges filled, the pixels a one-pixel pen outlines (a stroked rectangle costs the
    // painter more than the rest of the cell).
    const auto frame = [&](int l, int t, int r, int b, const QColor &c) {
        p.fillRect(l, t, r - l, 1, c);
        p.fillRect(l, b - 1, r - l, 1, c);
        p.fillRect(l, t, 1, b - t, c);
        p.fillRect(r - 1, t, 1, b - t, c);
    };
    if (!Stacked) {
        frame(0, 0, 64, 64, silver);
    } else {
        frame(0, 0, 60, 60, silver);
        frame(59, 2, 62, 62, silver);
        frame(2, 59, 62, 62, silver);
        frame(61, 4, 64, 64, silver);
        frame(4, 61, 64, 64, silver);
        p.setPen(Qt::white);
        p.drawPolyline(QPolygon({QPoint(3, 60), QPoint(60, 60), QPoint(60, 2)}));
        p.drawPolyline(QPolygon({QPoint(5, 62), QPoint(62, 62), QPoint(62, 4)}));
    }
    return cell;
}

void MakeThumbnail(QList<QImage> &ImageList, int Index, const QImage &Picture, bool Stacked)
{
    const QImage cell = MakeThumbnailCell(Picture, Stacked);
    if (Index < 0)
        Index = int(ImageList.size());
    if (Index < ImageList.size())
        ImageList.removeAt(Index);
    if (Index < ImageList.size())
        ImageList.insert(Index, cell);
    else
        ImageList.append(cell);
}

} // namespace zvImaging70
