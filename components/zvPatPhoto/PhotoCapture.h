#pragma once

namespace zvPatPhoto {

// Opens the image capture window on its patient-photo page alone, with no context text.
void OpenPhotoCapture();

} // namespace zvPatPhoto
