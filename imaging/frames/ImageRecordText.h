#pragma once

#include "imaging/zvImagingExport.h"

#include <QString>

// Texts the imaging windows show of an image record's pieces.
namespace zvImaging70 {

// A FileMan date and time written as the user's locale writes a date and time; ok false (and
// the text empty) when it is no date.
ZV_IMAGING_EXPORT QString FMDateTimeText(const QString &FMDate, bool *ok = nullptr);
// The extension of a MIME type's files ("jpg" for "image/jpeg"); empty for an unknown type.
ZV_IMAGING_EXPORT QString ExtensionOfMimeType(const QString &MimeType);

} // namespace zvImaging70
