#pragma once

#include "imaging/zvImagingExport.h"

#include <QByteArray>
#include <QSizeF>

#include <memory>

namespace zvImaging70 {

// The PDF kit: a document read from bytes, its pages' media boxes and "/Rotate" entries as a
// viewer renders them (inherited from the page tree), rotation written on the page itself,
// and the document saved to bytes. Raises zv::Error when the bytes are no PDF document.
class ZV_IMAGING_EXPORT PdfKit
{
public:
    PdfKit();
    ~PdfKit();

    void Read(const QByteArray &Bytes);
    int PageCount() const;
    // Width and height of the 1-based page's media box, in points.
    QSizeF MediaBoxSize(int Page) const;
    // The page's rotation, normalised to 0..359; 0 when absent or not a number.
    int Rotate(int Page) const;
    void SetRotate(int Page, int Degrees);
    QByteArray Save() const;
    // The document with every page's crop box set to its media box, to render the whole page.
    QByteArray RenderCopy() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// A page's size as shown: width and height exchanged when the rotation is 90 or 270 degrees.
ZV_IMAGING_EXPORT QSize ShownPageSize(QSizeF MediaBox, int Rotate);

} // namespace zvImaging70
