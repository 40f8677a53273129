#include "imaging/graphics/PictureData.h"

#include "imaging/graphics/GraphicUtils.h"
#include "imaging/graphics/RowReducer.h"
#include "imaging/graphics/TiffWriter.h"

#include <QBuffer>

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace zvImaging70 {

namespace {

int byteAt(const QByteArray &d, qsizetype at)
{
    return at >= 0 && at < d.size() ? int(quint8(d.at(at))) : -1;
}

qint64 wordAt(const QByteArray &d, qsizetype at)
{
    return at + 1 < d.size() ? qint64(quint8(d.at(at))) | qint64(quint8(d.at(at + 1))) << 8 : 0;
}

qint64 bigEndian32(const QByteArray &d, qsizetype at)
{
    qint64 value = 0;
    for (int k = 0; k < 4; ++k)
        value = value << 8 | std::max(byteAt(d, at + k), 0);
    return value;
}

// The LZW bytes of each frame, up to what a frame of its size can use: two 12-bit codes a
// pixel and the blocks' framing. Extensions (comments, application data) hold no pixels.
qint64 gifDataBytes(const QByteArray &d)
{
    qsizetype at = 13;
    const int screen = byteAt(d, 10);
    if (screen < 0)
        return 0;
    if (screen & 0x80)
        at += qsizetype(3) << ((screen & 7) + 1);
    // The sub-blocks from at; their bytes, as far as the file goes.
    const auto blocks = [&] {
        qint64 bytes = 0;
        while (at < d.size()) {
            const int length = byteAt(d, at++);
            if (length <= 0)
                break;
            bytes += std::min<qint64>(length, d.size() - at);
            at += length;
        }
        return bytes;
    };
    qint64 total = 0;
    while (at < d.size()) {
        const int kind = byteAt(d, at++);
        if (kind == 0x21) {
            ++at; // the label
            blocks();
        } else if (kind == 0x2C) {
            const qint64 pixels = wordAt(d, at + 4) * wordAt(d, at + 6);
            const int packed = byteAt(d, at + 8);
            at += 9;
            if (packed > 0 && (packed & 0x80))
                at += qsizetype(3) << ((packed & 7) + 1);
            ++at; // the first code size
            total += std::min(blocks(), 3 * pixels + 256);
        } else {
            break; // the trailer, or what no decoder reads on into
        }
    }
    return total;
}

// The IDAT chunks' bytes, as far as the file goes.
qint64 pngDataBytes(const QByteArray &d)
{
    qint64 total = 0;
    for (qsizetype at = 8; at + 8 <= d.size();) {
        const qint64 length = bigEndian32(d, at);
        const QByteArray type = d.mid(at + 4, 4);
        if (type == "IDAT")
            total += std::min<qint64>(length, d.size() - at - 8);
        if (type == "IEND" || length > d.size())
            break;
        at += 12 + qsizetype(length);
    }
    return total;
}

// From the first scan on: the segments before it (tables aside, application data and comments)
// hold no pixels.
qint64 jpegDataBytes(const QByteArray &d)
{
    for (qsizetype at = 2; at + 4 <= d.size();) {
        if (byteAt(d, at) != 0xFF)
            break;
        const int marker = byteAt(d, at + 1);
        if (marker == 0xFF) {
            ++at; // fill
            continue;
        }
        if (marker == 0xDA)
            return d.size() - at;
        at += 2 + qsizetype(byteAt(d, at + 2) << 8 | byteAt(d, at + 3));
    }
    return d.size();
}

struct PngInput
{
    const QByteArray *data = nullptr;
    qsizetype at = 0;
};

void pngRead(png_structp png, png_bytep out, size_t count)
{
    auto *in = static_cast<PngInput *>(png_get_io_ptr(png));
    if (qint64(count) > in->data->size() - in->at)
        png_error(png, "the file ends early");
    std::memcpy(out, in->data->constData() + in->at, count);
    in->at += qsizetype(count);
}

void pngFailed(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void pngWarned(png_structp, png_const_charp)
{
}

// The rows of a PNG reduced to Target as they are inflated: the picture is never whole. An
// interlaced one is read from its first pass alone, an eighth of it each way. Null when damaged.
// Everything the library's jump back may pass is made before it.
QImage readReducedPng(const QByteArray &data, QSize target)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngWarned);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    PngInput input{&data, 0};
    std::optional<RowReducer> reducer;
    std::vector<png_byte> row;
    QImage picture;
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &input, pngRead);
        // Text and profiles inflated no larger than this.
        png_set_chunk_malloc_max(png, 8 * 1024 * 1024);
        png_read_info(png, info);
        png_uint_32 width = 0;
        png_uint_32 height = 0;
        int depth = 0;
        int colour = 0;
        int interlace = 0;
        png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
        // Every kind to 8-bit blue, green, red, alpha.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(png);
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) == size_t(width) * 4 && width <= png_uint_32(INT_MAX / 4)) {
            const bool interlaced = interlace != PNG_INTERLACE_NONE;
            const QSize source(int(interlaced ? PNG_PASS_COLS(width, 0) : width),
                               int(interlaced ? PNG_PASS_ROWS(height, 0) : height));
            reducer.emplace(source, target);
            row.resize(size_t(width) * 4);
            for (int y = 0; y < source.height(); ++y) {
                png_read_row(png, row.data(), nullptr);
                reducer->AddRow(row.data());
            }
            picture = reducer->Result();
        }
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return picture;
}

QSize roundedUp(QSize size, int divisor)
{
    return QSize((size.width() + divisor - 1) / divisor, (size.height() + divisor - 1) / divisor);
}

