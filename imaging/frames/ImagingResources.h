#pragma once

#include "imaging/zvImagingExport.h"

#include <QByteArray>
#include <QImage>

// The pictures the imaging library ships.
namespace zvImaging70 {

// The JPEG shown in place of an image that could not be had.
ZV_IMAGING_EXPORT QByteArray ImageBrokenData();
// Shown while a preview is on its way, and for objects opened through their address.
ZV_IMAGING_EXPORT QImage PlaceholderPicture();
ZV_IMAGING_EXPORT QImage ObjectLinkPicture();

} // namespace zvImaging70
