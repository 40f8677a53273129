/*
 * Opens the capture window for patient photos, sparing callers the imaging form's header.
 */
#include "components/zvPatPhoto/PhotoCapture.h"

#include "imaging/forms/TfrmImageCapture.h"

namespace zvPatPhoto {

void OpenPhotoCapture()
{
    zvImaging70::TfrmImageCapture::Execute(zvImaging70::fmPatPhoto, QString(), {});
}

} // namespace zvPatPhoto
