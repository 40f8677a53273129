#pragma once

#include "platform/Export.h"

#include <QDateTime>

namespace zv::com {

// OLE automation dates: days since 30 December 1899, the fraction the time of day. Before
// that day the whole part counts back while the fraction still runs forward (-1.25 is
// 29 December 1899, 06:00). Date-times are local wall-clock times without a zone.
ZV_PLATFORM_EXPORT double toOleDate(const QDateTime &dateTime);
ZV_PLATFORM_EXPORT QDateTime fromOleDate(double oleDate);

} // namespace zv::com
