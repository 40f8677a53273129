// Feeds arbitrary bytes to the PDF kit as a document from the share: reading either fails with
// the kit's error or gives pages whose sizes and rotations are sane, and a document written
// back after a rotation reads again with its pages.

#include "imaging/graphics/PdfKit.h"
#include "platform/Error.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Any call may meet a damaged object qpdf reads lazily: the kit's error is the answer then,
    // as the document worker reports it.
    try {
        zvImaging70::PdfKit kit;
        kit.Read(bytes);
        const int pages = kit.PageCount();
        if (pages < 0)
            abort();
        for (int page = 1; page <= std::min(pages, 8); ++page) {
            const int rotate = kit.Rotate(page);
            if (rotate < 0 || rotate > 359)
                abort();
            const QSizeF box = kit.MediaBoxSize(page);
            if (std::isnan(box.width()) || std::isnan(box.height()))
                abort();
            zvImaging70::ShownPageSize(box, rotate);
        }
        if (pages < 1)
            return 0;
        kit.SetRotate(1, (kit.Rotate(1) + 90) % 360);
        const QByteArray saved = kit.Save();
        zvImaging70::PdfKit again;
        again.Read(saved);
        // The rotation itself is not checked: in a damaged document qpdf repairs, a page's
        // /Rotate may not survive the repair (the viewer shows the saved document as it reads).
        if (again.PageCount() != pages)
            abort();
        kit.RenderCopy();
    } catch (const zv::Error &) {
    }
    return 0;
}
