#pragma once

#include "imaging/zvImagingExport.h"

#include <QByteArray>
#include <QImage>
#include <QList>

namespace zvImaging70 {

// The pages as one TIFF file (LZW; grey pages as 8-bit grey, the rest as 8-bit RGB or RGBA).
// Empty when a page cannot be written.
ZV_IMAGING_EXPORT QByteArray WriteTiffPages(const QList<QImage> &Pages);

} // namespace zvImaging70
