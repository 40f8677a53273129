#pragma once

#include "platform/Export.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace zv::grid {

// The grid's tab-delimited text: one line per row, cells separated by a tab. A cell that holds
// a tab, a line break or a double quote, or starts with a double quote, is written in double
// quotes with its quotes doubled, so every written row reads back as one row with all its cells.
ZV_PLATFORM_EXPORT QString toTabText(const QList<QStringList> &rows);

// Reads what toTabText writes, and plain tab-separated files; accepts CR LF and LF line ends.
// A final line end does not start another row.
ZV_PLATFORM_EXPORT QList<QStringList> fromTabText(QStringView text);

// File bytes to text: UTF-8 when the bytes are valid UTF-8 (a byte-order mark is dropped),
// otherwise Windows-1252, the character set of files written on the old workstations.
ZV_PLATFORM_EXPORT QString decodeTextFile(const QByteArray &bytes);

} // namespace zv::grid
