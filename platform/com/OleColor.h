#pragma once

#include "platform/Export.h"

#include <QColor>
#include <QPalette>
#include <QString>

namespace zv::com {

// OLE colour numbers: 0x00BBGGRR for a colour of its own, 0x80000000 + index for one of the
// system colours (5 is the window background, 15 the button face), which follow the palette.
inline constexpr quint32 OleSystemColor = 0x80000000u;
inline constexpr quint32 OleColorWindow = OleSystemColor + 5;

// The colour of an OLE colour number; invalid for numbers that name none (an unknown system
// index, a palette entry 0x01xxxxxx, anything else with a high byte set).
ZV_PLATFORM_EXPORT QColor fromOleColor(quint32 color, const QPalette &palette);
ZV_PLATFORM_EXPORT QColor fromOleColor(quint32 color); // on the application's palette
// The OLE colour number of a colour of its own (never a system colour).
ZV_PLATFORM_EXPORT quint32 toOleColor(const QColor &color);

// A colour number written as decimal text, as forms store it ("-2147483643" is the window
// background). False when the text is no 32-bit number.
ZV_PLATFORM_EXPORT bool oleColorFromText(const QString &text, quint32 *color);
ZV_PLATFORM_EXPORT QString oleColorText(quint32 color);

} // namespace zv::com
