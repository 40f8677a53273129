#pragma once

#include "imaging/zvImagingExport.h"

// The capture specialties' frames in the register of specialties, each with its capture key.
namespace zvImaging70 {

// Registers every capture frame whose specialty has none yet; calling it again adds nothing.
ZV_IMAGING_EXPORT void RegisterCaptureSpecialties();

} // namespace zvImaging70
