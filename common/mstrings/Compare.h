#pragma once

#include "common/zvCommonExport.h"

#include <QStringList>
#include <QStringView>

namespace zv {

// Three-way comparisons: M collation of subscript lists and the display order of columns.

// 0 when equal, else -1 when less, else 1.
ZV_COMMON_EXPORT int CompareResult(bool equal, bool less);
ZV_COMMON_EXPORT int CompareInt(qint64 a, qint64 b);

// Accepts the locale's thousands separators and decimal point (1,234.5 in English).
ZV_COMMON_EXPORT bool IsNumber(QStringView text, long double &value);

// M collation of two subscript lists (comma-separated, values optionally double-quoted):
// the empty value first, then canonic numbers in numeric order, then strings in character
// order, as the server orders subscripts. A list that is a prefix of the other comes first.
ZV_COMMON_EXPORT int MCompare(QStringView a, QStringView b);
// The same for two lines of a list; the form a custom sort takes.
ZV_COMMON_EXPORT int MCompare(const QStringList &list, int index1, int index2);

// Display order of a column: equal ignoring case, empty first, numbers by value, dates by
// date, else the locale's case-blind collation. Negative, 0 or positive.
ZV_COMMON_EXPORT int SmartCompare(QStringView a, QStringView b);

} // namespace zv
