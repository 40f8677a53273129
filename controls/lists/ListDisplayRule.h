#pragma once

#include "controls/zvControlsExport.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace zv {

// At most this many piece numbers or tab stops are kept; the rest are ignored.
inline constexpr int MaxListNumbers = 40;

// A comma list of integers as the list controls read it: each item trimmed, a non-number
// read as 0, only the values keep() accepts kept, at most MaxListNumbers of them.
ZV_CONTROLS_EXPORT QList<int> ParseNumberList(QStringView text, bool (*keep)(int value));
// The values joined by "," without blanks.
ZV_CONTROLS_EXPORT QString JoinNumberList(const QList<int> &values);

// The shown text of a record: with no pieces the record itself; else each listed piece
// followed by the separator, with every trailing character up to the blank removed.
ZV_CONTROLS_EXPORT QString BuildDisplayText(QStringView fullText, QChar delimiter,
                                            const QList<int> &pieces, QChar separator);

// Piece 1 of a record, and the same as a 64-bit number (0 when it is not one).
ZV_CONTROLS_EXPORT QString RecordID(QStringView fullText, QChar delimiter);
ZV_CONTROLS_EXPORT qint64 RecordIEN(QStringView fullText, QChar delimiter);

} // namespace zv
