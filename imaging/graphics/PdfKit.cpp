/*
 * Loads a PDF from memory with qpdf, reports page sizes and rotations, changes rotations and
 * writes the document back to bytes. Read comes first: it fills the page list, bytes and document
 * the other methods use; until then PageCount is 0, and page lookups and saving throw. Page
 * numbers start at 1. A rotation set here changes the loaded document and reaches the outside
 * through Save, while RenderCopy works from the bytes given to Read.
 */
#include "imaging/graphics/PdfKit.h"

#include "platform/Error.h"

#include <QSize>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <exception>

namespace zvImaging70 {

namespace {

// A page wider than this many points is taken as this wide; no real page comes near it.
constexpr double kMaxPoints = 1e6;

// An entry that is no finite number counts as 0, so a malformed box still gives a size.
double boxNumber(QPDFObjectHandle box, int index)
{
    QPDFObjectHandle item = box.getArrayItem(index);
    double value = 0;
    if (item.getValueAsNumber(value) && std::isfinite(value))
        return value;
    return 0;
}

QByteArray write(QPDF &pdf)
{
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.write();
    std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    // Copies the bytes, because the writer's buffer ends with this function.
    return QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}

[[noreturn]] void fail(const std::exception &e)
{
    throw zv::Error(QString::fromLocal8Bit(e.what()));
}

} // namespace

// Members are destroyed in reverse order: the page helpers, then the document they refer to, then
// the bytes it reads. Keep them declared this way.
struct PdfKit::Private
{
    QByteArray bytes; // qpdf reads from this memory for as long as the document lives
    std::unique_ptr<QPDF> pdf;
    std::vector<QPDFPageObjectHelper> pages;

    QPDFPageObjectHelper &page(int number)
    {
        if (number < 1 || number > int(pages.size()))
            throw zv::Error(QStringLiteral("No page %1 in the document").arg(number));
        return pages[size_t(number - 1)];
    }
};

PdfKit::PdfKit()
    : d(std::make_unique<Private>())
{
}

PdfKit::~PdfKit() = default;

void PdfKit::Read(const QByteArray &Bytes)
{
    // Built in locals first, so bytes that fail to parse or hold no pages leave the previously
    // loaded document in place.
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    QByteArray bytes = Bytes;
    try {
        pdf->processMemoryFile("image", bytes.constData(), size_t(bytes.size()));
        auto pages = QPDFPageDocumentHelper(*pdf).getAllPages();
        if (pages.empty())
            throw zv::Error(QStringLiteral("The document has no pages"));
        d->pages = std::move(pages);
    } catch (const zv::Error &) {
        throw;
    } catch (const std::exception &e) {
        fail(e);
    }
    // The move hands over the same buffer, so the pointer given to qpdf stays valid.
    d->bytes = std::move(bytes);
    d->pdf = std::move(pdf);
}

int PdfKit::PageCount() const
{
    return int(d->pages.size());
}

QSizeF PdfKit::MediaBoxSize(int Page) const
{
    try {
        QPDFObjectHandle box = d->page(Page).getAttribute("/MediaBox", false);
        if (!box.isArray() || box.getArrayNItems() < 4)
            return {612, 792};
        // The corners may come in either order: [0 792 612 0] still gives 612 x 792.
        const double w = std::fabs(boxNumber(box, 2) - boxNumber(box, 0));
        const double h = std::fabs(boxNumber(box, 3) - boxNumber(box, 1));
        return {std::min(w, kMaxPoints), std::min(h, kMaxPoints)};
    } catch (const zv::Error &) {
        throw;
    } catch (const std::exception &e) {
        fail(e);
    }
}

int PdfKit::Rotate(int Page) const
{
    try {
        // The lookup includes values inherited from the parent page nodes.
        QPDFObjectHandle rotate = d->page(Page).getAttribute("/Rotate", false);
        long long value = 0;
        if (rotate.isNull() || !rotate.getValueAsInt(value))
            return 0;
        // The remainder keeps the sign of the value: -90 stays -90, plus 360 is 270; 450 gives 90.
        return int(((value % 360) + 360) % 360);
    } catch (const zv::Error &) {
        throw;
    } catch (const std::exception &e) {
        fail(e);
    }
}

void PdfKit::SetRotate(int Page, int Degrees)
{
    try {
        // Written to the page's own dictionary, so it overrides an inherited rotation for this
        // page alone.
        d->page(Page).getObjectHandle().replaceKey("/Rotate", QPDFObjectHandle::newInteger(((Degrees % 360) + 360) % 360));
    } catch (const zv::Error &) {
        throw;
    } catch (const std::exception &e) {
        fail(e);
    }
}

QByteArray PdfKit::Save() const
{
    if (!d->pdf)
        throw zv::Error(QStringLiteral("No document"));
    try {
        return write(*d->pdf);
    } catch (const std::exception &e) {
        fail(e);
    }
}

QByteArray PdfKit::RenderCopy() const
{
    if (!d->pdf)
        throw zv::Error(QStringLiteral("No document"));
    try {
        QPDF copy;
        copy.setSuppressWarnings(true);
        copy.processMemoryFile("render", d->bytes.constData(), size_t(d->bytes.size()));
        // Read from the bytes last read: a rotation is saved and read again before rendering.
        for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(copy).getAllPages()) {
            // The crop box becomes the whole media box, in this copy only; the loaded document
            // keeps its own.
            QPDFObjectHandle media = page.getAttribute("/MediaBox", false);
            if (media.isArray())
                page.getObjectHandle().replaceKey("/CropBox", media.shallowCopy());
        }
        return write(copy);
    } catch (const std::exception &e) {
        fail(e);
    }
}

QSize ShownPageSize(QSizeF MediaBox, int Rotate)
{
    // Fractions of a point are dropped before the sides swap: 595.28 x 841.89 turned by 90 gives
    // 841 x 595.
    const int w = int(std::floor(MediaBox.width()));
    const int h = int(std::floor(MediaBox.height()));
    const int r = ((Rotate % 360) + 360) % 360;
    return (r == 90 || r == 270) ? QSize(h, w) : QSize(w, h);
}

} // namespace zvImaging70
