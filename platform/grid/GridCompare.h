#pragma once

#include "platform/Export.h"

#include <QStringView>

#include <optional>

namespace zv::grid {

// Reads a plain decimal number ("12", "-3.5", ".5"); "." is the decimal point whatever the
// locale, since cell texts come from the server. Anything else is no number.
ZV_PLATFORM_EXPORT std::optional<double> parseNumber(QStringView text);

// Reads a date as the grid shows or receives it: "mm/dd/yyyy" with an optional "hh:mm[:ss]",
// "yyyy-mm-dd" with an optional time, and month-name forms such as "MAR 14, 2005@10:30".
// The result orders dates (seconds since the start of the Julian calendar); no date: nullopt.
ZV_PLATFORM_EXPORT std::optional<qint64> parseDateKey(QStringView text);

// The order of date columns: texts that are no dates (an empty cell) before dates, dates by
// time, non-dates among themselves alphabetically without regard to case.
ZV_PLATFORM_EXPORT int compareDates(QStringView a, QStringView b);

} // namespace zv::grid
