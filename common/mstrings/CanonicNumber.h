#pragma once

#include "common/zvCommonExport.h"

#include <QString>

namespace zv {

// A number as M writes it, the only form the server reads back as the same number: no
// leading zero before the point (.5, -.5), no trailing zeros after it (1.5), no point for
// whole numbers, "0" for zero of either sign, "." as decimal point whatever the locale and no
// exponent. Every number that becomes wire text goes through here.
//
// Floating values keep at most 15 significant digits; whole numbers a double holds exactly
// (up to 2^53) are written with all their digits. Values beyond what M holds (an exponent
// outside -43..46) keep an "E" form. Throws zv::Error for infinities and NaN.
ZV_COMMON_EXPORT QString CanonicNumber(long double value);
ZV_COMMON_EXPORT QString CanonicNumber(qint64 value);
inline QString CanonicNumber(double value) { return CanonicNumber(static_cast<long double>(value)); }
inline QString CanonicNumber(int value) { return CanonicNumber(static_cast<qint64>(value)); }

} // namespace zv
