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
// The patient photo's stand-ins (JPEG): "SILHOUETTEB" while the stored photo is fetched,
// "SILHOUETTEX" when fetching it failed.
ZV_IMAGING_EXPORT QByteArray SilhouetteBData();
ZV_IMAGING_EXPORT QByteArray SilhouetteXData();

} // namespace zvImaging70
