#include "imaging/graphics/TGPImageThread.h"

#include "imaging/graphics/GraphicUtils.h"
#include "imaging/graphics/PictureData.h"
#include "imaging/graphics/RowReducer.h"
#include "imaging/graphics/TiffWriter.h"
#include "platform/Error.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>

#include <utility>

namespace zvImaging70 {

namespace {

// The decoding status names the owner is told, as the imaging platform reports them.
QString statusName(QImageReader::ImageReaderError error)
{
    switch (error) {
    case QImageReader::UnsupportedFormatError:
        return QStringLiteral("UnknownImageFormat");
    case QImageReader::InvalidDataError:
        return QStringLiteral("InvalidParameter");
    case QImageReader::DeviceError:
        return QStringLiteral("Win32Error");
    default:
        return QStringLiteral("GenericError");
    }
}

const QStringList &statusNames()
{
    static const QStringList names{QStringLiteral("UnknownImageFormat"), QStringLiteral("InvalidParameter"),
                                   QStringLiteral("Win32Error"), QStringLiteral("GenericError")};
    return names;
}

QByteArray qtFormat(const QString &mimeType)
{
    return mimeType.section(QLatin1Char('/'), 1, 1).toLatin1();
}

} // namespace

QString LoadFailureText(const QString &Error)
{
    if (Error.isEmpty() || statusNames().contains(Error))
        return QStringLiteral("Unknown or unsupported image type.");
    return Error;
}

QImage ScaleForThumbnail(const QImage &Source, int Size)
{
    if (Source.isNull() || Size <= 0)
        return {};
    double scale = double(Size) / std::max(Source.width(), Source.height());
    if (scale > 1)
        scale = 1;
    const int w = std::max(1, int(Source.width() * scale));
    const int h = std::max(1, int(Source.height() * scale));
    // Converted whole only when that costs little: a large scan is reduced a band at a time (a
    // one-bit page made 32 bits whole takes 32 times its size).
    if (DecodedImageBytes(Source.size(), QImage::Format_RGB32) > 4 * 1024 * 1024 && Source.depth() != 32)
        return RowReducer::Reduce(Source, QSize(w, h)).convertToFormat(QImage::Format_RGB32);
    return Source.convertToFormat(QImage::Format_RGB32).scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage ReadThumbnail(const QByteArray &Data, int Size, const QString &Name, QString *Refused)
{
    const QString type = IdentifyMimeType(Data);
    if (type.isEmpty() || type == QLatin1String("application/pdf"))
        return {};
    // Read no larger than a few times the thumbnail, so that the last reduction is the toolkit's.
    const ReducedPicture read = ReadReducedPicture(Data, type, QSize(Size, Size) * 4, PreviewBudgetBytes, Name);
    if (Refused)
        *Refused = read.refused;
    return ScaleForThumbnail(read.picture, Size);
}

TGPImageThread *TGPImageThread::Create(const QByteArray &Data, const QString &MimeType, PictureRead Read)
{
    auto *worker = new TGPImageThread(Data, MimeType, Read);
    worker->Start();
    return worker;
}

TGPImageThread::TGPImageThread(const QByteArray &Data, const QString &MimeType, PictureRead Read)
    : TBackThread(Data, MimeType)
    , m_read(Read)
{
}

bool TGPImageThread::GetRotateAllowed() const
{
    return Loaded() && Dimension() != FrameDimension::Time;
}

void TGPImageThread::Decode(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    if (const QString damaged = PngChunkPastTheEndText(buffer); !damaged.isEmpty())
        throw zv::Error(damaged);
    QImageReader reader(&buffer, qtFormat(MimeType()));
    reader.setDecideFormatFromContent(false);
    const QByteArray format = reader.format();
    const bool preview = m_read == PictureRead::Preview;
    QList<QImage> frames;
    bool reduced = false;
    // A picture shown before the user opens it is read within the preview's budget, each page
    // reduced as it is read when it is larger. Every page is kept: a rotation writes them all.
    if (preview && format != "gif") {
        const int count = std::max(reader.imageCount(), 1);
        for (int page = 0; page < count; ++page) {
            const ReducedPicture read = ReadReducedPicture(data, MimeType(), QSize(), PreviewBudgetBytes, QString(), page);
            if (read.picture.isNull()) {
                if (!frames.isEmpty())
                    break;
                throw zv::Error(!read.refused.isEmpty() ? read.refused : statusName(read.error));
            }
            reduced = reduced || read.reduced;
            frames.append(read.picture);
        }
    } else {
        const int count = format == "gif" ? 0 : reader.imageCount();
        const qint64 dataBytes = PictureDataBytes(data);
        qint64 decoded = 0;
        for (int i = 0;; ++i) {
            // Pages are reached by number; an animation's frames follow one another.
            if (count > 1 && (i >= count || !reader.jumpToImage(i)))
                break;
            // Said plainly, before the toolkit refuses it with a bare "invalid data" or allocates
            // what the file cannot fill.
            const QSize size = DecodedPictureSize(reader.size(), data.left(10));
            const QImage::Format pixels = KnownImageFormat(int(reader.imageFormat()));
            if (const QString tooLarge = PictureTooLargeText(size, pixels); !tooLarge.isEmpty())
                throw zv::Error(tooLarge);
            if (const QString damaged = PictureOutOfProportionText(size, pixels, dataBytes, decoded); !damaged.isEmpty())
                throw zv::Error(damaged);
            // An animation's frames are as large as its screen: none is read reduced.
            if (const qint64 bytes = DecodedImageBytes(size, pixels); preview && bytes > PreviewBudgetBytes)
                throw zv::Error(PreviewTooLargeText(QString(), size, bytes, PreviewBudgetBytes));
            QImage frame = reader.read();
            if (frame.isNull()) {
                if (frames.isEmpty())
                    throw zv::Error(statusName(reader.error()));
                break;
            }
            decoded += frame.sizeInBytes();
            frames.append(frame);
            if (count <= 1 && format != "gif")
                break;
        }
    }
    FrameDimension dimension = FrameDimension::None;
    if (format == "gif")
        dimension = FrameDimension::Time; // an animation's frames are times, not pages
    else if (frames.size() > 1)
        dimension = FrameDimension::Page;
    m_frames = frames;
    m_reduced = reduced;
    // A rotation writes each page again as it was stored (a one-bit scan stays one bit).
    m_tiffStorage = MimeType() == QLatin1String("image/tiff") ? ReadTiffStorage(data) : QList<TiffPageStorage>();
    m_dimension.store(dimension);
}

const QImage &TGPImageThread::Frame(int Page) const
{
    return m_frames.at(std::clamp(Page - 1, 0, int(m_frames.size()) - 1));
}

void TGPImageThread::LoadImage()
{
    Decode(LoadData());
    RunInMainThread([this] { ImageLoaded(); });
    BufferNeeded(1);
}

void TGPImageThread::ImageLoaded()
{
    SetPageCount(Dimension() == FrameDimension::None ? 1 : int(m_frames.size()));
    m_selected = std::clamp(ActivePage() - 1, 0, int(m_frames.size()) - 1);
    const QImage &frame = m_frames.at(m_selected);
    SetPageSize(frame.width(), frame.height());
    DoImageLoaded();
}

void TGPImageThread::LoadFrame(int Page)
{
    m_selected = std::clamp(Page - 1, 0, int(m_frames.size()) - 1);
    TBackThread::LoadFrame(Page);
}

void TGPImageThread::CreateTheBuffer(int Page)
{
    // A view smaller than the page gets the page reduced to its size once, so painting copies
    // the visible rectangle as it is; a larger view draws the full page scaled.
    const QImage &frame = Frame(Page);
    const QSize view(ViewWidth(), ViewHeight());
    if (view.width() > 0 && view.height() > 0 && (view.width() < frame.width() || view.height() < frame.height()))
        SetNewBuffer(frame.scaled(view, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    else
        SetNewBuffer(frame);
}

void TGPImageThread::ViewSizeChanged()
{
    // A reduced buffer is made again at the new size; a full one serves every larger view.
    const QSize page(Width(), Height());
    const QSize view(ViewWidth(), ViewHeight());
    if (view.width() < page.width() || view.height() < page.height() || DisplayBufferSize() != page)
        BufferNeeded(ActivePage());
    TBackThread::ViewSizeChanged();
}

void TGPImageThread::CreateTheThumbnail(int Size, const TWorkerEvent &Callback)
{
    DeliverThumbnail(ScaleForThumbnail(m_frames.first(), Size), Callback);
}

void TGPImageThread::RotateThePage(int Page, int Angle)
{
    // The user's rotation writes the file again: from the picture whole, never from a reduced
    // preview of it.
    if (m_reduced) {
        const PictureRead read = std::exchange(m_read, PictureRead::Whole);
        Decode(LoadData());
        m_read = read;
    }
    const int index = std::clamp(Page - 1, 0, int(m_frames.size()) - 1);
    QList<QImage> frames = m_frames;
    if (Angle == 90 || Angle == 180 || Angle == 270)
        frames[index] = frames.at(index).transformed(QTransform().rotate(Angle));
    const QByteArray bytes = SaveImage(frames);
    if (bytes.isEmpty())
        throw zv::Error(QStringLiteral("Unable to encode the image as %1").arg(MimeType()));
    // The pages as the new data reads back, not as they were before encoding.
    Decode(bytes);
    DataChanged(bytes);
    TBackThread::RotateThePage(Page, Angle);
}

QByteArray TGPImageThread::SaveImage(const QList<QImage> &frames) const
{
    if (MimeType() == QLatin1String("image/tiff"))
        return WriteTiffPages(frames, m_tiffStorage);
    TImageDataStream out;
    QImageWriter writer(&out, qtFormat(MimeType()));
    if (!writer.write(frames.first()))
        return {};
    return out.data();
}

} // namespace zvImaging70