// The size the JPEG decoder decodes to before it scales to Target: the picture divided by
// the largest of 1, 2, 4 or 8 that leaves it no smaller than Target.
QSize jpegDecodedSize(QSize size, QSize target)
{
    const int ratio = std::min(size.width() / std::max(target.width(), 1), size.height() / std::max(target.height(), 1));
    const int divisor = ratio >= 8 ? 8 : ratio >= 4 ? 4 : ratio >= 2 ? 2 : 1;
    return roundedUp(size, divisor);
}

} // namespace

qint64 PictureDataBytes(const QByteArray &Data)
{
    const QString type = IdentifyMimeType(Data);
    if (type == QLatin1String("image/gif"))
        return gifDataBytes(Data);
    if (type == QLatin1String("image/png"))
        return pngDataBytes(Data);
    if (type == QLatin1String("image/jpeg"))
        return jpegDataBytes(Data);
    return Data.size();
}

QString PreviewTooLargeText(const QString &Name, QSize Size, qint64 Bytes, qint64 Budget)
{
    const auto mb = [](qint64 bytes) { return (bytes + 1024 * 1024 - 1) / (1024 * 1024); };
    return QStringLiteral("%1 is too large to preview: %2 x %3 pixels take %4 MB of memory, more than the %5 MB a "
                          "preview may use. Open it to see it whole.")
        .arg(Name.isEmpty() ? QStringLiteral("The picture") : Name)
        .arg(Size.width())
        .arg(Size.height())
        .arg(mb(Bytes))
        .arg(mb(Budget));
}

QSize BudgetBound(QSize Size, qint64 Budget)
{
    const double pixels = double(std::max(Size.width(), 1)) * std::max(Size.height(), 1);
    const double scale = std::min(1.0, std::sqrt(double(Budget) / 4 / pixels));
    return QSize(std::max(1, int(Size.width() * scale)), std::max(1, int(Size.height() * scale)));
}

namespace {

ReducedPicture readReduced(const QByteArray &Data, const QString &Type, QSize Bound, qint64 Budget, const QString &Name,
                           int Page, bool AutoTransform)
{
    ReducedPicture out;
    QBuffer buffer;
    buffer.setData(Data);
    buffer.open(QIODevice::ReadOnly);
    if (out.refused = PngChunkPastTheEndText(buffer); !out.refused.isEmpty())
        return out;
    const QByteArray format = Type.section(QLatin1Char('/'), 1, 1).toLatin1();
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    if (AutoTransform)
        reader.setAutoTransform(true);
    if (Page > 0 && !reader.jumpToImage(Page)) {
        out.error = reader.error();
        return out;
    }
    const QSize size = DecodedPictureSize(reader.size(), Data.left(10));
    const QImage::Format pixels = KnownImageFormat(int(reader.imageFormat()));
    out.size = size;
    // Beyond the toolkit's limit the picture cannot be opened at all, reduced or not.
    if (out.refused = PictureTooLargeText(size, pixels); !out.refused.isEmpty())
        return out;
    if (out.refused = PictureOutOfProportionText(size, pixels, PictureDataBytes(Data)); !out.refused.isEmpty())
        return out;
    if (Bound.isEmpty())
        Bound = BudgetBound(size, Budget);
    const QSize target = size.isValid() ? RowReducer::Fit(size, Bound) : QSize();
    const qint64 whole = DecodedImageBytes(size, pixels);
    const bool jpeg = format == "jpeg";
    QSize jpegTarget = target;
    // The JPEG decoder shrinks by a half, a quarter or an eighth as it decodes: the least of
    // them that fits the budget, the target no larger than what it gives.
    for (int divisor = 2; jpeg && divisor <= 8
                          && DecodedImageBytes(jpegDecodedSize(size, jpegTarget), QImage::Format_RGB32) > Budget;
         divisor *= 2)
        jpegTarget = RowReducer::Fit(target, QSize(size.width() / divisor, size.height() / divisor));
    if (whole > Budget && jpeg && DecodedImageBytes(jpegDecodedSize(size, jpegTarget), QImage::Format_RGB32) <= Budget) {
        reader.setScaledSize(jpegTarget);
    } else if (whole > Budget) {
        if (format == "png")
            out.picture = readReducedPng(Data, target);
        else if (format == "tiff")
            out.picture = ReadReducedTiffPage(Data, Page, target, Budget);
        out.reduced = !out.picture.isNull();
        if (out.picture.isNull())
            out.refused = PreviewTooLargeText(Name, size, whole, Budget);
        return out;
    } else if (jpeg && target != size) {
        reader.setScaledSize(target); // the decoder scales as it decodes
    }
    QImage picture = reader.read();
    if (picture.isNull()) {
        out.error = reader.error();
        return out;
    }
    const QSize fitted = RowReducer::Fit(picture.size(), Bound);
    if (picture.size() != fitted) {
        // A 32-bit picture is scaled by the toolkit; any other is converted a band at a time.
        picture = picture.depth() == 32 ? picture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                        : RowReducer::Reduce(picture, fitted);
    }
    out.reduced = picture.size() != size;
    out.picture = picture;
    return out;
}

} // namespace

ReducedPicture ReadReducedPicture(const QByteArray &Data, const QString &Type, QSize Bound, qint64 Budget,
                                  const QString &Name, int Page, bool AutoTransform)
{
    ReducedPicture out = readReduced(Data, Type, Bound, Budget, Name, Page, AutoTransform);
    // Every refusal names the file, where there is a name.
    if (!out.refused.isEmpty() && !Name.isEmpty() && !out.refused.startsWith(Name))
        out.refused = Name + QStringLiteral(": ") + out.refused;
    return out;
}

} // namespace zvImaging70
