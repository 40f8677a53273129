#pragma once

#include <QString>

// The date texts the capture pages send to the server and show beside their images: English
// month names whatever the locale, since the server reads them back.
namespace zvImaging70 {

// "Jan 05,2024" for "3240105.1030"; empty for a text that is no FileMan date.
QString CaptureDateText(const QString &FMDate);
// "Jan 5,2024".
QString CaptureShortDateText(const QString &FMDate);

} // namespace zvImaging70
